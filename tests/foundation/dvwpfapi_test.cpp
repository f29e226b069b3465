#include "foundation/dvwpfapi.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

struct proxycase {
  const wchar_t* list;
  std::uint16_t http;
  std::uint16_t https;
};

TEST(Proxyport, ProxyListTable) {
  const proxycase cases[] = {
      {L"", 0, 0},
      {L"proxy:3128", 3128, 3128},
      {L"http=p1:8080;https=p2:8443", 8080, 8443},
      {L"http=p1:8080 https=p2:8443", 8080, 8443},
      {L"https=p2:8443", 8443, 8443},
      {L"ftp=f:21;http=p:80", 80, 21},
      {L"http=p1;https=p2:8443", 0, 8443},
      {L"p1", 0, 0},
      // A scheme before the host: the text after the first ":" is no number.
      {L"http://p1:8080", 0, 0},
      {L"proxy:70000", 4464, 4464},
      {L"proxy:", 0, 0},
  };
  for (const proxycase& c : cases) {
    EXPECT_EQ(proxyportfromlist(c.list, L"http"), c.http) << c.list;
    EXPECT_EQ(proxyportfromlist(c.list, L"https"), c.https) << c.list;
  }
}

TEST(Proxyport, SchemeIsLowerCasedButTheListIsNot) {
  EXPECT_EQ(proxyportfromlist(L"http=p1:8080;https=p2:8443", L"HTTPS"), 8443);
  // "HTTP=" in the list is not the key "http=": the first entry's port counts.
  EXPECT_EQ(proxyportfromlist(L"ftp=f:21;HTTP=p:80", L"http"), 21);
}

TEST(Blockedports, Table) {
  struct blockcase {
    std::uint16_t first, second;
    std::vector<std::uint16_t> ports;
  };
  const blockcase cases[] = {
      {0, 0, {80, 443}},
      {8080, 8080, {80, 443, 8080}},
      {443, 80, {80, 443, 443, 80}},
      {80, 443, {80, 443}},
      {3128, 8443, {80, 443, 3128, 8443}},
      {0, 8443, {80, 443, 8443}},
  };
  for (const blockcase& c : cases) EXPECT_EQ(blockedports(c.first, c.second), c.ports) << c.first << "," << c.second;
}

TEST(Portvalue, DecimalLow16BitsOrZero) {
  const std::pair<const wchar_t*, std::uint16_t> cases[] = {
      {L"8080", 8080}, {L"70000", 4464}, {L"65536", 0},     {L"-1", 65535},        {L"+443", 443},
      {L"abc", 0},     {L"", 0},         {L"-", 0},         {L"12a", 0},           {L" 80", 0},
      {L"2147483647", 65535}, {L"2147483648", 0},           {L"-2147483648", 0},   {L"99999999999999999999", 0},
  };
  for (const auto& [text, port] : cases) EXPECT_EQ(portvalue(text), port) << text;
}

TEST(Programtitle, FileNameCutAtFirstDotRestLowerCase) {
  EXPECT_EQ(programtitle(L"C:\\Program Files\\Kestrova\\kestrovafw.exe"), L"kestrovafw");
  EXPECT_EQ(programtitle(L"C:\\x\\KestrovaFW.test.exe"), L"Kestrovafw");
  EXPECT_EQ(programtitle(L"kestrovafw"), L"kestrovafw");
}

TEST(Dottedaddress, FourNumbersInNetworkOrder) {
  std::array<std::uint8_t, 4> address{};
  ASSERT_TRUE(dottedaddress(L"192.168.1.5", address));
  EXPECT_EQ(address, (std::array<std::uint8_t, 4>{192, 168, 1, 5}));
  for (const wchar_t* bad : {L"", L"1.2.3", L"1.2.3.4.5", L"256.1.1.1", L"1..2.3", L"a.b.c.d", L"1.2.3.4 ", L"::1"})
    EXPECT_FALSE(dottedaddress(bad, address)) << bad;
}

TEST(Guidtext, RegistryForm) {
  EXPECT_EQ(guidtext(layeroutboundtransportv4), L"{09e61aea-d214-46e2-9b21-b26b0b2f28c8}");
  EXPECT_EQ(guidtext(conditioniplremoteport), L"{c35a604d-d22b-4e1a-91b4-68f674ee674b}");
  EXPECT_EQ(guidtext(layeroutboundtransportv6), L"{e1735bde-013f-4655-b351-a49e15762df0}");
}

}  // namespace
}  // namespace kestrova

#include "service/u_peer.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

struct tfakeidentity final : tpeeridentity {
  tpeerowner answer;
  std::uint16_t askedclient = 0, askedserver = 0;
  bool raise = false;
  tpeerowner owner(std::uint16_t clientport, std::uint16_t serverport) override {
    askedclient = clientport;
    askedserver = serverport;
    if (raise) throw std::runtime_error("lookup");
    return answer;
  }
};

TEST(Peercheck, OnlyTheInstalledClientActs) {
  const std::wstring client = L"C:\\Program Files\\Kestrova\\kestrova.exe";
  using s = tpeerowner::state;
  struct peercase {
    const char* name;
    tpeerowner owner;
    bool ownersreported;
    bool allowed;
  };
  const peercase cases[] = {
      {"the client", {s::found, 4242, client}, true, true},
      {"the client, other letter case", {s::found, 4242, L"c:\\program files\\KESTROVA\\Kestrova.EXE"}, true, true},
      {"another program", {s::found, 4242, L"C:\\Users\\kid\\kestrova.exe"}, true, false},
      {"a copy beside it", {s::found, 4242, L"C:\\Program Files\\Kestrova\\kestrova2.exe"}, true, false},
      {"a longer path", {s::found, 4242, client + L".exe"}, true, false},
      {"no image", {s::found, 4242, L""}, true, false},
      {"no owner where every owner is named", {s::noowner, 0, L""}, true, false},
      {"no owner where the host names none", {s::noowner, 0, L""}, false, true},
      {"lookup failed", {s::failed, 0, L""}, true, false},
      {"lookup failed where the host names none", {s::failed, 0, L""}, false, false},
      {"another program where the host names none", {s::found, 7, L"C:\\x\\evil.exe"}, false, false},
  };
  for (const peercase& c : cases) {
    tfakeidentity identity;
    identity.answer = c.owner;
    tpeercheck check(identity, client, c.ownersreported);
    EXPECT_EQ(check.allowed(50123, 57775), c.allowed) << c.name;
    EXPECT_EQ(identity.askedclient, 50123) << c.name;
    EXPECT_EQ(identity.askedserver, 57775) << c.name;
  }
}

TEST(Peercheck, FailingLookupRefuses) {
  tfakeidentity identity;
  identity.raise = true;
  tpeercheck check(identity, L"C:\\k\\kestrova.exe", false);
  EXPECT_FALSE(check.allowed(1, 2));
}

TEST(Peercheck, SystemPathComparisonIsUsed) {
  tfakeidentity identity;
  identity.answer = {tpeerowner::state::found, 1, L"\\\\?\\C:\\k\\kestrova.exe"};
  tpeercheck check(identity, L"C:\\k\\kestrova.exe", true, [](const std::wstring& a, const std::wstring& b) {
    return a.substr(a.rfind(L"C:")) == b;
  });
  EXPECT_TRUE(check.allowed(1, 2));
}

}  // namespace
}  // namespace kestrova

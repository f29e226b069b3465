#include "client/startup.h"

#include <gtest/gtest.h>

#include <cwctype>

namespace kestrova {
namespace {

TEST(Findswitch, WholeArgumentWithSlashOrDashInAnyCase) {
  const struct {
    std::vector<std::wstring> arguments;
    bool admin, autorun;
  } cases[] = {
      {{}, false, false},
      {{L"/admin"}, true, false},
      {{L"-Admin"}, true, false},
      {{L"/ADMIN"}, true, false},
      {{L"/adminx"}, false, false},
      {{L"admin"}, false, false},
      {{L"--admin"}, false, false},
      {{L"/ admin"}, false, false},
      {{L"/admin "}, false, false},
      {{L"/"}, false, false},
      {{L""}, false, false},
      {{L"/autorun"}, false, true},
      {{L"-AUTORUN"}, false, true},
      {{L"/Autorun"}, false, true},
      {{L"x", L"/autorun", L"y"}, false, true},
      {{L"/autorun", L"-admin"}, true, true},
      {{L"/autoru"}, false, false},
  };
  for (const auto& c : cases) {
    const tswitches switches = parseswitches(c.arguments);
    const std::wstring shown = c.arguments.empty() ? L"" : c.arguments.front();
    EXPECT_EQ(switches.ADMIN, c.admin) << std::string(shown.begin(), shown.end());
    EXPECT_EQ(switches.autorun, c.autorun) << std::string(shown.begin(), shown.end());
  }
}

std::wstring fakelocaleupper(const std::wstring& text) {
  std::wstring result = text;
  for (wchar_t& c : result) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    if (c == L'\u00e9') c = L'\u00c9';  // é, which a locale-aware upper case knows
  }
  return result;
}

TEST(Isautorunuser, ListsAndNames) {
  const struct {
    const wchar_t* list;
    const wchar_t* user;
    bool answer;
  } cases[] = {
      {L"*", L"anybody", true},
      {L"*", L"", true},
      {L"", L"anna", false},
      {L"", L"", false},
      {L"Anna, Petr", L"anna", true},
      {L"Anna, Petr", L"PETR", true},
      {L"Anna, Petr", L"Pavel", false},
      {L"anna,petr", L"Petr", true},
      {L"  anna  ,  petr  ", L"Petr", true},
      {L"\tanna\r\n", L"ANNA", true},
      {L",anna", L"anna", true},
      {L"anna,,petr", L"petr", true},
      {L"anna,", L"", false},
      {L",", L"", false},
      {L"annap", L"anna", false},
      {L"an na", L"anna", false},
      {L"*, anna", L"petr", false},
      {L"*, anna", L"anna", true},
      {L"Jos\u00e9", L"JOS\u00c9", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isautorunuser(c.list, c.user, fakelocaleupper), c.answer)
        << std::string(c.list, c.list + wcslen(c.list)) << " / " << std::string(c.user, c.user + wcslen(c.user));
  }
}

struct fakesystem : tstartupsystem {
  bool window = false, admin = false;
  std::wstring list, user = L"anna";
  std::vector<std::string> asked;
  std::vector<std::wstring> boxes;
  unsigned flags = 0;
  bool clientwindowexists() override {
    asked.push_back("window");
    return window;
  }
  bool isadmin() override {
    asked.push_back("admin");
    return admin;
  }
  std::wstring readautorunusers() override {
    asked.push_back("list");
    return list;
  }
  std::wstring username() override { return user; }
  std::wstring localeupper(const std::wstring& text) override { return fakelocaleupper(text); }
  void messagebox(const std::wstring& text, const std::wstring& caption, unsigned f) override {
    boxes.push_back(text);
    boxes.push_back(caption);
    flags = f;
  }
};

TEST(Admitclient, TestsInTheirOrder) {
  const struct {
    const char* name;
    bool adminswitch, autorun, window, admin;
    const wchar_t* list;
    const wchar_t* user;
    tadmission result;
    std::vector<std::string> asked;
  } cases[] = {
      {"ADMIN skips everything", true, false, true, true, L"", L"anna", tadmission::run, {}},
      {"ADMIN with autorun", true, true, true, true, L"", L"anna", tadmission::run, {}},
      {"second start ends first", false, false, true, true, L"", L"anna", tadmission::endsilently, {"window"}},
      {"second autorun start", false, true, true, false, L"*", L"anna", tadmission::endsilently, {"window"}},
      {"autorun administrator", false, true, false, true, L"*", L"anna", tadmission::endsilently, {"window", "admin"}},
      {"autorun everybody", false, true, false, false, L"*", L"anna", tadmission::run, {"window", "admin", "list"}},
      {"autorun nobody", false, true, false, false, L"", L"anna", tadmission::endsilently, {"window", "admin", "list"}},
      {"autorun listed", false, true, false, false, L"anna, Petr", L"PETR", tadmission::run, {"window", "admin", "list"}},
      {"autorun not listed", false, true, false, false, L"anna", L"bob", tadmission::endsilently, {"window", "admin", "list"}},
      {"by hand, administrator", false, false, false, true, L"*", L"anna", tadmission::refused, {"window", "admin"}},
      {"by hand, user", false, false, false, false, L"", L"anna", tadmission::run, {"window", "admin"}},
  };
  for (const auto& c : cases) {
    fakesystem system;
    system.window = c.window;
    system.admin = c.admin;
    system.list = c.list;
    system.user = c.user;
    tswitches switches;
    switches.ADMIN = c.adminswitch;
    switches.autorun = c.autorun;
    EXPECT_EQ(admitclient(switches, system), c.result) << c.name;
    EXPECT_EQ(system.asked, c.asked) << c.name;
    if (c.result == tadmission::refused) {
      ASSERT_EQ(system.boxes.size(), 2u) << c.name;
      EXPECT_EQ(system.boxes[0],
                L"Can not run the Kestrova while you are logged on as an administrator\r\n\r\n"
                L"Logoff and logon as an different user and run the program again");
      EXPECT_EQ(system.boxes[1], L"Kestrova");
      EXPECT_EQ(system.flags, 0x40u | 0x40000u);
    } else {
      EXPECT_TRUE(system.boxes.empty()) << c.name;
    }
  }
}

TEST(Errorlogpath, BesideTheProgram) {
  EXPECT_EQ(errorlogpath(L"C:\\Kestrova\\kestrova.exe"), L"C:\\Kestrova\\kestrova.err");
  EXPECT_EQ(errorlogpath(L"\\\\server\\share\\bin\\k.exe"), L"\\\\server\\share\\bin\\kestrova.err");
  EXPECT_EQ(errorlogpath(L"/opt/k/kestrova"), L"/opt/k/kestrova.err");
  EXPECT_EQ(errorlogpath(L"kestrova.exe"), L"kestrova.err");
}

TEST(Sendingswitch, AnAdministratorSendsOnlyToARunningService) {
  int asked = 0;
  EXPECT_TRUE(sendingswitch(false, [&] { ++asked; return false; }));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(sendingswitch(true, [&] { ++asked; return true; }));
  EXPECT_FALSE(sendingswitch(true, [&] { ++asked; return false; }));
  EXPECT_EQ(asked, 2);
}

TEST(Applicationtitle, NameAndShortVersion) {
  EXPECT_EQ(applicationtitle(L"2.1"), L"Kestrova 2.1");
  EXPECT_EQ(applicationtitle(L""), L"Kestrova ");
}

}  // namespace
}  // namespace kestrova

#include "foundation/dvlang.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "foundation/dvregistryfake.h"
#include "foundation/u_shared.h"

namespace kestrova {
namespace {

using root = registryroot;
const std::wstring program = L"C:\\Kestrova\\kestrova.exe";
const std::wstring languagekey = inventory::languagekey;

// The loader and locales of a machine with the given module files.
class fakelanguagesystem : public languagesystem {
 public:
  std::wstring path = program;
  std::set<std::wstring> files;  // lower case
  std::map<std::uint32_t, std::wstring> abbreviations = {{1033, L"ENU"}, {1029, L"CSY"}, {1031, L"DEU"}};
  std::uint32_t userui = 1033, systemui = 1033;
  std::vector<std::wstring> tried;
  std::wstring loaded;  // the current language module; empty: the program's texts

  std::wstring programpath() override { return path; }
  bool loadmodule(const std::wstring& filename) override {
    tried.push_back(filename);
    std::wstring lower = filename;
    for (auto& c : lower) c = static_cast<wchar_t>(c >= L'A' && c <= L'Z' ? c + 32 : c);
    if (!files.count(lower)) return false;
    loaded = lower;
    return true;
  }
  std::wstring localeabbreviation(std::uint32_t locale) override {
    auto it = abbreviations.find(locale);
    return it == abbreviations.end() ? L"" : it->second;
  }
  std::uint32_t userinterfacelanguage() override { return userui; }
  std::uint32_t systeminterfacelanguage() override { return systemui; }
};

TEST(LanguageValues, ReadTrimmedInLowerCase) {
  fakeregistry reg;
  EXPECT_EQ(readlanguage(reg, root::localmachine, program), L"");
  reg.putstring(root::localmachine, languagekey, program, L"  CSY ");
  EXPECT_EQ(readlanguage(reg, root::localmachine, program), L"csy");
  EXPECT_EQ(readlanguage(reg, root::currentuser, program), L"");
  reg.putinteger(root::currentuser, languagekey, program, 5);
  EXPECT_EQ(readlanguage(reg, root::currentuser, program), L"");
}

TEST(LanguageValues, WrittenOnlyWhenNewAndNotEmpty) {
  fakeregistry reg;
  writelanguage(reg, L"", root::localmachine, program);
  EXPECT_FALSE(reg.keyexists(root::localmachine, languagekey));
  writelanguage(reg, L"csy", root::localmachine, program);
  EXPECT_EQ(reg.get(root::localmachine, languagekey, program)->text, L"csy");
  reg.denywrites(root::localmachine, languagekey);
  EXPECT_NO_THROW(writelanguage(reg, L"csy", root::localmachine, program));  // same: not written
  EXPECT_THROW(writelanguage(reg, L"enu", root::localmachine, program), registryerror);
  fakeregistry closed;
  closed.denyopen(root::currentuser, languagekey);
  EXPECT_THROW(writelanguage(closed, L"enu", root::currentuser, program), registryerror);
}

TEST(LanguageKey, OutsideTheKeyTheUninstallDeletes) {
  const std::wstring product = inventory::productkey;
  EXPECT_NE(languagekey.rfind(product + L"\\", 0), 0u);
  EXPECT_NE(languagekey, product);
}

TEST(ModuleName, ReplacesTheExtension) {
  EXPECT_EQ(languagemodulename(program, L"csy"), L"C:\\Kestrova\\kestrova.csy");
  EXPECT_EQ(languagemodulename(L"C:\\a.b\\setup.exe", L"ENU"), L"C:\\a.b\\setup.ENU");
  EXPECT_EQ(languagemodulename(L"C:\\a.b\\setup", L"enu"), L"");  // no extension
  for (const wchar_t* unsafe : {L"", L"..\\x", L"c:", L"cs y", L"c/s", L"\u010Dsy"})
    EXPECT_EQ(languagemodulename(program, unsafe), L"") << unsafe;
}

TEST(LoadModule, FourLettersThenTwo) {
  fakelanguagesystem sys;
  sys.files = {L"c:\\kestrova\\kestrova.cs"};
  EXPECT_TRUE(loadlanguagemodule(sys, L"csyxx"));
  EXPECT_EQ(sys.tried, (std::vector<std::wstring>{L"C:\\Kestrova\\kestrova.csyx", L"C:\\Kestrova\\kestrova.cs"}));
  EXPECT_EQ(sys.loaded, L"c:\\kestrova\\kestrova.cs");

  fakelanguagesystem none;
  EXPECT_FALSE(loadlanguagemodule(none, L"csy"));
  EXPECT_FALSE(loadlanguagemodule(none, L""));
  EXPECT_EQ(none.tried.size(), 2u);
  EXPECT_EQ(none.loaded, L"");

  fakelanguagesystem noextension;
  noextension.path = L"C:\\Kestrova\\kestrova";
  noextension.files = {L"c:\\kestrova\\kestrova.csy"};
  EXPECT_FALSE(loadlanguagemodule(noextension, L"csy"));
}

TEST(LoadModule, ForALocaleAsWindowsSpellsIt) {
  fakelanguagesystem sys;
  sys.path = L"C:\\Setup\\setup.exe";
  sys.files = {L"c:\\setup\\setup.enu"};
  EXPECT_TRUE(loadlanguagemodulefor(sys, 1033));
  EXPECT_EQ(sys.tried.front(), L"C:\\Setup\\setup.ENU");
  EXPECT_FALSE(loadlanguagemodulefor(sys, 1029));
  EXPECT_FALSE(loadlanguagemodulefor(sys, 9999));
  EXPECT_EQ(sys.loaded, L"c:\\setup\\setup.enu");
  EXPECT_EQ(languagename(sys, 1029), L"csy");
  EXPECT_EQ(languagename(sys, 9999), L"");
}

struct followcase {
  const wchar_t* machine;  // nullptr: no value
  const wchar_t* user;
  const wchar_t* userafter;
  const wchar_t* loaded;
};

TEST(FollowMachineLanguage, MachineChoiceWins) {
  const followcase cases[] = {
      {L"csy", nullptr, L"csy", L"c:\\kestrova\\kestrova.csy"},  // copied to a user without a choice
      {L"enu", L"csy", L"enu", L"c:\\kestrova\\kestrova.enu"},   // overwrites the user's own
      {nullptr, L"csy", L"csy", L""},                            // nothing machine-wide: keep the user's
      {L"csy", L"csy", L"csy", L""},                             // equal: the start-up choice stands
      {L" CSY ", L"csy", L"csy", L""},                           // the same after trimming
  };
  for (const auto& c : cases) {
    fakeregistry reg;
    fakelanguagesystem sys;
    sys.files = {L"c:\\kestrova\\kestrova.csy", L"c:\\kestrova\\kestrova.enu"};
    if (c.machine) reg.putstring(root::localmachine, languagekey, program, c.machine);
    if (c.user) reg.putstring(root::currentuser, languagekey, program, c.user);
    followmachinelanguage(reg, sys);
    auto user = reg.get(root::currentuser, languagekey, program);
    ASSERT_TRUE(user) << c.machine;
    EXPECT_EQ(user->text, c.userafter);
    EXPECT_EQ(sys.loaded, c.loaded);
  }
}

TEST(FollowMachineLanguage, TwoLetterModuleAndAFailedCopy) {
  fakeregistry reg;
  fakelanguagesystem sys;
  sys.files = {L"c:\\kestrova\\kestrova.cs"};
  reg.putstring(root::localmachine, languagekey, program, L"csy");
  reg.denyopen(root::currentuser, languagekey);
  followmachinelanguage(reg, sys);  // the copy fails quietly; the texts still follow
  EXPECT_EQ(sys.loaded, L"c:\\kestrova\\kestrova.cs");
}

TEST(StartupLanguage, StoredChoiceUserBeforeMachine) {
  fakeregistry reg;
  fakelanguagesystem sys;
  sys.files = {L"c:\\kestrova\\kestrova.csy", L"c:\\kestrova\\kestrova.enu", L"c:\\kestrova\\kestrova.de"};
  reg.putstring(root::localmachine, languagekey, program, L"enu");
  EXPECT_TRUE(startuplanguage(reg, sys));
  EXPECT_EQ(sys.loaded, L"c:\\kestrova\\kestrova.enu");

  reg.putstring(root::currentuser, languagekey, program, L"csy");
  EXPECT_TRUE(startuplanguage(reg, sys));
  EXPECT_EQ(sys.loaded, L"c:\\kestrova\\kestrova.csy");

  // The unnamed value of the first existing key when none names the program.
  fakeregistry unnamed;
  unnamed.putstring(root::currentuser, languagekey, L"", L"DEU");
  unnamed.putstring(root::localmachine, languagekey, program, L"enu");
  EXPECT_TRUE(startuplanguage(unnamed, sys));
  EXPECT_EQ(sys.loaded, L"c:\\kestrova\\kestrova.de");
}

TEST(StartupLanguage, InterfaceLanguagesWhenNothingIsStored) {
  fakeregistry reg;
  fakelanguagesystem sys;
  sys.userui = 1031;  // German: no module
  sys.systemui = 1029;
  sys.files = {L"c:\\kestrova\\kestrova.cs"};
  EXPECT_TRUE(startuplanguage(reg, sys));
  EXPECT_EQ(sys.tried, (std::vector<std::wstring>{L"C:\\Kestrova\\kestrova.DEU", L"C:\\Kestrova\\kestrova.DE",
                                                  L"C:\\Kestrova\\kestrova.CSY", L"C:\\Kestrova\\kestrova.CS"}));
  EXPECT_EQ(sys.loaded, L"c:\\kestrova\\kestrova.cs");

  fakelanguagesystem english;
  english.files = {};
  EXPECT_FALSE(startuplanguage(reg, english));  // built-in texts
  EXPECT_EQ(english.loaded, L"");
}

TEST(StartupLanguage, AStoredChoiceWithoutModuleKeepsTheBuiltInTexts) {
  fakeregistry reg;
  fakelanguagesystem sys;
  sys.userui = 1029;
  sys.files = {L"c:\\kestrova\\kestrova.csy"};
  reg.putstring(root::currentuser, languagekey, program, L"xyz");
  EXPECT_FALSE(startuplanguage(reg, sys));
  EXPECT_EQ(sys.loaded, L"");
}

TEST(SwitchLanguage, ReloadsOpenWindowsOnlyOnSuccess) {
  fakelanguagesystem sys;
  sys.path = L"C:\\Setup\\setup.exe";
  sys.files = {L"c:\\setup\\setup.csy"};
  std::vector<int> reloads;
  {
    languagelistener first([&] { reloads.push_back(1); });
    auto second = std::make_unique<languagelistener>([&] { reloads.push_back(2); });
    EXPECT_TRUE(switchlanguage(sys, 1029));
    EXPECT_EQ(reloads, (std::vector<int>{1, 2}));
    EXPECT_FALSE(switchlanguage(sys, 1033));  // no setup.enu: nothing changes
    EXPECT_EQ(reloads.size(), 2u);
    EXPECT_EQ(sys.loaded, L"c:\\setup\\setup.csy");
    second.reset();
    notifylanguagechange();
    EXPECT_EQ(reloads, (std::vector<int>{1, 2, 1}));
  }
  notifylanguagechange();
  EXPECT_EQ(reloads.size(), 3u);
}

TEST(SwitchLanguage, AWindowClosedByAnotherReloadIsSkipped) {
  std::vector<int> reloads;
  std::unique_ptr<languagelistener> second;
  languagelistener first([&] {
    reloads.push_back(1);
    second.reset();
  });
  second = std::make_unique<languagelistener>([&] { reloads.push_back(2); });
  notifylanguagechange();
  EXPECT_EQ(reloads, (std::vector<int>{1}));
}

}  // namespace
}  // namespace kestrova

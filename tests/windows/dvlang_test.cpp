#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/dvlang_win32.h"
#include "foundation/dvregistry.h"
#include "foundation/u_shared.h"
#include "resources/strings/common/captions.h"

namespace kestrova {
namespace {

// The program's own path and its module names, as the loader forms them.
std::wstring self() { return systemlanguage().programpath(); }
std::wstring module(const wchar_t* extension) { return self().substr(0, self().rfind(L'.') + 1) + extension; }

class WindowsLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    unloadlanguagemodule();
    removemodules();
    clearvalues();
  }
  void TearDown() override {
    unloadlanguagemodule();
    removemodules();
    clearvalues();
  }
  static void removemodules() {
    for (const wchar_t* ext : {L"csy", L"cs", L"enu"}) DeleteFileW(module(ext).c_str());
  }
  static void placemodule(const wchar_t* extension, const wchar_t* fixturename = L"dvlang-fixture.csy") {
    std::wstring fixture = self().substr(0, self().rfind(L'\\') + 1) + fixturename;
    ASSERT_TRUE(CopyFileW(fixture.c_str(), module(extension).c_str(), FALSE));
  }
  static void clearvalues() {
    for (registryroot root : {registryroot::localmachine, registryroot::currentuser}) {
      if (auto key = systemregistry().openwrite(root, inventory::languagekey)) key->deletevalue(self());
    }
  }
  static void store(registryroot root, const wchar_t* language) {
    ASSERT_TRUE(systemregistry().openwrite(root, inventory::languagekey)->writestring(self(), language));
  }
  static std::wstring uservalue() { return readlanguage(systemregistry(), registryroot::currentuser, self()); }
};

TEST_F(WindowsLanguage, BuiltInEnglishTexts) {
  EXPECT_EQ(resourcestring(IDS_CAPTION_ERROR), L"Error");
  EXPECT_EQ(resourcestring(IDS_CAPTION_CONFIRM), L"Confirm");
  EXPECT_EQ(resourcemodule(), GetModuleHandleW(nullptr));
}

TEST_F(WindowsLanguage, MachineCzechIsCopiedToTheUser) {
  placemodule(L"csy");
  store(registryroot::localmachine, L"csy");
  followmachinelanguage();
  EXPECT_EQ(uservalue(), L"csy");
  EXPECT_EQ(resourcestring(IDS_CAPTION_ERROR), L"Chyba");
  EXPECT_EQ(resourcestring(IDS_CAPTION_CONFIRM), L"Potvrzen\u00ed");  // UTF-8 tables arrive intact
}

TEST_F(WindowsLanguage, MachineEnglishOverwritesTheUsersCzech) {
  placemodule(L"csy");
  store(registryroot::localmachine, L"enu");
  store(registryroot::currentuser, L"csy");
  followmachinelanguage();
  EXPECT_EQ(uservalue(), L"enu");
  EXPECT_EQ(resourcestring(IDS_CAPTION_ERROR), L"Error");  // no .enu beside: built-in texts
}

TEST_F(WindowsLanguage, TwoLetterFallback) {
  placemodule(L"cs");
  store(registryroot::localmachine, L"csy");
  followmachinelanguage();
  EXPECT_EQ(resourcestring(IDS_CAPTION_ERROR), L"Chyba");
}

TEST_F(WindowsLanguage, MissingModuleLeavesTheTexts) {
  store(registryroot::localmachine, L"csy");
  followmachinelanguage();
  EXPECT_EQ(uservalue(), L"csy");
  EXPECT_EQ(resourcestring(IDS_CAPTION_ERROR), L"Error");
  EXPECT_EQ(resourcemodule(), GetModuleHandleW(nullptr));
}

TEST_F(WindowsLanguage, StartupChoiceAndSwitch) {
  placemodule(L"csy");
  store(registryroot::currentuser, L" CSY ");
  EXPECT_TRUE(startuplanguage());
  EXPECT_EQ(resourcestring(IDS_CAPTION_INFORMATION), L"Informace");

  int reloads = 0;
  languagelistener window([&] { ++reloads; });
  EXPECT_FALSE(switchlanguage(1033));  // no module for English beside: nothing changes
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(resourcestring(IDS_CAPTION_INFORMATION), L"Informace");
  unloadlanguagemodule();
  EXPECT_EQ(resourcestring(IDS_CAPTION_INFORMATION), L"Information");
  EXPECT_TRUE(switchlanguage(1029));
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(resourcestring(IDS_CAPTION_INFORMATION), L"Informace");
}

TEST_F(WindowsLanguage, TextsTheModuleLacksComeFromTheProgram) {
  placemodule(L"csy", L"dvlang-partial.csy");
  store(registryroot::localmachine, L"csy");
  followmachinelanguage();
  EXPECT_EQ(resourcestring(IDS_CAPTION_ERROR), L"Chyba (\u010D\u00E1ste\u010Dn\u00FD modul)");
  EXPECT_EQ(resourcestring(IDS_CAPTION_CONFIRM), L"Confirm");
  EXPECT_EQ(resourcestring(60000), L"");  // in neither
}

TEST_F(WindowsLanguage, LocaleNames) {
  EXPECT_EQ(languagename(systemlanguage(), 1033), L"enu");
  EXPECT_EQ(languagename(systemlanguage(), 1029), L"csy");
}

}  // namespace
}  // namespace kestrova

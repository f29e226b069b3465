#include <windows.h>

#include <gtest/gtest.h>

#include "data/registrycontract.h"
#include "foundation/dvregistry.h"
#include "foundation/u_common.h"
#include "foundation/u_shared.h"

namespace kestrova {
namespace {

const wchar_t* const testkey = L"Software\\Brennic\\KestrovaTest";

TEST(WindowsRegistry, KeepsThePortsContract) {
  testdata::checkregistrycontract(systemregistry(), registryroot::currentuser, L"\\Software\\Brennic\\KestrovaTest");
  testdata::checkregistrycontract(systemregistry(), registryroot::localmachine, L"Software\\Brennic\\KestrovaTest");
}

// Values of types the port never writes, set with the raw calls.
TEST(WindowsRegistry, OtherTypesAreErrorsOfTheSingleRead) {
  registry& reg = systemregistry();
  ASSERT_TRUE(reg.deletekey(registryroot::currentuser, testkey));
  HKEY raw = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, testkey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  const BYTE blob[4] = {1, 0, 0, 0};
  const ULONGLONG qword = 5;
  const wchar_t expand[] = L"%SystemRoot%\\web.bmp";
  const wchar_t unterminated[] = {L'a', L'b', L'c'};
  RegSetValueExW(raw, L"Binary", 0, REG_BINARY, blob, sizeof blob);
  RegSetValueExW(raw, L"Qword", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&qword), sizeof qword);
  RegSetValueExW(raw, L"BigEndian", 0, REG_DWORD_BIG_ENDIAN, blob, sizeof blob);
  RegSetValueExW(raw, L"Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand), sizeof expand);
  RegSetValueExW(raw, L"Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated), sizeof unterminated);
  RegCloseKey(raw);

  auto key = reg.openread(registryroot::currentuser, testkey);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->readstring(L"Binary"), std::nullopt);
  EXPECT_EQ(key->readinteger(L"Binary"), std::nullopt);
  EXPECT_EQ(key->readinteger(L"Qword"), std::nullopt);
  EXPECT_EQ(key->readinteger(L"BigEndian"), std::nullopt);
  EXPECT_EQ(key->readmultistring(L"Binary"), std::nullopt);
  EXPECT_EQ(key->readstring(L"Expand"), L"%SystemRoot%\\web.bmp");
  EXPECT_EQ(key->readstring(L"Unterminated"), L"abc");
  key.reset();
  EXPECT_TRUE(reg.deletekey(registryroot::currentuser, testkey));
}

TEST(WindowsRegistry, ValuesAsOtherProgramsSeeThem) {
  registry& reg = systemregistry();
  ASSERT_TRUE(reg.deletekey(registryroot::currentuser, testkey));
  {
    auto key = reg.openwrite(registryroot::currentuser, testkey);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->writeinteger(L"Limit", 90));
    ASSERT_TRUE(key->writestring(L"Text", L"\u0159"));
    ASSERT_TRUE(key->writemultistring(L"List", {L"a", L"bc"}));
  }
  DWORD type = 0, number = 0, size = sizeof number;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, testkey, L"Limit", RRF_RT_ANY, &type, &number, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(number, 90u);
  wchar_t text[16] = {};
  size = sizeof text;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, testkey, L"Text", RRF_RT_ANY, &type, text, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 2 * sizeof(wchar_t));  // with its terminating zero
  size = sizeof text;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, testkey, L"List", RRF_RT_ANY, &type, text, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(std::wstring(text, size / sizeof(wchar_t)), std::wstring(L"a\0bc\0\0", 6));
  EXPECT_TRUE(reg.deletekey(registryroot::currentuser, testkey));
}

// The client's reads and writes against the real registry.
TEST(WindowsSettingsStore, ClientStartAndUnlock) {
  registry& reg = systemregistry();
  ASSERT_TRUE(reg.deletekey(registryroot::currentuser, inventory::productkey));
  locksettings fresh;
  readclientsettings(reg, fresh, true);
  EXPECT_EQ(fresh.Limit, 30);
  EXPECT_FALSE(fresh.FireWall);
  EXPECT_NE(reg.openread(registryroot::currentuser, inventory::productkey), nullptr);  // created

  reg.openwrite(registryroot::currentuser, inventory::productkey)->writestring(L"Limit", L"45");
  locksettings stringlimit;
  readusersettings(reg, stringlimit);
  EXPECT_EQ(stringlimit.Limit, 30);

  ASSERT_TRUE(writeperiodsettings(reg, 90, true));
  locksettings after;
  readusersettings(reg, after);
  EXPECT_EQ(after.Limit, 90);
  EXPECT_TRUE(after.FireWall);
  EXPECT_TRUE(reg.deletekey(registryroot::currentuser, inventory::productkey));
}

TEST(WindowsSettingsStore, InstallValuesReadByTheClient) {
  registry& reg = systemregistry();
  ASSERT_TRUE(reg.deletekey(registryroot::localmachine, inventory::productkey));
  ASSERT_TRUE(writeinstallsettings(reg, L"C:\\Kestrova\\", L"heslo", L"anna, petr"));
  locksettings settings;
  readmachinesettings(reg, settings, true);
  EXPECT_EQ(settings.Users, L"anna, petr");
  EXPECT_TRUE(verifypassword(L"heslo", settings.Password));
  EXPECT_EQ(readinstallpath(reg), L"C:\\Kestrova\\kestrova.exe");
  auto run = reg.openread(registryroot::localmachine, inventory::runkey);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->readstring(L"Kestrova"), L"\"C:\\Kestrova\\kestrova.exe\" /autorun");
  run.reset();
  auto writable = reg.openwrite(registryroot::localmachine, inventory::runkey);
  writable->deletevalue(L"Kestrova");
  EXPECT_TRUE(reg.deletekey(registryroot::localmachine, inventory::productkey));
}

}  // namespace
}  // namespace kestrova

#include "foundation/u_shared.h"

#include <gtest/gtest.h>

#include "foundation/dvini.h"
#include "foundation/dvregistryfake.h"
#include "foundation/dvxh2.h"
#include "foundation/u_common.h"

namespace kestrova {
namespace {

using root = registryroot;
const std::wstring product = inventory::productkey;
const std::wstring desktop = inventory::desktopkey;

TEST(ProtocolKey, EightCharactersFromTheBuild) { EXPECT_EQ(protocolkey().size(), 8u); }

TEST(ClientStart, FreshUserGetsDefaultsAndTheUserKey) {
  fakeregistry reg;
  locksettings settings;
  readclientsettings(reg, settings, true);
  EXPECT_EQ(settings.Limit, 30);
  EXPECT_FALSE(settings.FireWall);
  EXPECT_EQ(settings.Password, L"");
  EXPECT_EQ(settings.Users, L"");
  EXPECT_EQ(settings.Wallpaper, L"");
  EXPECT_TRUE(reg.keyexists(root::currentuser, product));  // created at start
  EXPECT_FALSE(reg.keyexists(root::localmachine, product));
  EXPECT_FALSE(reg.keyexists(root::currentuser, desktop));
  // No Password value: only the empty entry unlocks.
  EXPECT_TRUE(verifypassword(L"", settings.Password));
  EXPECT_FALSE(verifypassword(L"parent", settings.Password));
}

TEST(ClientStart, OpensEachKeyTheWayItNeeds) {
  fakeregistry reg;
  locksettings settings;
  readclientsettings(reg, settings, false);
  ASSERT_EQ(reg.opens().size(), 3u);
  EXPECT_EQ(reg.opens()[0].root, root::localmachine);
  EXPECT_EQ(reg.opens()[0].path, product);
  EXPECT_EQ(reg.opens()[0].mode, fakeregistry::openmode::read);
  EXPECT_EQ(reg.opens()[1].root, root::currentuser);
  EXPECT_EQ(reg.opens()[1].path, product);
  EXPECT_EQ(reg.opens()[1].mode, fakeregistry::openmode::write);
  EXPECT_EQ(reg.opens()[2].root, root::currentuser);
  EXPECT_EQ(reg.opens()[2].path, desktop);
  EXPECT_EQ(reg.opens()[2].mode, fakeregistry::openmode::read);
}

TEST(ClientStart, ReadsStoredValues) {
  fakeregistry reg;
  const std::wstring verifier = makeverifier(L"pw", std::vector<std::uint8_t>(16, 2), 1000);
  reg.putstring(root::localmachine, product, L"Password", verifier);
  reg.putstring(root::localmachine, product, L"Users", storedusers(L"*"));
  reg.putinteger(root::currentuser, product, L"Limit", 90);
  reg.putinteger(root::currentuser, product, L"FireWall", 1);
  reg.putstring(root::currentuser, desktop, L"Wallpaper", L"C:\\pic.bmp");
  reg.putstring(root::currentuser, desktop, L"WallpaperStyle", L"2");

  locksettings settings;
  readclientsettings(reg, settings, true);
  EXPECT_EQ(settings.Password, verifier);
  EXPECT_EQ(settings.Users, L"*");
  EXPECT_EQ(settings.Limit, 90);
  EXPECT_TRUE(settings.FireWall);
  EXPECT_EQ(settings.Wallpaper, L"C:\\pic.bmp");
  EXPECT_EQ(settings.WallpaperStyle, L"2");

  // Users only for starts with autorun.
  locksettings manual;
  readclientsettings(reg, manual, false);
  EXPECT_EQ(manual.Users, L"");
  EXPECT_EQ(manual.Password, verifier);
}

TEST(ClientStart, EachBadValueKeepsOnlyItsOwnDefault) {
  fakeregistry reg;
  reg.putstring(root::currentuser, product, L"Limit", L"45");  // a string: an error of that read
  reg.putinteger(root::currentuser, product, L"FireWall", 2);  // any non-zero is true
  reg.putinteger(root::localmachine, product, L"Password", 5);
  reg.putbinary(root::localmachine, product, L"Users");
  reg.putinteger(root::currentuser, desktop, L"Wallpaper", 1);
  reg.putexpandstring(root::currentuser, desktop, L"WallpaperStyle", L"1");

  locksettings settings;
  readclientsettings(reg, settings, true);
  EXPECT_EQ(settings.Limit, 30);
  EXPECT_TRUE(settings.FireWall);
  EXPECT_EQ(settings.Password, L"");
  EXPECT_EQ(settings.Users, L"");
  EXPECT_EQ(settings.Wallpaper, L"");
  EXPECT_EQ(settings.WallpaperStyle, L"1");
}

TEST(ClientStart, KeysThatDoNotOpenSkipTheirValues) {
  fakeregistry reg;
  reg.putinteger(root::currentuser, product, L"Limit", 10);
  reg.putstring(root::localmachine, product, L"Password", L"x");
  reg.denyopen(root::currentuser, product);
  reg.denyopen(root::localmachine, product);
  locksettings settings;
  readclientsettings(reg, settings, true);
  EXPECT_EQ(settings.Limit, 30);
  EXPECT_EQ(settings.Password, L"");
}

TEST(ClientStart, LimitEdgesReadAsStored) {
  for (std::int32_t limit : {0, -5, 2147483647, 1}) {
    fakeregistry reg;
    reg.putinteger(root::currentuser, product, L"Limit", limit);
    locksettings settings;
    readusersettings(reg, settings);
    EXPECT_EQ(settings.Limit, limit);
  }
}

TEST(AcceptedUnlock, WritesLimitThenFireWall) {
  fakeregistry reg;
  EXPECT_TRUE(writeperiodsettings(reg, 90, true));
  auto limit = reg.get(root::currentuser, product, L"Limit");
  auto firewall = reg.get(root::currentuser, product, L"FireWall");
  ASSERT_TRUE(limit && firewall);
  EXPECT_EQ(limit->type, fakeregistry::valuetype::integer);
  EXPECT_EQ(limit->number, 90);
  EXPECT_EQ(firewall->type, fakeregistry::valuetype::integer);
  EXPECT_EQ(firewall->number, 1);
  EXPECT_EQ(reg.opens().back().mode, fakeregistry::openmode::write);

  EXPECT_TRUE(writeperiodsettings(reg, 15, false));
  EXPECT_EQ(reg.get(root::currentuser, product, L"FireWall")->number, 0);

  // The next start offers what was stored.
  locksettings settings;
  readusersettings(reg, settings);
  EXPECT_EQ(settings.Limit, 15);
  EXPECT_FALSE(settings.FireWall);
}

TEST(AcceptedUnlock, FailuresAreReportedOnlyForTheKey) {
  fakeregistry refused;
  refused.denywrites(root::currentuser, product);
  EXPECT_TRUE(writeperiodsettings(refused, 90, true));  // failed writes are ignored
  EXPECT_EQ(refused.valuecount(root::currentuser, product), 0u);

  fakeregistry closed;
  closed.denyopen(root::currentuser, product);
  EXPECT_FALSE(writeperiodsettings(closed, 90, true));
}

TEST(UsersSetting, ThreePlainForms) {
  EXPECT_EQ(startupmodeof(L"*"), startupmode::everyone);
  EXPECT_EQ(startupmodeof(L""), startupmode::nobody);
  EXPECT_EQ(startupmodeof(L"anna, petr"), startupmode::listed);
  EXPECT_EQ(startupmodeof(L"*,anna"), startupmode::listed);
}

// Blanks and capitals reach the client exactly as the setup stored them; the
// client's isautorunuser then compares without regard to either.
TEST(UsersSetting, BlanksAndCapitalsSurviveTheStore) {
  fakeregistry reg;
  const std::wstring plain = L"  ANNA , Petr\u0160  ";
  ASSERT_TRUE(writeinstallsettings(reg, L"C:\\Kestrova\\", L"x", plain));
  locksettings settings;
  readmachinesettings(reg, settings, true);
  EXPECT_EQ(settings.Users, plain);
  EXPECT_EQ(readstoredusers(reg), L"ANNA , Petr\u0160");  // the setup's page shows it trimmed
}

TEST(UsersSetting, StoredScrambledWithTheProtocolKey) {
  for (const wchar_t* plain : {L"*", L"", L"anna, petr"}) {
    const std::wstring stored = storedusers(plain);
    EXPECT_EQ(stored, scramble(plain, protocolkey()));
    EXPECT_EQ(plainusers(stored), plain);
  }
  EXPECT_EQ(plainusers(L"ABC"), L"");  // odd length cannot be unscrambled
}

TEST(UsersSetting, AnyAccountNameSurvives) {
  // The codec alone keeps only 8 bits of a character.
  for (const wchar_t* plain : {L"\u0160\u00e1rka, Ji\u0159\u00ed", L"\u00c9va", L"\u4e2d\u6587, \U0001F600"})
    EXPECT_EQ(plainusers(storedusers(plain)), plain);
  // A list stored one character per unit (not UTF-8) still reads.
  EXPECT_EQ(plainusers(scramble(L"J\u00e1n, Eva", protocolkey())), L"J\u00e1n, Eva");
}

TEST(SetupInstall, WritesTheValuesAndTheRunEntry) {
  fakeregistry reg;
  ASSERT_TRUE(writeinstallsettings(reg, L"C:\\Kestrova\\", L"Rodi\u010De", L"anna, petr"));
  EXPECT_EQ(reg.get(root::localmachine, product, L"Install")->text, L"C:\\Kestrova\\kestrova.exe");
  EXPECT_EQ(reg.get(root::localmachine, product, L"Users")->text, scramble(L"anna, petr", protocolkey()));
  EXPECT_EQ(reg.get(root::localmachine, inventory::runkey, L"Kestrova")->text,
            L"\"C:\\Kestrova\\kestrova.exe\" /autorun");
  const std::wstring verifier = reg.get(root::localmachine, product, L"Password")->text;
  EXPECT_TRUE(verifypassword(L"Rodi\u010De", verifier));
  EXPECT_EQ(verifier.find(L"Rodi"), std::wstring::npos);  // never in the clear
  for (const auto& open : reg.opens()) EXPECT_EQ(open.mode, fakeregistry::openmode::write);

  // What the client then reads.
  locksettings settings;
  readmachinesettings(reg, settings, true);
  EXPECT_EQ(settings.Users, L"anna, petr");
}

TEST(SetupInstall, TwoInstallsWithOnePassword) {
  fakeregistry first, second;
  ASSERT_TRUE(writeinstallsettings(first, L"D:\\Kestrova", L"heslo", L"*"));
  ASSERT_TRUE(writeinstallsettings(second, L"D:\\Kestrova", L"heslo", L"*"));
  const std::wstring a = first.get(root::localmachine, product, L"Password")->text;
  const std::wstring b = second.get(root::localmachine, product, L"Password")->text;
  EXPECT_NE(a, b);
  EXPECT_TRUE(verifypassword(L"heslo", a));
  EXPECT_TRUE(verifypassword(L"heslo", b));
  // A folder given without its backslash still gives the exact Run value.
  EXPECT_EQ(first.get(root::localmachine, inventory::runkey, L"Kestrova")->text,
            L"\"D:\\Kestrova\\kestrova.exe\" /autorun");
}

TEST(SetupInstall, StopsAtTheFirstFailure) {
  fakeregistry closedmachine;
  closedmachine.denyopen(root::localmachine, product);
  EXPECT_FALSE(writeinstallsettings(closedmachine, L"C:\\Kestrova\\", L"x", L"*"));
  EXPECT_FALSE(closedmachine.keyexists(root::localmachine, inventory::runkey));

  fakeregistry closedrun;
  closedrun.denyopen(root::localmachine, inventory::runkey);
  EXPECT_FALSE(writeinstallsettings(closedrun, L"C:\\Kestrova\\", L"x", L"*"));
  EXPECT_EQ(closedrun.valuecount(root::localmachine, product), 3u);  // written before stay

  fakeregistry readonly;
  readonly.denywrites(root::localmachine, product);
  EXPECT_FALSE(writeinstallsettings(readonly, L"C:\\Kestrova\\", L"x", L"*"));
  EXPECT_FALSE(readonly.keyexists(root::localmachine, inventory::runkey));
}

TEST(SetupPasswordPage, PresetFromTheStoredUsers) {
  fakeregistry reg;
  EXPECT_EQ(readstoredusers(reg), std::nullopt);  // nothing installed
  reg.putstring(root::localmachine, product, L"Users", storedusers(L"  anna, petr "));
  EXPECT_EQ(readstoredusers(reg), L"anna, petr");
  reg.putstring(root::localmachine, product, L"Users", L"ABC");
  EXPECT_EQ(readstoredusers(reg), L"");
  reg.putinteger(root::localmachine, product, L"Users", 1);
  EXPECT_EQ(readstoredusers(reg), std::nullopt);
  EXPECT_EQ(reg.opens().back().mode, fakeregistry::openmode::read);
}

TEST(SetupInstalledPath, FromTheInstallValue) {
  fakeregistry reg;
  EXPECT_EQ(readinstallpath(reg), L"");
  reg.putstring(root::localmachine, product, L"Install", L"C:\\Kestrova\\kestrova.exe");
  EXPECT_EQ(readinstallpath(reg), L"C:\\Kestrova\\kestrova.exe");
}

TEST(SettingsFile, KeysInAnyCaseWithBlanks) {
  locksettings settings;
  applysettingsfile(tini::Create(L"shutdown = disable\r\nbackground=  C:\\pics\\lock.jpg \r\n"
                                 L"REMAINDERTIME=5\r\nremaindermsg = Za 5 minut kon\u010D\u00edme\r\n"),
                    settings);
  EXPECT_FALSE(settings.Shutdown);
  EXPECT_EQ(settings.Background, L"C:\\pics\\lock.jpg");
  EXPECT_EQ(settings.RemainderTime, 5);
  EXPECT_EQ(settings.RemainderMsg, L"Za 5 minut kon\u010D\u00edme");
}

TEST(SettingsFile, ValueRules) {
  const struct {
    const wchar_t* text;
    bool shutdown;
    std::int32_t remaindertime;
  } cases[] = {
      {L"Shutdown=DISABLE", false, 0},        {L"Shutdown=DiSaBlE", false, 0},
      {L"Shutdown=disabled", true, 0},        {L"Shutdown=", true, 0},
      {L"Shutdown=ENABLE", true, 0},          {L"", true, 0},
      {L"RemainderTime=abc", true, 0},        {L"RemainderTime=5min", true, 0},
      {L"RemainderTime=-3", true, -3},        {L"RemainderTime= 10 ", true, 10},
  };
  for (const auto& c : cases) {
    locksettings settings;
    applysettingsfile(tini::Create(c.text), settings);
    EXPECT_EQ(settings.Shutdown, c.shutdown) << c.text;
    EXPECT_EQ(settings.RemainderTime, c.remaindertime) << c.text;
    EXPECT_EQ(settings.Background, L"") << c.text;
    EXPECT_EQ(settings.RemainderMsg, L"") << c.text;
  }
}

TEST(SettingsFile, MissingFileLeavesTheDefaults) {
  locksettings settings;
  settings.Limit = 77;
  readsettingsfile(L"/nonexistent/folder/kestrova.ini", settings);
  EXPECT_TRUE(settings.Shutdown);
  EXPECT_EQ(settings.RemainderTime, 0);
  EXPECT_EQ(settings.Background, L"");
  EXPECT_EQ(settings.Limit, 77);
  EXPECT_EQ(settingsfilename(L"C:\\Kestrova\\kestrova.exe"), L"C:\\Kestrova\\kestrova.ini");
}

}  // namespace
}  // namespace kestrova

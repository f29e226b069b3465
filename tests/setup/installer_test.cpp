#include "setup/installer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/dvregistryfake.h"
#include "foundation/u_common.h"
#include "foundation/u_shared.h"
#include "setup/support/fakes.h"

namespace kestrova {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::machine;
using testing::fakesystem;
using testing::fakeview;

const std::wstring product = inventory::productkey;
const std::wstring run = inventory::runkey;
const std::wstring language = inventory::languagekey;
constexpr registryroot hklm = registryroot::localmachine;

class InstallTest : public ::testing::Test {
 protected:
  InstallTest() {
    context = makecontext(L"1.2.3.4", L"C:\\Windows", L"C:\\ProgramData\\Start Menu\\", L"C:\\Users\\Public\\Desktop\\");
    context.chosenlanguage = 1029;
    system.shipall();
    system.folders[L"C:\\ProgramData\\Start Menu\\"] = -1;
    system.folders[L"C:\\Users\\Public\\Desktop\\"] = -1;
  }
  bool install(const std::wstring& password = L"secret", const std::wstring& users = L"*") {
    return installproduct(services, context, L"https://publisher/", password, users);
  }
  bool uninstall() { return uninstallproduct(services, context); }

  installcontext context;
  fakesystem system;
  machine m;
  fakeview view;
  setupservices services{system, m.store, view};
};

TEST_F(InstallTest, FreshInstallPutsEverythingInPlace) {
  ASSERT_TRUE(install(L"  pass word ", L"*"));
  EXPECT_THAT(view.errors, IsEmpty());
  EXPECT_EQ(context.installfolder, L"C:\\Kestrova\\");
  EXPECT_THAT(system.filesin(L"C:\\Kestrova\\"),
              ElementsAre(L"kestrova.csy", L"kestrova.enu", L"kestrova.exe", L"kestrova.log", L"kestrovafw.exe"));
  EXPECT_EQ(system.files[L"C:\\Kestrova\\kestrova.log"].content, L"");
  // Everyone's access per object: run the client, read its modules and the
  // log, nothing on the service program and the folder.
  EXPECT_EQ(system.folders[L"C:\\Kestrova\\"], 0);
  EXPECT_EQ(system.files[L"C:\\Kestrova\\kestrova.exe"].everyone, 0xA0000000);
  EXPECT_EQ(system.files[L"C:\\Kestrova\\kestrova.enu"].everyone, 0x80000000);
  EXPECT_EQ(system.files[L"C:\\Kestrova\\kestrova.csy"].everyone, 0x80000000);
  EXPECT_EQ(system.files[L"C:\\Kestrova\\kestrovafw.exe"].everyone, 0);
  EXPECT_EQ(system.files[L"C:\\Kestrova\\kestrova.log"].everyone, 0x80000000);
  EXPECT_EQ(system.folders[L"C:\\Windows\\Kestrova\\"], 0xA0000000);
  EXPECT_EQ(system.files[L"C:\\Windows\\Kestrova\\setup.exe"].everyone, 0xA0000000);
  EXPECT_EQ(system.files[L"C:\\Windows\\Kestrova\\setup.enu"].everyone, 0x80000000);
  EXPECT_EQ(system.files[L"C:\\Windows\\Kestrova\\setup.csy"].everyone, 0x80000000);

  EXPECT_EQ(m.value(product, L"Install"), L"C:\\Kestrova\\kestrova.exe");
  EXPECT_TRUE(verifypassword(L"  pass word ", m.value(product, L"Password")));
  EXPECT_FALSE(verifypassword(L"pass word", m.value(product, L"Password")));
  EXPECT_EQ(plainusers(m.value(product, L"Users")), L"*");
  EXPECT_EQ(m.value(run, L"Kestrova"), L"\"C:\\Kestrova\\kestrova.exe\" /autorun");
  EXPECT_EQ(m.value(language, L"C:\\Kestrova\\kestrova.exe"), L"csy");

  for (const std::wstring lnk : {L"C:\\ProgramData\\Start Menu\\Kestrova.lnk", L"C:\\Users\\Public\\Desktop\\Kestrova.lnk"}) {
    ASSERT_TRUE(system.shortcuts.count(lnk)) << lnk;
    const shortcut& s = system.shortcuts[lnk];
    EXPECT_EQ(s.target, L"C:\\Kestrova\\kestrova.exe");
    EXPECT_EQ(s.iconfile, L"C:\\Kestrova\\kestrova.exe");
    EXPECT_EQ(s.iconindex, 0);
    EXPECT_EQ(s.arguments + s.workingfolder + s.description, L"");
  }
  EXPECT_TRUE(system.services.count(L"skestrova"));
  EXPECT_EQ(system.uninstallentries[L"Kestrova"],
            (std::map<std::wstring, std::wstring>{{L"DisplayName", L"Kestrova"},
                                                  {L"DisplayIcon", L"C:\\Kestrova\\kestrova.exe"},
                                                  {L"DisplayVersion", L"1.2.3.4"},
                                                  {L"UninstallString", L"\"C:\\Windows\\Kestrova\\setup.exe\""},
                                                  {L"Publisher", L"https://publisher/"}}));
  EXPECT_THAT(view.busy, ElementsAre(true, false));
}

TEST_F(InstallTest, StepsRunInOrder) {
  ASSERT_TRUE(install());
  std::vector<std::wstring> order;
  for (const std::wstring& call : system.calls) {
    if (call.rfind(L"stopservice", 0) == 0 || call.rfind(L"runandwait", 0) == 0 ||
        call.rfind(L"protectfolder", 0) == 0 || call.rfind(L"createshortcut", 0) == 0 ||
        call.rfind(L"writeuninstallentry", 0) == 0 || call.rfind(L"cancelpendingdelete", 0) == 0)
      order.push_back(call);
  }
  EXPECT_THAT(order, ElementsAre(L"stopservice skestrova 1500",
                                 L"runandwait \"C:\\Kestrova\\kestrovafw.exe\" /uninstall /silent",
                                 L"protectfolder C:\\Kestrova\\ 0",
                                 L"createshortcut C:\\ProgramData\\Start Menu\\Kestrova.lnk",
                                 L"createshortcut C:\\Users\\Public\\Desktop\\Kestrova.lnk",
                                 L"runandwait \"C:\\Kestrova\\kestrovafw.exe\" /install /silent",
                                 L"protectfolder C:\\Windows\\Kestrova\\ 2684354560",
                                 L"writeuninstallentry Kestrova",
                                 L"cancelpendingdelete C:\\Windows\\Kestrova\\setup.exe",
                                 L"cancelpendingdelete C:\\Windows\\Kestrova\\setup.enu",
                                 L"cancelpendingdelete C:\\Windows\\Kestrova\\setup.csy",
                                 L"cancelpendingdelete C:\\Windows\\Kestrova"));
}

TEST_F(InstallTest, UpdateKeepsUsageLogAndOtherFiles) {
  ASSERT_TRUE(install(L"one"));
  system.files[L"C:\\Kestrova\\kestrova.log"].content = L"16.12.2026 10:00:00;anna;60\r\n";
  system.files[L"C:\\Kestrova\\kestrova.ini"].content = L"Shutdown=disable\r\n";
  m.reg.putstring(hklm, product, L"Other", L"kept");
  m.reg.putinteger(registryroot::currentuser, product, L"Limit", 90);
  const std::wstring first = m.value(product, L"Password");
  ASSERT_TRUE(install(L"two"));
  EXPECT_EQ(system.files[L"C:\\Kestrova\\kestrova.log"].content, L"16.12.2026 10:00:00;anna;60\r\n");
  EXPECT_EQ(system.files[L"C:\\Kestrova\\kestrova.log"].everyone, 0x80000000);
  EXPECT_EQ(system.files[L"C:\\Kestrova\\kestrova.ini"].content, L"Shutdown=disable\r\n");
  EXPECT_NE(m.value(product, L"Password"), first);
  EXPECT_TRUE(verifypassword(L"two", m.value(product, L"Password")));
  EXPECT_EQ(m.value(product, L"Other"), L"kept");
  EXPECT_EQ(m.reg.get(registryroot::currentuser, product, L"Limit")->number, 90);
  // The second run found the old service program and removed its service first.
  EXPECT_EQ(std::count(system.calls.begin(), system.calls.end(),
                       L"runandwait \"C:\\Kestrova\\kestrovafw.exe\" /uninstall /silent"),
            2);
  EXPECT_TRUE(system.services.count(L"skestrova"));
}

TEST_F(InstallTest, RunManuallyStoresEmptyUsersButKeepsRunValue) {
  ASSERT_TRUE(install(L"pw", L""));
  EXPECT_EQ(m.value(product, L"Users"), L"");
  EXPECT_EQ(m.value(run, L"Kestrova"), L"\"C:\\Kestrova\\kestrova.exe\" /autorun");
}

TEST_F(InstallTest, MissingCzechModuleStopsTheCopiesWithDiskMessage) {
  system.sources.erase(L"kestrova.csy");
  EXPECT_FALSE(install());
  EXPECT_THAT(view.errors, ElementsAre(L"Error writing to disk C:"));
  EXPECT_THAT(system.filesin(L"C:\\Kestrova\\"), ElementsAre(L"kestrova.enu", L"kestrova.exe"));
  EXPECT_FALSE(m.reg.keyexists(hklm, product));
  EXPECT_THAT(system.shortcuts, IsEmpty());
  EXPECT_THAT(view.busy, ElementsAre(true, false));
}

TEST_F(InstallTest, DiskMessageNamesTheDriveOfTheFailingFolder) {
  context = makecontext(L"1.0.0.0", L"D:\\WINNT", L"", L"");
  system.shipall();
  system.failcopy.insert(L"D:\\WINNT\\Kestrova\\setup.enu");
  // A setup-folder failure leaves the result true and writes no uninstall entry.
  EXPECT_TRUE(install());
  EXPECT_THAT(view.errors, ElementsAre(L"Error writing to disk D:"));
  EXPECT_THAT(system.uninstallentries, IsEmpty());
  EXPECT_THAT(system.filesin(L"D:\\WINNT\\Kestrova\\"), ElementsAre(L"setup.exe"));
}

TEST_F(InstallTest, ProgramWhoseAccessCannotBeSetIsRemovedAgain) {
  system.failprotect.insert(L"C:\\Kestrova\\kestrovafw.exe");
  EXPECT_FALSE(install());
  EXPECT_THAT(view.errors, ElementsAre(L"Error writing to disk C:"));
  EXPECT_FALSE(system.files.count(L"C:\\Kestrova\\kestrovafw.exe"));
  EXPECT_FALSE(m.reg.keyexists(hklm, product));
}

TEST_F(InstallTest, UnprotectableInstallFolderGetsNoFiles) {
  system.failfolders.insert(L"C:\\Kestrova\\");
  EXPECT_FALSE(install());
  EXPECT_THAT(view.errors, ElementsAre(L"Error writing to disk C:"));
  EXPECT_THAT(system.files, IsEmpty());
  EXPECT_THAT(view.busy, ElementsAre(true, false));
}

TEST_F(InstallTest, UsageLogThatCannotBeProtectedFailsTheInstall) {
  system.failprotect.insert(L"C:\\Kestrova\\kestrova.log");
  EXPECT_FALSE(install());
  EXPECT_THAT(view.errors, ElementsAre(L"Error writing to disk C:"));
  EXPECT_FALSE(m.reg.keyexists(hklm, product));
}

TEST_F(InstallTest, RegistryFailuresStopTheInstallWithTheRegistryMessage) {
  struct registryfailure {
    const char* name;
    std::wstring denyopen, denywrites;
    std::size_t productvalues;  // left behind
  };
  const registryfailure cases[] = {
      {"product key cannot be opened", product, L"", 0},
      {"product values cannot be written", L"", product, 0},
      {"run key cannot be opened", run, L"", 3},
      {"run value cannot be written", L"", run, 3},
  };
  for (const registryfailure& c : cases) {
    SCOPED_TRACE(c.name);
    fakesystem sys;
    sys.shipall();
    sys.folders[L"C:\\ProgramData\\Start Menu\\"] = -1;
    machine mm;
    fakeview vw;
    setupservices sv{sys, mm.store, vw};
    if (!c.denyopen.empty()) mm.reg.denyopen(hklm, c.denyopen);
    if (!c.denywrites.empty()) mm.reg.denywrites(hklm, c.denywrites);
    EXPECT_FALSE(installproduct(sv, context, L"", L"pw", L"*"));
    EXPECT_THAT(vw.errors, ElementsAre(L"Error writing to system registry"));
    EXPECT_EQ(mm.reg.valuecount(hklm, product), c.productvalues);
    EXPECT_FALSE(mm.has(run, L"Kestrova"));
    EXPECT_THAT(sys.shortcuts, IsEmpty());
    EXPECT_FALSE(sys.services.count(L"skestrova"));
    EXPECT_EQ(sys.filesin(L"C:\\Kestrova\\").size(), 5u);
  }
}

TEST_F(InstallTest, LanguageWriteFailureIsReportedAndTheInstallGoesOn) {
  m.reg.denyopen(hklm, language);
  EXPECT_TRUE(install());
  EXPECT_THAT(view.errors, ElementsAre(L"Error writing to system registry"));
  EXPECT_TRUE(system.services.count(L"skestrova"));
  EXPECT_TRUE(system.uninstallentries.count(L"Kestrova"));
}

TEST_F(InstallTest, ShellLinkFailureReachesTheCallerAndSkipsTheRest) {
  system.throwshortcut = true;
  EXPECT_THROW(install(), shelllinkerror);
  EXPECT_TRUE(m.has(run, L"Kestrova"));
  EXPECT_FALSE(m.reg.keyexists(hklm, language));
  EXPECT_FALSE(system.services.count(L"skestrova"));
  EXPECT_FALSE(system.folders.count(L"C:\\Windows\\Kestrova\\"));
  EXPECT_THAT(system.uninstallentries, IsEmpty());
}

TEST_F(InstallTest, UninstallRemovesWhatTheInstallBroughtAndSchedulesTheSetupCopies) {
  ASSERT_TRUE(install());
  m.reg.putinteger(registryroot::currentuser, product, L"Limit", 45);
  system.pending = {L"\\??\\C:\\Temp\\a.tmp", L"C:\\Temp\\b.tmp"};
  ASSERT_TRUE(uninstall());
  EXPECT_THAT(view.errors, IsEmpty());
  EXPECT_FALSE(m.has(run, L"Kestrova"));
  EXPECT_FALSE(m.reg.keyexists(hklm, product));
  EXPECT_TRUE(m.reg.keyexists(hklm, inventory::vendorkey));
  EXPECT_EQ(m.reg.get(registryroot::currentuser, product, L"Limit")->number, 45);
  EXPECT_FALSE(system.services.count(L"skestrova"));
  EXPECT_THAT(system.shortcuts, IsEmpty());
  EXPECT_THAT(system.filesin(L"C:\\Kestrova\\"), IsEmpty());
  EXPECT_FALSE(system.folders.count(L"C:\\Kestrova\\"));
  EXPECT_THAT(system.uninstallentries, IsEmpty());
  EXPECT_THAT(system.pending,
              ElementsAre(L"\\??\\C:\\Temp\\a.tmp", L"C:\\Temp\\b.tmp", L"\\??\\C:\\Windows\\Kestrova\\setup.exe", L"",
                          L"\\??\\C:\\Windows\\Kestrova\\setup.enu", L"", L"\\??\\C:\\Windows\\Kestrova\\setup.csy", L"",
                          L"\\??\\C:\\Windows\\Kestrova", L""));
  EXPECT_THAT(view.busy, ElementsAre(true, false, true, false));
  // The client's language value stays.
  EXPECT_EQ(m.value(language, L"C:\\Kestrova\\kestrova.exe"), L"csy");
}

TEST_F(InstallTest, ReinstallBeforeRestartCancelsTheScheduledDeletions) {
  ASSERT_TRUE(install());
  ASSERT_TRUE(uninstall());
  system.pending.insert(system.pending.begin(), {L"\\??\\C:\\Windows\\Kestrova\\setup.exe", L"C:\\elsewhere.exe"});
  ASSERT_TRUE(install());
  EXPECT_THAT(system.pending, ElementsAre(L"\\??\\C:\\Windows\\Kestrova\\setup.exe", L"C:\\elsewhere.exe"));
}

TEST_F(InstallTest, UninstallKeepsFilesTheInstallDidNotBring) {
  ASSERT_TRUE(install());
  system.files[L"C:\\Kestrova\\kestrova.ini"].content = L"x";
  system.files[L"C:\\Kestrova\\kestrova.err"].content = L"y";
  system.inuse.insert(L"C:\\Kestrova\\kestrova.enu");
  ASSERT_TRUE(uninstall());
  EXPECT_THAT(system.filesin(L"C:\\Kestrova\\"), ElementsAre(L"kestrova.enu", L"kestrova.err", L"kestrova.ini"));
  EXPECT_TRUE(system.folders.count(L"C:\\Kestrova\\"));
}

TEST_F(InstallTest, UninstallRegistryStageDecidesEverything) {
  struct uninstallcase {
    const char* name;
    bool runkeydenied, runvaluegone, productfails;
    std::vector<std::wstring> errors;
    bool runvaluestays;
  };
  const uninstallcase cases[] = {
      {"run key cannot be opened", true, false, false, {L"Error writing to system registry"}, true},
      {"run value already gone", false, true, false, {}, false},
      {"product key cannot be deleted", false, false, true, {}, false},
  };
  for (const uninstallcase& c : cases) {
    SCOPED_TRACE(c.name);
    fakesystem sys;
    sys.shipall();
    machine mm;
    fakeview vw;
    setupservices sv{sys, mm.store, vw};
    ASSERT_TRUE(installproduct(sv, context, L"", L"pw", L"*"));
    if (c.runkeydenied) mm.reg.denyopen(hklm, run);
    if (c.runvaluegone) mm.reg.openwrite(hklm, run)->deletevalue(L"Kestrova");
    if (c.productfails) mm.reg.denywrites(hklm, product);
    sys.calls.clear();
    EXPECT_FALSE(uninstallproduct(sv, context));
    EXPECT_EQ(vw.errors, c.errors);
    EXPECT_TRUE(mm.reg.keyexists(hklm, product));
    EXPECT_EQ(mm.value(product, L"Install"), L"C:\\Kestrova\\kestrova.exe");
    if (!c.runkeydenied) EXPECT_EQ(mm.has(run, L"Kestrova"), c.runvaluestays);
    EXPECT_EQ(sys.filesin(L"C:\\Kestrova\\").size(), 5u);
    EXPECT_TRUE(sys.services.count(L"skestrova"));
    EXPECT_THAT(sys.calls, IsEmpty());
  }
}

}  // namespace
}  // namespace kestrova

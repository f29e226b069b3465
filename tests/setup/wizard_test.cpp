#include "setup/wizard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/u_shared.h"
#include "setup/support/fakes.h"

namespace kestrova {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::fakeplatform;
using testing::machine;
using testing::fakesystem;
using testing::fakeview;

const std::wstring product = inventory::productkey;
constexpr registryroot hklm = registryroot::localmachine;

class WizardTest : public ::testing::Test {
 protected:
  WizardTest() { context = makecontext(L"1.2.3.4", L"C:\\Windows", L"", L""); }

  // Creates and shows the window as the program does.
  void start() {
    wizard.FormCreate();
    wizard.FormShow();
  }
  void installed(const std::wstring& path, const std::wstring& version) {
    m.reg.putstring(hklm, product, L"Install", path);
    if (!version.empty()) platform.versions[path] = version;
  }
  void tolicense() {
    start();
    wizard.bnextClick();  // language -> selection
    ASSERT_EQ(wizard.controls.page, wizardpage::select);
    wizard.bnextClick();
    ASSERT_EQ(wizard.controls.page, wizardpage::license);
  }
  void topassword() {
    tolicense();
    wizard.controls.agree = true;
    wizard.rbagreeClick();
    wizard.bnextClick();
    ASSERT_EQ(wizard.controls.page, wizardpage::password);
  }
  std::tuple<bool, bool, bool> buttons() const {
    return {wizard.controls.backenabled, wizard.controls.nextenabled, wizard.controls.finishenabled};
  }

  installcontext context;
  fakeview view;
  fakeplatform platform;
  fakesystem system;
  machine m;
  tsetupwizard wizard{context, view, platform, system, m.store};
};

TEST_F(WizardTest, OpensOnTheLanguagePageWithTheVersionInTheCaption) {
  start();
  EXPECT_EQ(wizard.controls.page, wizardpage::language);
  EXPECT_EQ(wizard.controls.header, L"Select language");
  EXPECT_EQ(wizard.controls.caption, L"Kestrova setup (version 1.2.3.4)");
  EXPECT_FALSE(wizard.controls.czech);
  EXPECT_EQ(buttons(), std::make_tuple(false, true, false));
  EXPECT_FALSE(context.firstshow);
  // A second show keeps the page the user is on.
  wizard.controls.czech = true;
  wizard.FormShow();
  EXPECT_TRUE(wizard.controls.czech);
  EXPECT_EQ(wizard.controls.page, wizardpage::language);
}

TEST_F(WizardTest, CaptionWithoutVersionIsTheTitle) {
  context.newversion.clear();
  start();
  EXPECT_EQ(wizard.controls.caption, L"Kestrova setup");
}

TEST_F(WizardTest, CzechSystemSelectsCzechAndComingBackKeepsIt) {
  platform.langid = 0x0405;
  start();
  EXPECT_EQ(context.chosenlanguage, 1029);
  EXPECT_TRUE(wizard.controls.czech);
  wizard.bnextClick();
  EXPECT_THAT(platform.switches, ElementsAre(1029));
  wizard.bbackClick();
  EXPECT_EQ(wizard.controls.page, wizardpage::language);
  EXPECT_TRUE(wizard.controls.czech);
}

TEST_F(WizardTest, LanguageSwitchRedrawsAndOpensSelectionEvenWhenTheModuleIsMissing) {
  platform.switchworks = false;
  start();
  view.calls.clear();
  wizard.iczechClick();
  wizard.bnextClick();
  EXPECT_THAT(platform.switches, ElementsAre(1029));
  EXPECT_THAT(view.calls, ElementsAre(L"hide", L"layout", L"show"));
  EXPECT_EQ(context.chosenlanguage, 1029);
  EXPECT_EQ(wizard.controls.page, wizardpage::select);
  EXPECT_EQ(wizard.controls.header, L"Select installation type");
  EXPECT_EQ(wizard.controls.caption, L"Kestrova setup (version 1.2.3.4)");
  wizard.bbackClick();
  wizard.ienglishClick();
  wizard.bnextClick();
  EXPECT_THAT(platform.switches, ElementsAre(1029, 1033));
  EXPECT_EQ(context.chosenlanguage, 1033);
}

TEST_F(WizardTest, NonAdministratorIsRefusedOnTheWayToSelection) {
  platform.admin = false;
  start();
  wizard.bnextClick();
  EXPECT_THAT(view.errors, ElementsAre(L"To install/uninstall Kestrova you must have administrators rights\r\n"
                                       L"Logoff and logon as an administrator and run the setup again\r\n\r\n"
                                       L"The setup will be terminated now"));
  EXPECT_TRUE(view.terminated);
  EXPECT_THAT(view.questions, IsEmpty());
  EXPECT_EQ(system.clientrequests, 0);
}

TEST_F(WizardTest, SelectionPageStates) {
  struct selectcase {
    const char* name;
    std::wstring newversion, installpath, installedversion;
    bool install, installenabled, uninstallenabled, statusvisible;
    std::wstring status;
    std::tuple<bool, bool, bool> buttons;
  };
  const selectcase cases[] = {
      {"nothing installed", L"1.2.3.4", L"", L"", true, true, false, false, L"", {true, true, false}},
      {"installed", L"1.2.3.4", L"D:\\Apps\\Kestrova\\kestrova.exe", L"1.0.0.7", true, true, true, true,
       L"Installed Kestrova (version 1.0.0.7)", {true, true, false}},
      {"installed without version resource", L"1.2.3.4", L"D:\\Apps\\Kestrova\\kestrova.exe", L"", true, true, true,
       true, L"Installed Kestrova (version ?.?.?.?)", {true, true, false}},
      {"started from the setup folder", L"", L"D:\\Apps\\Kestrova\\kestrova.exe", L"1.0.0.7", false, false, true,
       true, L"Installed Kestrova (version 1.0.0.7)", {true, false, true}},
      {"no client beside it and nothing installed", L"", L"", L"", false, false, false, false, L"",
       {true, false, false}},
  };
  for (const selectcase& c : cases) {
    SCOPED_TRACE(c.name);
    installcontext ctx = makecontext(c.newversion, L"C:\\Windows", L"", L"");
    fakeview vw;
    fakeplatform pf;
    fakesystem sys;
    machine mm;
    if (!c.installpath.empty()) {
      mm.reg.putstring(hklm, product, L"Install", c.installpath);
      if (!c.installedversion.empty()) pf.versions[c.installpath] = c.installedversion;
    }
    tsetupwizard wz{ctx, vw, pf, sys, mm.store};
    wz.FormCreate();
    wz.FormShow();
    wz.bnextClick();
    ASSERT_EQ(wz.controls.page, wizardpage::select);
    EXPECT_EQ(sys.clientrequests, 1);
    EXPECT_EQ(wz.controls.install, c.install);
    EXPECT_EQ(wz.controls.installenabled, c.installenabled);
    EXPECT_EQ(wz.controls.uninstallenabled, c.uninstallenabled);
    EXPECT_EQ(wz.controls.statusvisible, c.statusvisible);
    if (c.statusvisible) {
      EXPECT_EQ(wz.controls.status, c.status);
    }
    EXPECT_EQ(std::make_tuple(wz.controls.backenabled, wz.controls.nextenabled, wz.controls.finishenabled),
              c.buttons);
    EXPECT_EQ(ctx.installfolder, c.installpath.empty() ? L"C:\\Kestrova\\" : L"D:\\Apps\\Kestrova\\");
    // Neither Next nor Finish does anything when disabled.
    wz.bfinishClick();
    if (!c.installenabled && !c.uninstallenabled) {
      wz.bnextClick();
      EXPECT_EQ(wz.controls.page, wizardpage::select);
      EXPECT_EQ(pf.uninstalls, 0);
    }
  }
}

TEST_F(WizardTest, SelectionRuleFollowsTheRadioButtons) {
  installed(L"C:\\Kestrova\\kestrova.exe", L"1.0.0.0");
  start();
  wizard.bnextClick();
  wizard.controls.install = false;
  wizard.rbselectClick();
  EXPECT_EQ(buttons(), std::make_tuple(true, false, true));
  wizard.controls.install = true;
  wizard.rbselectClick();
  EXPECT_EQ(buttons(), std::make_tuple(true, true, false));
}

TEST_F(WizardTest, AgreementPageStartsRefusedAndLoadsTheLicenseOfTheLanguage) {
  platform.langid = 0x0405;
  tolicense();
  EXPECT_EQ(view.license, 1029);
  EXPECT_EQ(wizard.controls.header, L"Please read the following license agreement carefully");
  EXPECT_FALSE(wizard.controls.agree);
  EXPECT_EQ(buttons(), std::make_tuple(true, false, false));
  EXPECT_EQ(wizard.controls.focus, wizardfocus::relicense);
  wizard.bnextClick();
  EXPECT_EQ(wizard.controls.page, wizardpage::license);
  wizard.controls.agree = true;
  wizard.rbagreeClick();
  EXPECT_EQ(buttons(), std::make_tuple(true, true, false));
}

TEST_F(WizardTest, GoingBackReopensPagesWithTheirChecks) {
  topassword();
  wizard.controls.passwordp = L"abc";
  wizard.bbackClick();
  EXPECT_EQ(wizard.controls.page, wizardpage::license);
  EXPECT_FALSE(wizard.controls.agree);
  EXPECT_FALSE(wizard.controls.nextenabled);
  EXPECT_EQ(system.clientrequests, 1);
  wizard.bbackClick();
  EXPECT_EQ(wizard.controls.page, wizardpage::select);
  EXPECT_EQ(system.clientrequests, 2);
  // The administrator test is repeated as well.
  platform.admin = false;
  wizard.bnextClick();
  wizard.bbackClick();
  EXPECT_TRUE(view.terminated);
}

TEST_F(WizardTest, PasswordPageTakesTheStartupFromTheStoredSetting) {
  struct storedcase {
    const char* name;
    bool stored;
    std::wstring plain;
    startupchoice startup;
    std::wstring users;
    bool usersenabled;
  };
  const storedcase cases[] = {
      {"nothing stored", false, L"", startupchoice::automatic, L"", false},
      {"all users", true, L"*", startupchoice::automatic, L"", false},
      {"manually", true, L"", startupchoice::manual, L"", false},
      {"blank only", true, L"   ", startupchoice::manual, L"", false},
      {"names", true, L" anna, petr ", startupchoice::users, L"anna, petr", true},
  };
  for (const storedcase& c : cases) {
    SCOPED_TRACE(c.name);
    installcontext ctx = makecontext(L"1.0.0.0", L"C:\\Windows", L"", L"");
    fakeview vw;
    fakeplatform pf;
    fakesystem sys;
    machine mm;
    if (c.stored) mm.reg.putstring(hklm, product, L"Users", storedusers(c.plain));
    tsetupwizard wz{ctx, vw, pf, sys, mm.store};
    wz.FormCreate();
    wz.FormShow();
    wz.bnextClick();
    wz.bnextClick();
    wz.controls.agree = true;
    wz.rbagreeClick();
    wz.bnextClick();
    ASSERT_EQ(wz.controls.page, wizardpage::password);
    EXPECT_EQ(wz.controls.startup, c.startup);
    EXPECT_EQ(wz.controls.users, c.users);
    EXPECT_EQ(wz.controls.usersenabled, c.usersenabled);
    EXPECT_EQ(wz.controls.focus, wizardfocus::epasswordp);
    EXPECT_EQ(std::make_tuple(wz.controls.backenabled, wz.controls.nextenabled, wz.controls.finishenabled),
              std::make_tuple(true, false, true));
  }
}

TEST_F(WizardTest, PasswordFieldsAreEmptiedAndStartupFieldFollowsTheChoice) {
  topassword();
  wizard.controls.passwordp = L"x";
  wizard.controls.passwordc = L"x";
  wizard.controls.startup = startupchoice::users;
  wizard.rbrun();
  EXPECT_TRUE(wizard.controls.usersenabled);
  EXPECT_EQ(wizard.controls.focus, wizardfocus::eusers);
  wizard.controls.users = L"kept";
  wizard.controls.startup = startupchoice::manual;
  wizard.rbrun();
  EXPECT_FALSE(wizard.controls.usersenabled);
  EXPECT_EQ(wizard.controls.users, L"kept");
  wizard.bbackClick();
  wizard.controls.agree = true;
  wizard.rbagreeClick();
  wizard.bnextClick();
  EXPECT_EQ(wizard.controls.passwordp, L"");
  EXPECT_EQ(wizard.controls.passwordc, L"");
}

TEST_F(WizardTest, PasswordCheck) {
  struct passwordcase {
    const char* name;
    std::wstring typed, confirmed;
    std::vector<std::wstring> errors;
    bool installs;
  };
  const passwordcase cases[] = {
      {"empty", L"", L"", {L"You must enter password"}, false},
      {"blanks only", L"   ", L"   ", {L"You must enter password"}, false},
      {"different", L"secret", L"Secret", {L"Invalid password confirmation"}, false},
      {"confirmation trimmed differs", L"secret ", L"secret", {L"Invalid password confirmation"}, false},
      {"blanks around are kept", L" secret ", L" secret ", {}, true},
  };
  for (const passwordcase& c : cases) {
    SCOPED_TRACE(c.name);
    view.errors.clear();
    platform.installs.clear();
    if (wizard.controls.page != wizardpage::password) topassword();
    wizard.controls.passwordp = c.typed;
    wizard.controls.passwordc = c.confirmed;
    platform.installresult = false;
    wizard.bfinishClick();
    EXPECT_EQ(view.errors, c.errors);
    if (c.installs) {
      ASSERT_EQ(platform.installs.size(), 1u);
      EXPECT_EQ(platform.installs[0].first, c.typed);
      EXPECT_EQ(platform.installs[0].second, L"*");
    } else {
      EXPECT_THAT(platform.installs, IsEmpty());
    }
    EXPECT_EQ(wizard.controls.page, wizardpage::password);
    EXPECT_FALSE(view.terminated);
  }
}

TEST_F(WizardTest, UserListValidation) {
  struct userscase {
    const char* name;
    std::wstring typed;
    std::vector<std::wstring> errors;
    std::wstring after;
    std::size_t selstart, sellength;
    bool installs;
    std::wstring startup;
  };
  const userscase cases[] = {
      {"three names, blanks and an empty piece", L"  anna ,petr,, jan", {}, L"anna, petr, jan", 0, 0, true,
       L"anna, petr, jan"},
      {"only commas and blanks", L" , ,, ", {}, L"", 0, 0, true, L""},
      {"empty", L"   ", {L"You must enter an user account"}, L"   ", 0, 0, false, L""},
      {"unknown name", L"anna,  nobody , ghost", {L"The user \"nobody\" not exists"}, L"anna,  nobody , ghost", 5, 9,
       false, L""},
      {"unknown first name", L"ghost", {L"The user \"ghost\" not exists"}, L"ghost", 0, 5, false, L""},
  };
  system.accounts = {L"anna", L"petr", L"jan"};
  for (const userscase& c : cases) {
    SCOPED_TRACE(c.name);
    view.errors.clear();
    platform.installs.clear();
    system.calls.clear();
    if (wizard.controls.page != wizardpage::password) topassword();
    wizard.controls.passwordp = wizard.controls.passwordc = L"pw";
    wizard.controls.startup = startupchoice::users;
    wizard.controls.users = c.typed;
    wizard.controls.focus = wizardfocus::none;
    wizard.controls.usersselstart = wizard.controls.usersellength = 0;
    platform.installresult = false;
    wizard.bfinishClick();
    EXPECT_EQ(view.errors, c.errors);
    EXPECT_EQ(wizard.controls.users, c.after);
    EXPECT_EQ(wizard.controls.usersselstart, c.selstart);
    EXPECT_EQ(wizard.controls.usersellength, c.sellength);
    if (c.installs) {
      ASSERT_EQ(platform.installs.size(), 1u);
      EXPECT_EQ(platform.installs[0].second, c.startup);
    } else {
      EXPECT_THAT(platform.installs, IsEmpty());
      EXPECT_EQ(wizard.controls.focus, wizardfocus::eusers);
    }
  }
  // The pieces after an unknown name are not looked at.
  EXPECT_THAT(system.calls, ElementsAre(L"accountexists ghost"));
}

TEST_F(WizardTest, StartupTextOfTheChoices) {
  topassword();
  wizard.controls.users = L"anna";
  wizard.controls.startup = startupchoice::automatic;
  EXPECT_EQ(wizard.userstext(), L"*");
  wizard.controls.startup = startupchoice::manual;
  EXPECT_EQ(wizard.userstext(), L"");
  wizard.controls.startup = startupchoice::users;
  EXPECT_EQ(wizard.userstext(), L"anna");
}

TEST_F(WizardTest, CompletedInstallOffersTheRestart) {
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    installcontext ctx = makecontext(L"1.0.0.0", L"C:\\Windows", L"", L"");
    fakeview vw;
    fakeplatform pf;
    fakesystem sys;
    machine mm;
    tsetupwizard wz{ctx, vw, pf, sys, mm.store};
    wz.FormCreate();
    wz.FormShow();
    wz.bnextClick();
    wz.bnextClick();
    wz.controls.agree = true;
    wz.rbagreeClick();
    wz.bnextClick();
    wz.controls.passwordp = wz.controls.passwordc = L"pw";
    vw.answers = {yes};
    wz.bfinishClick();
    EXPECT_THAT(vw.questions, ElementsAre(L"Installation completed\r\n\r\nReboot the computer now?"));
    EXPECT_EQ(pf.reboots, yes ? 1 : 0);
    EXPECT_TRUE(vw.terminated);
  }
}

TEST_F(WizardTest, FailedInstallStaysOnThePage) {
  topassword();
  wizard.controls.passwordp = wizard.controls.passwordc = L"pw";
  platform.installresult = false;
  wizard.bfinishClick();
  EXPECT_EQ(wizard.controls.page, wizardpage::password);
  EXPECT_FALSE(view.terminated);
  EXPECT_THAT(view.questions, IsEmpty());
}

TEST_F(WizardTest, ErrorRaisedByTheInstallIsShownAndTheWizardStays) {
  topassword();
  wizard.controls.passwordp = wizard.controls.passwordc = L"pw";
  platform.throwoninstall = true;
  wizard.bfinishClick();
  EXPECT_THAT(view.errors, ElementsAre(L"Class not registered"));
  EXPECT_FALSE(view.terminated);
  EXPECT_EQ(wizard.controls.page, wizardpage::password);
}

TEST_F(WizardTest, UninstallFromTheSelectionPage) {
  for (bool result : {true, false}) {
    SCOPED_TRACE(result);
    installcontext ctx = makecontext(L"", L"C:\\Windows", L"", L"");
    fakeview vw;
    fakeplatform pf;
    fakesystem sys;
    machine mm;
    mm.reg.putstring(hklm, product, L"Install", L"C:\\Kestrova\\kestrova.exe");
    pf.uninstallresult = result;
    tsetupwizard wz{ctx, vw, pf, sys, mm.store};
    wz.FormCreate();
    wz.FormShow();
    wz.bnextClick();
    wz.bfinishClick();
    EXPECT_EQ(pf.uninstalls, 1);
    EXPECT_EQ(vw.terminated, result);
    if (result) {
      EXPECT_THAT(vw.infos, ElementsAre(L"Uninstallation completed"));
    } else {
      EXPECT_THAT(vw.infos, IsEmpty());
    }
  }
}

TEST_F(WizardTest, CloseAsksFirst) {
  start();
  view.answers = {false, true};
  EXPECT_FALSE(wizard.FormCloseQuery());
  EXPECT_EQ(wizard.controls.page, wizardpage::language);
  EXPECT_TRUE(wizard.FormCloseQuery());
  EXPECT_THAT(view.questions, ElementsAre(L"Do you want to terminate the setup", L"Do you want to terminate the setup"));
}

TEST_F(WizardTest, WebLabelOpensTheVendorsAddress) {
  start();
  wizard.stwebClick();
  EXPECT_THAT(platform.opened, ElementsAre(englishtext(setuptext::webaddress)));
}

}  // namespace
}  // namespace kestrova

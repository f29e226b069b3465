#include "client/unlockpanel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/support/clientworld.h"

namespace kestrova {
namespace {

using ::testing::ElementsAre;
using testing::clientworld;

TEST(Boxvalue, WholeNumbersElseZero) {
  const struct {
    const wchar_t* text;
    std::int32_t value;
  } cases[] = {{L"12", 12},       {L"0", 0},         {L" 7 ", 7},         {L"+5", 5},
               {L"-3", -3},       {L"", 0},          {L"abc", 0},         {L"1x", 0},
               {L"1 2", 0},       {L"-", 0},         {L"2147483647", 2147483647},
               {L"2147483648", 0}, {L"-2147483648", -2147483647 - 1}, {L"99999999999999999999", 0},
               {L"\x0661", 0}};
  for (const auto& c : cases) EXPECT_EQ(boxvalue(c.text), c.value) << std::string(c.text, c.text + wcslen(c.text));
}

TEST(Unlockpanel, OpeningHidesTheOtherPanelsAndClearsThePassword) {
  clientworld w;
  w.form.shown = {tpanel::pabout};
  w.controls.password = L"left over";
  w.controls.message = L"Invalid password !";
  w.controls.hour = L"2";
  w.panel.sbunlockClick();
  EXPECT_EQ(w.form.shown, std::set<tpanel>{tpanel::ppassword});
  EXPECT_EQ(w.controls.password, L"");
  EXPECT_EQ(w.controls.message, L"Enter desired time and press OK");
  EXPECT_EQ(w.controls.passwordfocus, 1);
  EXPECT_EQ(w.controls.hour, L"2");
}

TEST(Unlockpanel, ZeroTimeKeepsThePanelOpenAndDoesNothingElse) {
  for (auto [hours, minutes] : {std::pair<const wchar_t*, const wchar_t*>{L"0", L"0"}, {L"abc", L""}, {L"-1", L"30"}}) {
    clientworld w;
    w.panel.sbunlockClick();
    w.controls.password = L"Secret1";
    w.controls.hour = hours;
    w.controls.minute = minutes;
    w.controls.message = L"";
    w.panel.bpokClick();
    EXPECT_EQ(w.controls.message, L"Enter desired time and press OK");
    EXPECT_TRUE(w.form.panelvisible(tpanel::ppassword));
    EXPECT_EQ(w.controls.password, L"Secret1");
    EXPECT_TRUE(w.service.sent.empty());
    EXPECT_EQ(w.store.opens, 0);
    EXPECT_FALSE(w.busy.visible);
    EXPECT_EQ(w.settings.Limit, 30);
  }
}

TEST(Unlockpanel, AnHourAndAHalfIsStoredAndOfferedNextTime) {
  clientworld w;
  w.unlock(L"Secret1", 1, 30, true);
  EXPECT_FALSE(w.form.panelvisible(tpanel::ppassword));
  EXPECT_TRUE(w.busy.visible);
  EXPECT_EQ(w.busy.llimit, L"01:30");
  EXPECT_THAT(w.commands(), ElementsAre(L"FWSTART 0,0", L"LOG 16.12.2026 7:30:00;anna;90"));
  EXPECT_EQ(w.store.values, (std::map<std::wstring, std::int32_t>{{L"Limit", 90}, {L"FireWall", 1}}));
  EXPECT_FALSE(w.store.open);
  // The boxes are reset from the stored choice when the lock screen returns.
  w.controls.hour = L"0";
  w.controls.minute = L"0";
  w.controls.firewall = false;
  w.controller.lockcomputer();
  EXPECT_EQ(w.controls.hour, L"1");
  EXPECT_EQ(w.controls.minute, L"30");
  EXPECT_TRUE(w.controls.firewall);
}

TEST(Unlockpanel, StoresOnlyAfterThePeriodStarted) {
  clientworld w;
  std::size_t sentatopen = 0;
  w.store.onopen = [&] { sentatopen = w.service.sent.size(); };
  w.unlock(L"Secret1", 0, 45, false);
  EXPECT_EQ(sentatopen, 2u);
  EXPECT_EQ(w.store.values.at(L"FireWall"), 0);
}

TEST(Unlockpanel, WrongPasswordsAreRejected) {
  for (const wchar_t* typed : {L"secret1", L"SECRET1", L"Secret1 ", L" Secret1", L"Secret", L""}) {
    clientworld w;
    w.panel.sbunlockClick();
    w.controls.password = typed;
    w.controls.hour = L"2";
    w.controls.minute = L"15";
    w.controls.firewall = true;
    w.panel.bpokClick();
    EXPECT_EQ(w.controls.message, L"Invalid password !");
    EXPECT_EQ(w.controls.password, L"");
    EXPECT_EQ(w.controls.passwordfocus, 2);
    EXPECT_EQ(w.controls.hour, L"2");
    EXPECT_EQ(w.controls.minute, L"15");
    EXPECT_TRUE(w.controls.firewall);
    EXPECT_TRUE(w.form.panelvisible(tpanel::ppassword));
    EXPECT_TRUE(w.service.sent.empty());
    EXPECT_EQ(w.store.opens, 0);
  }
}

TEST(Unlockpanel, CancelThenReopen) {
  clientworld w;
  w.panel.sbunlockClick();
  w.controls.password = L"typo";
  w.panel.bpokClick();
  w.controls.password = L"half typed";
  w.panel.bcancelClick();
  EXPECT_FALSE(w.form.panelvisible(tpanel::ppassword));
  w.panel.sbunlockClick();
  EXPECT_TRUE(w.form.panelvisible(tpanel::ppassword));
  EXPECT_EQ(w.controls.password, L"");
  EXPECT_EQ(w.controls.message, L"Enter desired time and press OK");
}

TEST(Unlockpanel, AFailedWriteIsIgnoredAndTheOtherStillWritten) {
  for (const wchar_t* failing : {L"Limit", L"FireWall"}) {
    clientworld w;
    w.store.failingwrites = {failing};
    w.unlock(L"Secret1", 0, 20, true);
    EXPECT_TRUE(w.busy.visible);
    EXPECT_EQ(w.store.values.size(), 1u);
    EXPECT_EQ(w.store.values.count(failing), 0u);
    EXPECT_TRUE(w.errorlog.messages.empty());
    EXPECT_FALSE(w.store.open);
  }
}

TEST(Unlockpanel, AKeyThatCannotBeOpenedGoesToTheErrorLog) {
  clientworld w;
  w.store.openfails = true;
  w.unlock(L"Secret1", 0, 20, false);
  EXPECT_TRUE(w.busy.visible);
  EXPECT_EQ(w.service.sent.size(), 2u);
  EXPECT_TRUE(w.store.values.empty());
  EXPECT_THAT(w.errorlog.messages, ElementsAre(L"Failed to open the user key"));
}

TEST(Unlockpanel, ATimeBeyond32BitsIsNotAccepted) {
  clientworld w;
  w.panel.sbunlockClick();
  w.controls.password = L"Secret1";
  w.controls.hour = L"35791395";
  w.controls.minute = L"0";
  w.panel.bpokClick();
  EXPECT_EQ(w.controls.message, L"Enter desired time and press OK");
  EXPECT_TRUE(w.service.sent.empty());
}

}  // namespace
}  // namespace kestrova

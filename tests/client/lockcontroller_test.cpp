#include "client/lockcontroller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "client/support/clientworld.h"

namespace kestrova {
namespace {

using ::testing::ElementsAre;
using testing::clientworld;

constexpr std::int64_t second = 1000;
constexpr std::int64_t minute = 60 * second;

TEST(Minutestext, WholeMinutesAsHoursAndMinutes) {
  const struct {
    std::int64_t minutes;
    const wchar_t* text;
  } cases[] = {{0, L"00:00"},  {5, L"00:05"},   {59, L"00:59"},  {60, L"01:00"},   {75, L"01:15"},
               {600, L"10:00"}, {5999, L"99:59"}, {6000, L"100:00"}, {2147483646, L"35791394:06"}};
  for (const auto& c : cases) EXPECT_EQ(minutestext(c.minutes, L":"), c.text) << c.minutes;
  EXPECT_EQ(minutestext(75, L"."), L"01.15");
}

TEST(Minutesbetween, WholeMinutesOfTheAbsoluteDifference) {
  EXPECT_EQ(minutesbetween(0, 29 * minute + 59900), 29);
  EXPECT_EQ(minutesbetween(0, 30 * minute), 30);
  // A clock set back before the start counts the distance, never below 0.
  EXPECT_EQ(minutesbetween(10 * minute, 0), 10);
  EXPECT_EQ(minutesbetween(10 * minute, 10 * minute - 59 * second), 0);
}

TEST(Nolimit, ZeroOrLessOrTheLargestValue) {
  for (std::int32_t limit : {0, -1, -2147483647 - 1, 2147483647}) EXPECT_TRUE(isnolimit(limit)) << limit;
  for (std::int32_t limit : {1, 30, 2147483646}) EXPECT_FALSE(isnolimit(limit)) << limit;
}

TEST(Startperiod, SwitchesAndRepaintsTheWindowsBeforeAnySend) {
  clientworld w;
  w.settings.Limit = 30;
  w.controller.startperiod(90, false);
  EXPECT_THAT(w.journal, ElementsAre("busy.Show", "ppassword.Hide", "lockscreen.Hide", "busy.ltime", "busy.llimit",
                                     "app.ProcessMessages", "send FWSTOP", "send LOG"));
  EXPECT_EQ(w.busy.ltime, L"00:00");
  EXPECT_EQ(w.busy.llimit, L"01:30");
  EXPECT_EQ(w.settings.Limit, 90);
  EXPECT_THAT(w.commands(), ElementsAre(L"FWSTOP ", L"LOG 16.12.2026 7:30:00;anna;90"));
}

TEST(Startperiod, FirewallSendsTheProxyPortsHttpThenHttps) {
  const struct {
    std::uint16_t http, https;
    const wchar_t* parameter;
  } cases[] = {{0, 0, L"0,0"}, {8080, 0, L"8080,0"}, {3128, 8443, L"3128,8443"}, {65535, 1, L"65535,1"}};
  for (const auto& c : cases) {
    clientworld w;
    if (c.http) w.service.proxies[L"http"] = c.http;
    if (c.https) w.service.proxies[L"https"] = c.https;
    w.controller.startperiod(30, true);
    EXPECT_THAT(w.commands(), ElementsAre(std::wstring(L"FWSTART ") + c.parameter, L"LOG 16.12.2026 7:30:00;anna;30"));
    const auto http = std::find(w.journal.begin(), w.journal.end(), "proxyport http");
    ASSERT_NE(http, w.journal.end());
    EXPECT_EQ(*(http + 1), "proxyport https");
    EXPECT_EQ(*(http + 2), "send FWSTART");
    EXPECT_TRUE(w.settings.FireWall);
  }
}

TEST(Startperiod, UsageRecordTakesAFreshClockReadingAndAnEmptyUserName) {
  clientworld w;
  w.user.name = L"";
  w.application.duringprocessmessages = [&] { w.clock.ctext = L"16.12.2026 7:30:01"; };
  w.controller.startperiod(45, false);
  EXPECT_EQ(w.commands().back(), L"LOG 16.12.2026 7:30:01;;45");
}

TEST(Lockcomputer, StepsInOrderAndTheFwstopResult) {
  for (bool delivers : {true, false}) {
    clientworld w;
    w.service.delivers = delivers;
    w.controller.startperiod(30, false);
    w.reminder.visible = true;
    w.journal.clear();
    EXPECT_EQ(w.controller.lockcomputer(), delivers);
    EXPECT_THAT(w.journal, ElementsAre("lockscreen.Show", "app.BringToFront", "lockscreen.BringToFront",
                                       "lockscreen.SetFocus", "reminder.Hide", "busy.Hide", "app.ProcessMessages",
                                       "send FWSTOP"));
    EXPECT_EQ(w.commands().back(), L"FWSTOP ");
  }
}

TEST(Timer, DoesNothingWhileLocked) {
  clientworld w;
  w.settings.Limit = 1;
  w.run(10 * minute);
  EXPECT_TRUE(w.journal.empty());
  EXPECT_TRUE(w.service.sent.empty());
}

// Ticks start 1.7 s after the unlock, as a 5-second timer does at some phase.
struct periodrecord {
  std::int64_t reminderat = -1;  // elapsed ms at the tick that showed it
  std::int64_t lockedat = -1;
  int remindershows = 0;
  int lockscreenshows = 0;
  std::vector<std::wstring> commands;
  testing::tjournal journal;
};

periodrecord runperiod(std::int32_t limit, std::int32_t remaindertime, const std::wstring& message, bool delivers,
                       std::int64_t length) {
  clientworld w;
  w.service.delivers = delivers;
  w.settings.RemainderTime = remaindertime;
  w.settings.RemainderMsg = message;
  w.unlock(L"Secret1", limit / 60, limit % 60, false);
  periodrecord r;
  const std::int64_t start = w.clock.now;
  w.clock.advance(1700 - 5000);
  for (std::int64_t elapsed = 1700; elapsed <= length; elapsed += 5000) {
    w.clock.advance(5000);
    const int before = w.reminder.shows;
    const bool wasrunning = w.busy.visible;
    w.controller.timer2Timer();
    if (w.reminder.shows > before && r.reminderat < 0) r.reminderat = w.clock.now - start;
    if (wasrunning && !w.busy.visible) r.lockedat = w.clock.now - start;
    // The parent clicks OK on the reminder some time later.
    if (w.reminder.visible && w.clock.now - start - r.reminderat > minute) w.reminder.visible = false;
  }
  r.remindershows = w.reminder.shows;
  r.lockscreenshows = static_cast<int>(std::count(w.journal.begin(), w.journal.end(), "lockscreen.Show"));
  r.commands = w.commands();
  r.journal = w.journal;
  return r;
}

TEST(Period, RemindsOnceAfter25WholeMinutesAndLocksAfter30) {
  const periodrecord r = runperiod(30, 5, L"Five minutes left", true, 40 * minute);
  EXPECT_EQ(r.reminderat, 25 * minute + 1700);
  EXPECT_EQ(r.remindershows, 1);
  EXPECT_EQ(r.lockedat, 30 * minute + 1700);
  EXPECT_EQ(r.lockscreenshows, 1);
  EXPECT_THAT(r.commands, ElementsAre(L"FWSTOP ", L"LOG 16.12.2026 7:30:00;anna;30", L"FWSTOP "));
}

TEST(Period, TheTimeLabelFollowsWholeMinutes) {
  clientworld w;
  w.unlock(L"Secret1", 1, 0, false);
  w.run(59 * second + 1);
  EXPECT_EQ(w.busy.ltime, L"00:00");
  w.run(5 * second);
  EXPECT_EQ(w.busy.ltime, L"00:01");
  EXPECT_EQ(w.busy.repaints, 12);
  EXPECT_EQ(w.busy.llimit, L"01:00");
}

TEST(Period, ReminderTimeAtOrAboveTheLimitRemindsAtTheFirstTick) {
  for (std::int32_t remaindertime : {30, 31, 1000}) {
    const periodrecord r = runperiod(30, remaindertime, L"Soon", true, 35 * minute);
    EXPECT_EQ(r.reminderat, 1700) << remaindertime;
    EXPECT_EQ(r.remindershows, 1) << remaindertime;
    EXPECT_EQ(r.lockedat, 30 * minute + 1700) << remaindertime;
  }
}

TEST(Period, NoReminderWithoutBothMessageAndTime) {
  const struct {
    std::int32_t remaindertime;
    const wchar_t* message;
  } cases[] = {{5, L""}, {0, L"Soon"}, {-5, L"Soon"}};
  for (const auto& c : cases) {
    const periodrecord r = runperiod(30, c.remaindertime, c.message, true, 31 * minute);
    EXPECT_EQ(r.remindershows, 0) << c.remaindertime;
    EXPECT_EQ(r.lockedat, 30 * minute + 1700) << c.remaindertime;
  }
}

TEST(Period, NoLimitValuesNeitherRemindNorLock) {
  for (std::int32_t limit : {0, -30, 2147483647}) {
    clientworld w;
    w.settings.RemainderTime = 5;
    w.settings.RemainderMsg = L"Soon";
    w.controller.startperiod(limit, false);
    EXPECT_EQ(w.busy.llimit, L"-") << limit;
    w.run(3 * 60 * minute);
    EXPECT_EQ(w.busy.ltime, L"03:00") << limit;
    EXPECT_TRUE(w.busy.visible) << limit;
    EXPECT_EQ(w.reminder.shows, 0) << limit;
    EXPECT_EQ(w.service.sent.size(), 2u) << limit;
    EXPECT_EQ(w.commands().back(), L"LOG 16.12.2026 7:30:00;anna;" + std::to_wstring(limit));
  }
}

TEST(Period, ANewPeriodArmsTheReminderAgain) {
  clientworld w;
  w.settings.RemainderTime = 30;
  w.settings.RemainderMsg = L"Soon";
  w.controller.startperiod(30, false);
  w.run(5 * second);
  EXPECT_TRUE(w.controller.remindershown());
  w.controller.lockcomputer();
  EXPECT_FALSE(w.reminder.visible);
  w.controller.startperiod(30, false);
  EXPECT_FALSE(w.controller.remindershown());
  w.run(5 * second);
  EXPECT_EQ(w.reminder.shows, 2);
}

TEST(Period, TheClockSetBackCountsTheDistanceFromTheStart) {
  clientworld w;
  w.controller.startperiod(30, false);
  const std::int64_t start = w.clock.now;
  w.run(10 * minute);
  EXPECT_EQ(w.busy.ltime, L"00:10");
  w.clock.now = start - 20 * minute;
  w.controller.timer2Timer();
  EXPECT_EQ(w.busy.ltime, L"00:20");
  EXPECT_TRUE(w.busy.visible);
  w.clock.now = start - 40 * minute;
  w.controller.timer2Timer();
  EXPECT_EQ(w.busy.ltime, L"00:40");
  EXPECT_FALSE(w.busy.visible);
}

TEST(Period, ATickInsideTheConfirmationLocksOnceAndEndsItWithCancel) {
  clientworld w;
  w.controller.startperiod(30, false);
  w.run(29 * minute);
  w.confirm.answer = mrYes;  // would lock a second time if the run were not ended
  w.confirm.during = [&] { w.run(2 * minute); };
  w.journal.clear();
  w.busyrules.sblogoutClick();
  EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "lockscreen.Show"), 1);
  EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "confirm.endmodal 2"), 1);
  EXPECT_FALSE(w.busy.visible);
  EXPECT_TRUE(w.lockscreen.visible);
  EXPECT_EQ(std::count(w.service.sent.begin(), w.service.sent.end(), std::make_pair(std::wstring(L"FWSTOP"), std::wstring())), 2);
}

TEST(Period, TicksInsideProcessMessages) {
  clientworld w;
  w.settings.RemainderTime = 30;
  w.settings.RemainderMsg = L"Soon";
  // A tick during startperiod's repaint finds the period set up.
  w.application.duringprocessmessages = [&] { w.controller.timer2Timer(); };
  w.controller.startperiod(30, false);
  EXPECT_EQ(w.reminder.shows, 1);
  EXPECT_EQ(w.busy.ltime, L"00:00");
  // One during lockcomputer's finds the busy window hidden.
  w.clock.advance(31 * minute);
  w.controller.lockcomputer();
  EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "lockscreen.Show"), 1);
  EXPECT_EQ(w.busy.ltime, L"00:00");
}

TEST(Period, AStoppedServiceLooksTheSameOnScreen) {
  const periodrecord running = runperiod(30, 5, L"Soon", true, 35 * minute);
  const periodrecord stopped = runperiod(30, 5, L"Soon", false, 35 * minute);
  EXPECT_EQ(stopped.journal, running.journal);
  EXPECT_EQ(stopped.reminderat, running.reminderat);
  EXPECT_EQ(stopped.lockedat, running.lockedat);
  EXPECT_EQ(stopped.commands, running.commands);
}

TEST(Clientend, SendsFwstop) {
  clientworld w;
  w.screen.FormDestroy();
  EXPECT_THAT(w.commands(), ElementsAre(L"FWSTOP "));
}

TEST(Sendingswitch, OffReportsSuccessWithoutSending) {
  clientworld w;
  w.service.delivers = false;
  tswitchedservice off(w.service, false);
  EXPECT_TRUE(off.sendcommand(L"FWSTOP", L""));
  EXPECT_TRUE(w.service.sent.empty());
  tswitchedservice on(w.service, true);
  EXPECT_FALSE(on.sendcommand(L"FWSTOP", L""));
  EXPECT_EQ(w.service.sent.size(), 1u);
}

}  // namespace
}  // namespace kestrova

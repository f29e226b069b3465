#include "client/f_busy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/f_reminder.h"
#include "client/support/clientworld.h"

namespace kestrova {
namespace {

using testing::clientworld;

TEST(Busyposition, BottomRightOfTheVirtualScreen) {
  const struct {
    const char* name;
    trect desktop;
    tsize window;
    tpoint position;
  } cases[] = {{"one 1024x768 screen", {0, 0, 1024, 768}, {118, 76}, {898, 660}},
               {"two side by side", {0, 0, 2048, 768}, {118, 76}, {1922, 660}},
               {"second monitor left of the primary", {-1280, 0, 2304, 1024}, {118, 76}, {898, 916}},
               {"second monitor above", {0, -1080, 1920, 1848}, {150, 96}, {1762, 640}}};
  for (const auto& c : cases) EXPECT_EQ(busyposition(c.desktop, c.window), c.position) << c.name;
}

TEST(Busyrules, FormShowPlacesTheOuterFrame) {
  clientworld w;
  w.metrics.virtualdesktop = {0, 0, 2048, 768};
  w.busyrules.FormShow();
  EXPECT_EQ(w.frame.position, (tpoint{1922, 660}));
  EXPECT_EQ(w.busyrules.FormClose(), tcloseaction::caNone);
}

TEST(Busyrules, OnlyYesLocks) {
  const struct {
    int answer;
    bool locks;
  } cases[] = {{mrYes, true}, {mrNo, false}, {mrCancel, false}};
  for (const auto& c : cases) {
    clientworld w;
    w.controller.startperiod(60, false);
    w.confirm.answer = c.answer;
    w.busyrules.sblogoutClick();
    EXPECT_EQ(w.confirm.runs, 1);
    EXPECT_EQ(w.busy.visible, !c.locks) << c.answer;
    EXPECT_EQ(w.lockscreen.visible, c.locks) << c.answer;
    EXPECT_EQ(w.service.sent.size(), c.locks ? 3u : 2u) << c.answer;
  }
}

TEST(Busyrules, NoSecondQuestionWhileOneIsOpen) {
  clientworld w;
  w.controller.startperiod(60, false);
  w.confirm.answer = mrYes;
  w.confirm.during = [&] { w.busyrules.sblogoutClick(); };
  w.busyrules.sblogoutClick();
  EXPECT_EQ(w.confirm.runs, 1);
  EXPECT_EQ(w.service.sent.size(), 3u);
}

TEST(Reminderrules, BeepsOnShowAndHidesOnCloseAndOk) {
  clientworld w;
  treminderrules& rules = w.reminderrules;
  w.reminder.visible = true;
  rules.FormShow();
  EXPECT_EQ(w.beeper.beeps, 1);
  EXPECT_EQ(rules.FormClose(), tcloseaction::caHide);
  rules.bokClick();
  EXPECT_FALSE(w.reminder.visible);
}

}  // namespace
}  // namespace kestrova

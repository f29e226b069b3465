#include "client/f_kestrova.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/support/clientworld.h"
#include "foundation/quitrequest.h"

namespace kestrova {
namespace {

using ::testing::ElementsAre;
using testing::clientworld;

TEST(Formshow, CoversThePrimaryScreenAndCentresThePanels) {
  const struct {
    tsize screen;
    tpoint password, about;
  } cases[] = {{{1024, 768}, {363, 271}, {355, 251}},
               {{1023, 767}, {363, 271}, {355, 251}},
               {{1920, 1080}, {811, 427}, {803, 407}}};
  for (const auto& c : cases) {
    clientworld w;
    w.metrics.primary = c.screen;
    w.metrics.virtualdesktop = {-1920, 0, 1920 + c.screen.width, 1200};
    w.settings.Limit = 95;
    w.settings.FireWall = true;
    w.screen.FormShow();
    EXPECT_EQ(w.form.bounds, (trect{0, 0, c.screen.width, c.screen.height}));
    EXPECT_EQ(w.form.positions[tpanel::ppassword], c.password);
    EXPECT_EQ(w.form.positions[tpanel::pabout], c.about);
    EXPECT_TRUE(w.form.appwindowhidden);
    EXPECT_EQ(w.controls.hour, L"1");
    EXPECT_EQ(w.controls.minute, L"35");
    EXPECT_TRUE(w.controls.firewall);
    EXPECT_EQ(w.form.firstshowposts, 1);
  }
}

TEST(Firstshow, ReadsTheSettingsFileOnce) {
  clientworld w;
  w.settingsfile.present = true;
  w.settingsfile.content.RemainderTime = 5;
  w.settingsfile.content.RemainderMsg = L"Five minutes left";
  w.screen.FormShow();
  w.screen.firstshowmessage();
  w.screen.FormShow();
  w.screen.firstshowmessage();
  EXPECT_EQ(w.settingsfile.reads, 1);
  EXPECT_FALSE(w.screen.firstshow());
  EXPECT_EQ(w.settings.RemainderTime, 5);
  EXPECT_EQ(w.settings.RemainderMsg, L"Five minutes left");
}

TEST(Loadsettings, ChoosesTheBackground) {
  const tpicturedisplay builtin{true, true, false};
  const struct {
    const char* name;
    const wchar_t* background;
    const wchar_t* wallpaper;
    const wchar_t* style;
    const wchar_t* shown;
    tpicturedisplay display;
    bool tiled;
  } cases[] = {
      {"nothing set", L"", L"", L"", L"built-in", builtin, false},
      {"background wins", L"C:\\bg.jpg", L"C:\\wall.bmp", L"2", L"C:\\bg.jpg", {true, false, true}, false},
      {"missing background, wallpaper unused", L"C:\\gone.jpg", L"C:\\wall.bmp", L"2", L"built-in", builtin, false},
      {"wallpaper tiled", L"", L"C:\\wall.bmp", L"1", L"C:\\wall.bmp", {false, false, false}, true},
      {"wallpaper stretched", L"", L"C:\\wall.bmp", L"2", L"C:\\wall.bmp", {true, true, false}, false},
      {"wallpaper centred", L"", L"C:\\wall.bmp", L"0", L"C:\\wall.bmp", {true, false, true}, false},
      {"wallpaper without style", L"", L"C:\\wall.bmp", L"", L"C:\\wall.bmp", {true, false, true}, false},
      {"style with blank", L"", L"C:\\wall.bmp", L"1 ", L"C:\\wall.bmp", {true, false, true}, false},
      {"missing wallpaper", L"", L"C:\\gone.bmp", L"1", L"built-in", builtin, false},
  };
  for (const auto& c : cases) {
    clientworld w;
    w.picture.current = builtin;
    w.picture.files = {{L"C:\\bg.jpg", {640, 480}}, {L"C:\\wall.bmp", {100, 100}}};
    w.settingsfile.present = true;
    w.settingsfile.content.Background = c.background;
    w.settings.Wallpaper = c.wallpaper;
    w.settings.WallpaperStyle = c.style;
    w.screen.loadsettings();
    EXPECT_EQ(w.picture.shown, c.shown) << c.name;
    EXPECT_EQ(w.picture.current, c.display) << c.name;
    EXPECT_EQ(w.picture.showntiled, c.tiled) << c.name;
    EXPECT_TRUE(w.picture.visible) << c.name;
    EXPECT_TRUE(w.errorlog.messages.empty()) << c.name;
    EXPECT_TRUE(w.form.sbshutdownmenuvisible) << c.name;
    EXPECT_EQ(w.form.sbaboutx, 55) << c.name;
  }
}

TEST(Loadsettings, ShutdownDisabledMovesTheAboutButton) {
  clientworld w;
  w.settingsfile.present = true;
  w.settingsfile.content.Shutdown = false;
  w.screen.loadsettings();
  EXPECT_FALSE(w.form.sbshutdownmenuvisible);
  EXPECT_EQ(w.form.sbaboutx, 16);
}

TEST(Loadsettings, AnUnreadableFileKeepsTheDefaults) {
  clientworld w;
  w.settingsfile.throws = true;
  w.screen.loadsettings();
  EXPECT_TRUE(w.form.sbshutdownmenuvisible);
  EXPECT_EQ(w.settings.RemainderTime, 0);
  EXPECT_TRUE(w.errorlog.messages.empty());
}

TEST(Tilingplan, CoversTheBitmapColumnByColumn) {
  const ttilingplan plan = tilingplan({1024, 768}, {100, 100});
  EXPECT_EQ(plan.columns, 11);
  EXPECT_EQ(plan.rows, 8);
  const std::vector<tpoint> places = plan.places();
  ASSERT_EQ(places.size(), 11u * 8u - 1u);
  EXPECT_EQ(places.front(), (tpoint{0, 100}));
  EXPECT_EQ(places[6], (tpoint{0, 700}));
  EXPECT_EQ(places[7], (tpoint{100, 0}));
  EXPECT_EQ(places.back(), (tpoint{1000, 700}));

  EXPECT_THAT(tilingplan({3, 2}, {1, 1}).places(),
              ElementsAre(tpoint{0, 1}, tpoint{1, 0}, tpoint{1, 1}, tpoint{2, 0}, tpoint{2, 1}));
  const ttilingplan exact = tilingplan({1000, 700}, {100, 100});
  EXPECT_EQ(exact.columns, 10);
  EXPECT_EQ(exact.rows, 7);
  const ttilingplan larger = tilingplan({1024, 768}, {2000, 1000});
  EXPECT_EQ(larger.columns, 1);
  EXPECT_EQ(larger.rows, 1);
  EXPECT_TRUE(larger.places().empty());
}

TEST(Tilingplan, APictureWithoutWidthOrHeightIsRefused) {
  for (tsize tile : {tsize{0, 100}, tsize{100, 0}, tsize{0, 0}, tsize{-1, 5}})
    EXPECT_THROW(tilingplan({1024, 768}, tile), std::invalid_argument);
}

TEST(Showbackground, ABadPictureLeavesThePreviousOneAndIsLogged) {
  const struct {
    const char* name;
    const wchar_t* file;
    bool tile, stretch;
  } cases[] = {{"empty tiled", L"C:\\empty.bmp", true, false},
               {"flat tiled", L"C:\\flat.bmp", true, false},
               {"empty centred", L"C:\\empty.bmp", false, false},
               {"empty stretched", L"C:\\flat.bmp", false, true},
               {"broken", L"C:\\broken.tif", false, false},
               {"broken tiled", L"C:\\broken.tif", true, false}};
  for (const auto& c : cases) {
    clientworld w;
    const tpicturedisplay before{true, true, false};
    w.picture.current = before;
    w.picture.files = {{L"C:\\empty.bmp", {0, 0}}, {L"C:\\flat.bmp", {640, 0}}};
    w.picture.broken = {L"C:\\broken.tif"};
    w.screen.showbackground(c.file, c.tile, c.stretch);
    EXPECT_EQ(w.picture.shown, L"built-in") << c.name;
    EXPECT_EQ(w.picture.current, before) << c.name;
    EXPECT_TRUE(w.picture.visible) << c.name;
    EXPECT_EQ(w.errorlog.messages.size(), 1u) << c.name;
  }
}

TEST(Showbackground, TilesOverTheWholeWindow) {
  clientworld w;
  w.picture.files = {{L"C:\\wall.bmp", {100, 100}}};
  w.screen.showbackground(L"C:\\wall.bmp", true, false);
  EXPECT_EQ(w.picture.shown, L"C:\\wall.bmp");
  EXPECT_EQ(w.picture.lastplan.columns, 11);
  EXPECT_EQ(w.picture.lastplan.rows, 8);
  EXPECT_EQ(w.picture.lastplan.tile, (tsize{100, 100}));
}

TEST(Keepinfront, LockedTakesTheForegroundUnlessTheScreenSaverHasIt) {
  for (bool deactivate : {false, true}) {
    const auto tick = [&](clientworld& w) {
      if (deactivate)
        w.screen.appeventsDeactivate();
      else
        w.screen.timer1Timer();
    };
    clientworld w;
    tick(w);
    EXPECT_THAT(w.journal, ElementsAre("force lockscreen", "lockscreen.BringToFront", "app.BringToFront",
                                       "lockscreen.SetFocus"));
    w.journal.clear();
    w.lockscreen.canfocus = false;
    tick(w);
    EXPECT_THAT(w.journal, ElementsAre("force lockscreen", "lockscreen.BringToFront", "app.BringToFront"));
    w.journal.clear();
    w.foreground.classname = L"WindowsScreenSaverClass";
    tick(w);
    EXPECT_TRUE(w.journal.empty());
    w.foreground.classname = L"windowsscreensaverclass";
    tick(w);
    EXPECT_FALSE(w.journal.empty());
  }
}

TEST(Keepinfront, UnlockedRaisesTheBusyWindowWhenNothingElseIsOpen) {
  const struct {
    bool busy, confirm, reminder, raised;
  } cases[] = {{true, false, false, true},
               {true, true, false, false},
               {true, false, true, false},
               {false, false, false, false}};
  for (const auto& c : cases) {
    clientworld w;
    w.lockscreen.visible = false;
    w.busy.visible = c.busy;
    w.confirm.visible = c.confirm;
    w.reminder.visible = c.reminder;
    w.screen.timer1Timer();
    EXPECT_EQ(w.journal == testing::tjournal{"busy.BringToFront"}, c.raised);
    EXPECT_EQ(w.journal.empty(), !c.raised);
  }
}

TEST(Formkeydown, EnterEscapeAndF1) {
  clientworld w;
  // Enter with the about panel open opens the unlock panel.
  w.screen.sbaboutClick();
  EXPECT_FALSE(w.screen.FormKeyDown(vkreturn));
  EXPECT_EQ(w.form.shown, std::set<tpanel>{tpanel::ppassword});
  EXPECT_EQ(w.controls.message, L"Enter desired time and press OK");
  // Enter with the unlock panel open is OK.
  w.controls.password = L"wrong";
  EXPECT_FALSE(w.screen.FormKeyDown(vkreturn));
  EXPECT_EQ(w.controls.message, L"Invalid password !");
  // Escape hides it.
  EXPECT_FALSE(w.screen.FormKeyDown(vkescape));
  EXPECT_TRUE(w.form.shown.empty());
  // F1 shows the about panel.
  EXPECT_FALSE(w.screen.FormKeyDown(vkf1));
  EXPECT_EQ(w.form.shown, std::set<tpanel>{tpanel::pabout});
  EXPECT_EQ(w.form.baokfocus, 2);
  // Any other key goes on to the control and changes nothing.
  for (int key : {0x41, 0x09, 0x20, 0x71}) EXPECT_TRUE(w.screen.FormKeyDown(key));
  EXPECT_EQ(w.form.shown, std::set<tpanel>{tpanel::pabout});
  // Enter with the right password unlocks.
  w.screen.FormKeyDown(vkreturn);
  w.controls.password = L"Secret1";
  w.screen.FormKeyDown(vkreturn);
  EXPECT_TRUE(w.busy.visible);
}

TEST(Clicks, AtMostOnePanelIsShown) {
  clientworld w;
  const std::vector<std::function<void()>> steps = {
      [&] { w.screen.sbshutdownmenuClick(); }, [&] { w.screen.sbaboutClick(); },
      [&] { w.panel.sbunlockClick(); },        [&] { w.screen.sbshutdownmenuClick(); },
      [&] { w.screen.FormKeyDown(vkf1); },     [&] { w.screen.FormKeyDown(vkreturn); },
      [&] { w.screen.sbaboutClick(); },        [&] { w.screen.imageClick(); }};
  for (const auto& step : steps) {
    step();
    EXPECT_LE(w.form.shown.size(), 1u);
  }
  EXPECT_TRUE(w.form.shown.empty());
}

TEST(Clicks, ShutdownMenuTogglesAndTheRestDoWhatTheySay) {
  clientworld w;
  w.panel.sbunlockClick();
  w.screen.sbshutdownmenuClick();
  EXPECT_EQ(w.form.shown, std::set<tpanel>{tpanel::pshutdownmenu});
  w.screen.sbshutdownmenuClick();
  EXPECT_TRUE(w.form.shown.empty());
  w.screen.sbaboutClick();
  w.screen.baokClick();
  EXPECT_TRUE(w.form.shown.empty());
  w.screen.sbshutdownClick();
  w.screen.sbrebootClick();
  w.screen.sblogoffClick();
  EXPECT_THAT(w.power.actions, ElementsAre("poweroff", "reboot", "logoff"));
  EXPECT_EQ(w.application.terminated, 0);
  w.screen.sbxClick();
  EXPECT_EQ(w.application.terminated, 1);
  EXPECT_EQ(w.screen.FormClose(), tcloseaction::caNone);
}

TEST(Clicks, TrayRaisesTheBusyWindowOnlyDuringAPeriodWithoutAQuestion) {
  clientworld w;
  w.screen.trayClick();
  EXPECT_TRUE(w.journal.empty());
  w.busy.visible = true;
  w.lockscreen.visible = false;
  w.confirm.visible = true;
  w.screen.trayClick();
  EXPECT_TRUE(w.journal.empty());
  w.confirm.visible = false;
  w.screen.trayClick();
  EXPECT_THAT(w.journal, ElementsAre("busy.BringToFront", "busy.SetFocus"));
}

TEST(Quitrequest, OnlyAMatchingCheckValueEndsTheClient) {
  clientworld w;
  w.screen.quitrequest(12345, quitcheck(12345) ^ 1);
  w.screen.quitrequest(12346, quitcheck(12345));
  w.screen.quitrequest(0x100000000ull + 12345, quitcheck(12345));
  EXPECT_EQ(w.application.terminated, 0);
  w.screen.quitrequest(12345, quitcheck(12345));
  EXPECT_EQ(w.application.terminated, 1);
}

}  // namespace
}  // namespace kestrova

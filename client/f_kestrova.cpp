#include "client/f_kestrova.h"

#include <stdexcept>

#include "foundation/quitrequest.h"

namespace kestrova {

tpoint centredposition(const tsize& window, const tsize& panel) {
  return {(window.width - panel.width) / 2, (window.height - panel.height) / 2};
}

ttilingplan tilingplan(const tsize& bitmap, const tsize& tile) {
  if (tile.width <= 0 || tile.height <= 0) throw std::invalid_argument("The background picture is empty");
  const auto count = [](int length, int step) {
    return length <= 0 ? 0 : static_cast<int>((std::int64_t{length} + step - 1) / step);
  };
  return {tile, count(bitmap.width, tile.width), count(bitmap.height, tile.height)};
}

void tlockscreen::FormShow() {
  const tsize screen = fports.metrics.primaryscreen();
  fports.form.setbounds({0, 0, screen.width, screen.height});
  const tsize window = fports.form.clientsize();
  fports.form.setpanelposition(tpanel::ppassword,
                               centredposition(window, fports.form.panelsize(tpanel::ppassword)));
  fports.form.setpanelposition(tpanel::pabout, centredposition(window, fports.form.panelsize(tpanel::pabout)));
  fports.form.hideapplicationwindow();
  fports.controls.setsehour(fsettings.Limit / 60);
  fports.controls.setseminute(fsettings.Limit % 60);
  fports.controls.setcbfirewall(fsettings.FireWall);
  fports.form.postfirstshow();
}

void tlockscreen::firstshowmessage() {
  if (!ffirstshow) return;
  // Cleared first: loadsettings runs once even if it fails.
  ffirstshow = false;
  loadsettings();
}

void tlockscreen::loadsettings() {
  try {
    fports.settingsfile.readsettingsfile(fsettings);
  } catch (...) {
    // An unreadable settings file is no error: the defaults apply.
  }
  if (!fsettings.Background.empty())
    showbackground(fsettings.Background, false, false);
  else
    showbackground(fsettings.Wallpaper, fsettings.WallpaperStyle == L"1", fsettings.WallpaperStyle == L"2");
  fports.form.setsbshutdownmenuvisible(fsettings.Shutdown);
  if (!fsettings.Shutdown) fports.form.setsbaboutleft(fports.form.sbshutdownmenuleft());
}

void tlockscreen::showbackground(const std::wstring& filename, bool tile, bool stretch) {
  if (filename.empty() || !fports.picture.fileexists(filename)) return;
  const tpicturedisplay before = fports.picture.display();
  fports.picture.setvisible(false);
  try {
    if (tile) {
      fports.picture.setdisplay({false, false, false});
      const tsize size = fports.picture.loadpicture(filename);
      fports.picture.showtiled(tilingplan(fports.picture.controlsize(), size));
    } else {
      fports.picture.setdisplay({true, stretch, !stretch});
      const tsize size = fports.picture.loadpicture(filename);
      // An empty picture would replace the one shown by nothing at all.
      if (size.width <= 0 || size.height <= 0) throw std::invalid_argument("The background picture is empty");
      fports.picture.showloaded();
    }
  } catch (...) {
    fports.picture.setdisplay(before);
    logcurrentexception(fports.errorlog);
  }
  fports.picture.setvisible(true);
}

void tlockscreen::hidepanels() { kestrova::hidepanels(fports.form); }

void tlockscreen::keepinfront() {
  if (fports.window.Visible()) {
    if (fports.foreground.foregroundclassname() == screensaverclass) return;
    fports.foreground.forcelockscreen();
    fports.window.BringToFront();
    fports.application.BringToFront();
    if (fports.window.CanFocus()) fports.window.SetFocus();
    return;
  }
  if (fports.busy.Visible() && !fports.confirm.Visible() && !fports.reminder.Visible()) fports.busy.BringToFront();
}

void tlockscreen::timer1Timer() { keepinfront(); }

void tlockscreen::appeventsDeactivate() { keepinfront(); }

bool tlockscreen::FormKeyDown(int key) {
  switch (key) {
    case vkreturn:
      if (fports.form.panelvisible(tpanel::ppassword))
        fpanel.bpokClick();
      else
        fpanel.sbunlockClick();
      return false;
    case vkescape:
      hidepanels();
      return false;
    case vkf1:
      sbaboutClick();
      return false;
    default:
      return true;
  }
}

void tlockscreen::imageClick() { hidepanels(); }

void tlockscreen::sbshutdownmenuClick() {
  if (fports.form.panelvisible(tpanel::pshutdownmenu)) {
    fports.form.hidepanel(tpanel::pshutdownmenu);
    return;
  }
  hidepanels();
  fports.form.showpanel(tpanel::pshutdownmenu);
}

void tlockscreen::sbshutdownClick() { fports.power.poweroff(); }

void tlockscreen::sbrebootClick() { fports.power.reboot(); }

void tlockscreen::sblogoffClick() { fports.power.logoff(); }

void tlockscreen::sbaboutClick() {
  hidepanels();
  fports.form.showpanel(tpanel::pabout);
  fports.form.focusbaok();
}

void tlockscreen::baokClick() { fports.form.hidepanel(tpanel::pabout); }

void tlockscreen::sbxClick() { fports.application.Terminate(); }

void tlockscreen::trayClick() {
  if (fports.busy.Visible() && !fports.confirm.Visible()) {
    fports.busy.BringToFront();
    fports.busy.SetFocus();
  }
}

void tlockscreen::quitrequest(std::uint64_t wparam, std::uint64_t lparam) {
  if (isquitrequest(wparam, lparam)) fports.application.Terminate();
}

void tlockscreen::FormDestroy() { fcontroller.FormDestroy(); }

}  // namespace kestrova

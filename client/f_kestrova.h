#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "client/formports.h"
#include "client/lockcontroller.h"
#include "client/lockports.h"
#include "client/unlockpanel.h"

namespace kestrova {

// Posted by FormShow to the window itself; its handler reads the settings
// file once, after the first showing.
inline constexpr unsigned firstshowmessage = 0x0501;
inline constexpr const wchar_t* screensaverclass = L"WindowsScreenSaverClass";

// Virtual-key codes FormKeyDown acts on.
inline constexpr int vkreturn = 0x0D;
inline constexpr int vkescape = 0x1B;
inline constexpr int vkf1 = 0x70;

// The top-left corner that centres a panel in the window (integer division).
tpoint centredposition(const tsize& window, const tsize& panel);

// Whether and how the background is tiled lives in formports.h
// (ttilingplan); tilingplan makes it for a bitmap and a tile size. Throws
// std::invalid_argument when the tile's width or height is not above 0: such
// a picture has nothing to tile with and the loops would never end.
ttilingplan tilingplan(const tsize& bitmap, const tsize& tile);

struct tlockscreenports {
  tlockscreenform& form;
  tlockscreenwindow& window;
  tunlockcontrols& controls;
  tapplication& application;
  tscreenmetrics& metrics;
  tbackgroundpicture& picture;
  tsettingsfile& settingsfile;
  tforeground& foreground;
  tpower& power;
  terrorlog& errorlog;
  tbusywindow& busy;
  tconfirmwindow& confirm;
  treminderwindow& reminder;
};

// Tfkestrova's handlers: the lock screen while locked, and the keep-in-front
// rule for both phases. The window forwards: showing -> FormShow; 0x0501 ->
// firstshowmessage; 0x0500 -> quitrequest; WM_KEYDOWN with key preview ->
// FormKeyDown (false: the key is eaten); timer1 (500 ms) -> timer1Timer;
// timer2 (5000 ms) -> tlockcontroller::timer2Timer; losing the activation ->
// appeventsDeactivate; the close command -> FormClose; destruction ->
// FormDestroy; each control's click to the handler of its name (sbunlock
// and the panel's buttons to tunlockpanel). One client run builds one
// tlockcontroller, tunlockpanel, tlockscreen, tbusyrules and treminderrules
// over one locksettings.
class tlockscreen {
 public:
  tlockscreen(const tlockscreenports& ports, tunlockpanel& panel, tlockcontroller& controller,
              locksettings& settings)
      : fports(ports), fpanel(panel), fcontroller(controller), fsettings(settings) {}

  void FormShow();
  // The 0x0501 message.
  void firstshowmessage();
  void loadsettings();
  void showbackground(const std::wstring& filename, bool tile, bool stretch);
  void hidepanels();

  void timer1Timer();
  void appeventsDeactivate();
  // Every exception that reaches the message loop: to the error log, shown
  // to nobody.
  void appeventsException(const std::wstring& message) { fports.errorlog.logerror(message); }

  // True when the key is passed on to the focused control.
  bool FormKeyDown(int key);

  void imageClick();
  void sbshutdownmenuClick();
  void sbshutdownClick();
  void sbrebootClick();
  void sblogoffClick();
  void sbaboutClick();
  void baokClick();
  void sbxClick();
  void trayClick();
  // A quit request (0x0500) with its parameters widened to 64 bits.
  void quitrequest(std::uint64_t wparam, std::uint64_t lparam);

  tcloseaction FormClose() const { return tcloseaction::caNone; }
  void FormDestroy();

  bool firstshow() const { return ffirstshow; }

 private:
  void keepinfront();

  tlockscreenports fports;
  tunlockpanel& fpanel;
  tlockcontroller& fcontroller;
  locksettings& fsettings;
  bool ffirstshow = true;
};

}  // namespace kestrova

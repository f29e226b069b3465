#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "client/screenports.h"
#include "foundation/u_shared.h"

// The lock screen's controls and what its handlers need from the system.
// Every call is made on the GUI thread and never throws unless its contract
// says so. Positions and sizes are in the window's own pixels (the adapter
// has already scaled the 96-dpi design).

namespace kestrova {

enum class tpanel { ppassword, pshutdownmenu, pabout };

// Tfkestrova's own window and controls.
struct tlockscreenform {
  virtual ~tlockscreenform() = default;
  // Moves and sizes the window (outer rectangle; it has no border).
  virtual void setbounds(const trect& bounds) = 0;
  virtual tsize clientsize() = 0;
  // ShowWindow(SW_HIDE) of the hidden owner window of all forms.
  virtual void hideapplicationwindow() = 0;
  // Posts 0x0501 (both parameters 0) to the window itself; its handler
  // calls tlockscreen::firstshowmessage.
  virtual void postfirstshow() = 0;
  virtual tsize panelsize(tpanel panel) = 0;
  // Top-left corner of the panel inside the window's client area.
  virtual void setpanelposition(tpanel panel, const tpoint& position) = 0;
  virtual void showpanel(tpanel panel) = 0;
  virtual void hidepanel(tpanel panel) = 0;
  virtual bool panelvisible(tpanel panel) = 0;
  virtual void setsbshutdownmenuvisible(bool visible) = 0;
  virtual int sbshutdownmenuleft() = 0;
  virtual void setsbaboutleft(int left) = 0;
  virtual void focusbaok() = 0;
};

// The unlock panel's controls.
struct tunlockcontrols {
  virtual ~tunlockcontrols() = default;
  // The text exactly as typed.
  virtual std::wstring epasswordtext() = 0;
  virtual void setepasswordtext(const std::wstring& text) = 0;
  virtual void focusepassword() = 0;
  virtual void setstmessage(const std::wstring& text) = 0;
  // The spin boxes' texts as they stand (the user may have typed anything).
  virtual std::wstring sehourtext() = 0;
  virtual std::wstring seminutetext() = 0;
  virtual void setsehour(std::int32_t value) = 0;
  virtual void setseminute(std::int32_t value) = 0;
  virtual bool cbfirewallchecked() = 0;
  virtual void setcbfirewall(bool checked) = 0;
};

// Texts from the program's resources (the current language module).
struct ttexts {
  virtual ~ttexts() = default;
  // The string resource with this id; the built-in English text when the
  // module lacks it.
  virtual std::wstring loadtext(int id) = 0;
};

// The stored password verifier check (verifypassword).
struct tpasswordcheck {
  virtual ~tpasswordcheck() = default;
  // True exactly when typed is the password stored is made from; an empty
  // stored text accepts only the empty password. Never throws.
  virtual bool verifypassword(const std::wstring& typed, const std::wstring& stored) = 0;
};

// The user key HKCU "\Software\Brennic\Kestrova" for storing the choice.
struct tuserkeystore {
  virtual ~tuserkeystore() = default;
  // Opens the key for reading and writing values, creating it when missing.
  // Throws std::exception when that fails.
  virtual void openuserkey() = 0;
  // REG_DWORD writes to the open key; throw std::exception on failure.
  virtual void writeinteger(const std::wstring& name, std::int32_t value) = 0;
  // Stored as the integer 1 or 0.
  virtual void writeboolean(const std::wstring& name, bool value) = 0;
  // Closes the key; nothing when none is open. Never throws.
  virtual void closeuserkey() = 0;
};

// The settings file "kestrova.ini" beside the program.
struct tsettingsfile {
  virtual ~tsettingsfile() = default;
  // Reads Background, Shutdown (false exactly for "DISABLE" in any case),
  // RemainderTime (a non-number gives 0) and RemainderMsg into settings; a
  // missing or unreadable file leaves them as they are. Never creates the
  // file.
  virtual void readsettingsfile(locksettings& settings) = 0;
};

// The three display settings of the background picture control.
struct tpicturedisplay {
  bool Center = true;
  bool Stretch = true;
  bool Proportional = false;
  bool operator==(const tpicturedisplay&) const = default;
};

// How a tile of the loaded picture covers a bitmap: the tile is drawn at
// (0, 0); then its block (0, 0)-(w, h) is copied column by column to
// x = 0, w, 2w... (while x < bitmap width), in the first column to
// y = h, 2h..., in every later column to y = 0, h, 2h... (while y < bitmap
// height). The last tiles are cut at the edges.
struct ttilingplan {
  tsize tile;
  int columns = 0;
  int rows = 0;

  // Calls place(x, y) for every copy, in order.
  template <class F>
  void foreachplace(F&& place) const {
    for (int column = 0; column < columns; ++column)
      for (int row = column == 0 ? 1 : 0; row < rows; ++row) place(column * tile.width, row * tile.height);
  }
  std::vector<tpoint> places() const {
    std::vector<tpoint> result;
    foreachplace([&](int x, int y) { result.push_back({x, y}); });
    return result;
  }
};

// The lock screen's background picture control `image` (fills the window).
struct tbackgroundpicture {
  virtual ~tbackgroundpicture() = default;
  virtual bool fileexists(const std::wstring& filename) = 0;
  virtual tpicturedisplay display() = 0;
  virtual void setdisplay(const tpicturedisplay& display) = 0;
  virtual void setvisible(bool visible) = 0;
  // Loads the file (type by extension: bmp, jpg, jpeg, ico, wmf, emf, tif,
  // tiff) into a picture held apart from the one shown, and returns its
  // size. Throws std::exception when it cannot be loaded; the shown picture
  // is untouched either way.
  virtual tsize loadpicture(const std::wstring& filename) = 0;
  // Size of the picture control (the whole window).
  virtual tsize controlsize() = 0;
  // The loaded picture becomes the shown one, drawn by the display settings.
  virtual void showloaded() = 0;
  // Makes a bitmap of controlsize(), draws the loaded picture at (0, 0),
  // copies the bitmap's block (0, 0)-(w, h) to plan.foreachplace's places,
  // and makes the bitmap the shown picture. May throw std::exception (out of
  // GDI resources); the shown picture is then untouched.
  virtual void showtiled(const ttilingplan& plan) = 0;
};

// Foreground handling.
struct tforeground {
  virtual ~tforeground() = default;
  // GetClassNameW of GetForegroundWindow; empty when there is none.
  virtual std::wstring foregroundclassname() = 0;
  // Forces the lock screen to the foreground (forceforeground).
  virtual void forcelockscreen() = 0;
};

// ExitWindowsEx, each forced; the outcome is ignored.
struct tpower {
  virtual ~tpower() = default;
  virtual void poweroff() = 0;
  virtual void reboot() = 0;
  virtual void logoff() = 0;
};

}  // namespace kestrova

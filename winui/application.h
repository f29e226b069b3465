#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace kestrova::winui {

class form;

// Modal results, as the forms report them.
enum modalresult : int { mrnone = 0, mrok = 1, mrcancel = 2, mrabort = 3, mrretry = 4, mrignore = 5, mryes = 6, mrno = 7 };

// The process-wide services of the window layer: one per process, used on the
// window thread only.
class application {
public:
  static application& instance() noexcept;

  // Visual styles, common controls, GDI+ and per-monitor DPI awareness. Safe to
  // call more than once; every other member calls it first.
  void initialize() noexcept;

  void settitle(const std::wstring& title) noexcept;
  const std::wstring& title() const noexcept { return ftitle; }

  // true: the main form has its own task-bar button and other forms are owned
  // by the hidden application window.
  void setmainformontaskbar(bool value) noexcept { fmainformontaskbar = value; }
  bool mainformontaskbar() const noexcept { return fmainformontaskbar; }

  // The hidden owner window of the forms.
  HWND handle() noexcept;

  void setmainform(form* main) noexcept { fmainform = main; }
  form* mainform() const noexcept { return fmainform; }

  // Runs the message loop until terminate() or WM_QUIT.
  int run() noexcept;
  // Handles every pending message, then returns.
  void processmessages() noexcept;
  // Ends the message loop at its next turn.
  void terminate() noexcept;
  bool terminated() const noexcept { return fterminated; }

  // Brings the application's last active window to the foreground.
  void bringtofront() noexcept;

  // Keyboard handling of one message (key preview, Enter, Escape, Tab);
  // true when the message was consumed. Used by every message loop.
  bool preprocess(MSG& msg) noexcept;

  std::function<void()> ondeactivate;
  std::function<void(const std::wstring& message)> onexception;

  // Called from a catch block: hands the current exception's message to
  // onexception. Never throws.
  void handlecurrentexception() noexcept;

  // The module texts are loaded from: a language module or the program.
  void setresourcemodule(HMODULE module) noexcept { fresourcemodule = module; }
  HMODULE resourcemodule() const noexcept;
  // Every form reads its texts again (after a language switch).
  void reloadtexts() noexcept;

  // Bookkeeping by the forms.
  void registerform(form* f) noexcept;
  void unregisterform(form* f) noexcept;
  const std::vector<form*>& forms() const noexcept { return fforms; }
  void activated(HWND window) noexcept;
  void activeappchanged(bool active) noexcept;

private:
  application() = default;
  bool finitialized = false;
  bool fmainformontaskbar = true;
  bool fterminated = false;
  bool factive = false;
  std::wstring ftitle;
  HWND fhandle = nullptr;
  HWND flastactive = nullptr;
  form* fmainform = nullptr;
  HMODULE fresourcemodule = nullptr;
  ULONG_PTR fgdiplustoken = 0;
  std::vector<form*> fforms;
};

// Runs f and hands any exception to the application; for every event handler.
template <class F>
void guarded(F&& f) noexcept {
  try {
    f();
  } catch (...) {
    application::instance().handlecurrentexception();
  }
}

// A text of the current resource module, or of the program itself when the
// module lacks it; empty when neither has it.
std::wstring loadtext(UINT id) noexcept;

// A message box; the result is the button pressed (IDOK...).
int messagebox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) noexcept;

// An exception's message as text.
std::wstring exceptiontext(const std::exception& error);

}  // namespace kestrova::winui

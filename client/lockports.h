#pragma once
#include <cstdint>
#include <string>

// What the lock controller reaches outside itself. Every call is made on the
// GUI thread; none may throw. Window operations act at once on the real
// window (no deferred state), so a later Visible() reads what an earlier
// Show()/Hide() did.

namespace kestrova {

// Modal results, as the confirmation returns them.
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// Close actions a FormClose handler answers.
enum class tcloseaction { caNone, caHide, caFree };

// The lock screen Tfkestrova.
struct tlockscreenwindow {
  virtual ~tlockscreenwindow() = default;
  // Shows the window; showing runs the lock screen's FormShow
  // (tlockscreen::FormShow), which places it and resets the unlock fields.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() = 0;
  // Raises the window above the other windows of the client.
  virtual void BringToFront() = 0;
  virtual bool CanFocus() = 0;
  virtual void SetFocus() = 0;
  // Hides the unlock panel ppassword only.
  virtual void hideppassword() = 0;
};

// The busy window Tfbusy.
struct tbusywindow {
  virtual ~tbusywindow() = default;
  // Showing runs Tfbusy's FormShow (tbusyrules::FormShow), which places it.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() = 0;
  virtual void BringToFront() = 0;
  virtual void SetFocus() = 0;
  virtual void setltime(const std::wstring& text) = 0;
  virtual void setllimit(const std::wstring& text) = 0;
  // Repaints the label ltime now, not at the next WM_PAINT.
  virtual void repaintltime() = 0;
};

// The reminder Tfreminder.
struct treminderwindow {
  virtual ~treminderwindow() = default;
  // Shown without blocking (not modal); showing beeps (treminderrules::FormShow).
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() = 0;
  virtual void setlmessage(const std::wstring& text) = 0;
};

// The confirmation Tflock.
struct tconfirmwindow {
  virtual ~tconfirmwindow() = default;
  // True while its modal run is going on.
  virtual bool Visible() = 0;
  // Runs the window modally (a nested message loop in which timers still
  // tick) and returns its modal result: mrYes, mrNo, or mrCancel when closed
  // or ended by endmodal.
  virtual int ShowModal() = 0;
  // Sets ModalResult: the running modal loop ends with this result once the
  // current message has been handled. Does nothing when not running.
  virtual void endmodal(int result) = 0;
};

// The application object.
struct tapplication {
  virtual ~tapplication() = default;
  // Handles every pending window message (and so repaints), then returns.
  // Timer handlers may run inside it.
  virtual void ProcessMessages() = 0;
  // Brings the application's last active window to the foreground.
  virtual void BringToFront() = 0;
  // Ends the message loop in the orderly way; the windows are destroyed
  // after the current handler returns.
  virtual void Terminate() = 0;
};

// The clock and the user's locale.
struct tclock {
  virtual ~tclock() = default;
  // Current UTC time in milliseconds since any fixed epoch (a time-zone or
  // daylight-saving change must not move it; the user setting the clock may).
  virtual std::int64_t utcnow() = 0;
  // The current local date and time in the user's format "c": short date,
  // then a blank and the long time unless the time is exactly midnight.
  virtual std::wstring formatnowc() = 0;
  // The locale's time separator (usually ":").
  virtual std::wstring timeseparator() = 0;
};

// The control service and what it needs from the user's settings.
struct tservice {
  virtual ~tservice() = default;
  // One complete exchange with the service; true when delivered. Never
  // throws, shows or logs anything.
  virtual bool sendcommand(const std::wstring& command, const std::wstring& parameter) = 0;
  // The proxy port of scheme "http" or "https"; 0 when no proxy is set.
  virtual std::uint16_t proxyport(const std::wstring& scheme) = 0;
};

// The logged-on user.
struct tuser {
  virtual ~tuser() = default;
  // GetUserNameW; empty when it fails.
  virtual std::wstring username() = 0;
};

// Wraps a service with the client's sending switch: while it is off,
// sendcommand reports success without connecting.
class tswitchedservice : public tservice {
 public:
  tswitchedservice(tservice& inner, bool switchon) : finner(inner), fswitchon(switchon) {}
  bool sendcommand(const std::wstring& command, const std::wstring& parameter) override {
    return fswitchon ? finner.sendcommand(command, parameter) : true;
  }
  std::uint16_t proxyport(const std::wstring& scheme) override { return finner.proxyport(scheme); }

 private:
  tservice& finner;
  bool fswitchon;
};

}  // namespace kestrova

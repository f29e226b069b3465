#pragma once
#include <cstdint>
#include <string>

#include "client/lockports.h"
#include "foundation/u_shared.h"

namespace kestrova {

// The value that, like 0 or less, means "no limit".
inline constexpr std::int32_t nolimitvalue = 2147483647;

bool isnolimit(std::int32_t limit);

// Whole minutes as two-digit hours (never cut), the separator and two-digit
// minutes: 75 gives "01:15", 6000 gives "100:00". minutes must be 0 or more.
std::wstring minutestext(std::int64_t minutes, const std::wstring& separator);

// Whole minutes between two UTC readings in milliseconds, whichever is later.
std::int64_t minutesbetween(std::int64_t from, std::int64_t to);

// The usage record "%s;%s;%d".
std::wstring usagerecord(const std::wstring& datetime, const std::wstring& user, std::int32_t limit);

struct tlockcontrollerports {
  tlockscreenwindow& lockscreen;
  tbusywindow& busy;
  treminderwindow& reminder;
  tconfirmwindow& confirm;
  tapplication& application;
  tclock& clock;
  tservice& service;
  tuser& user;
};

// Runs the locked phase and the unlocked periods. The period is running
// exactly while the busy window is shown. Limit, FireWall, RemainderTime and
// RemainderMsg are read from (and Limit/FireWall written to) the client's
// settings record, which must outlive the controller.
class tlockcontroller {
 public:
  tlockcontroller(const tlockcontrollerports& ports, locksettings& settings);

  // Starts a period; the unlock panel has accepted the password.
  void startperiod(std::int32_t Limit, bool FireWall);
  // The 5-second tick.
  void timer2Timer();
  // Ends the period and shows the lock screen; the result of the FWSTOP send.
  bool lockcomputer();
  // The lock screen is being destroyed: the client ends.
  void FormDestroy();

  bool remindershown() const { return fremindershown; }
  std::int64_t starttime() const { return fstarttime; }

 private:
  tlockcontrollerports fports;
  locksettings& fsettings;
  std::int64_t fstarttime = 0;
  bool fremindershown = false;
};

}  // namespace kestrova

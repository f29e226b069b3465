#pragma once
#include <functional>
#include <string>
#include <vector>

#include "client/startupports.h"

namespace kestrova {

inline constexpr const wchar_t* clientwindowclass = L"Tfkestrova";
inline constexpr const wchar_t* applicationname = L"Kestrova";
inline constexpr const wchar_t* errorlogname = L"kestrova.err";
inline constexpr const wchar_t* adminrefusaltext =
    L"Can not run the Kestrova while you are logged on as an administrator\r\n\r\n"
    L"Logoff and logon as an different user and run the program again";
inline constexpr unsigned adminrefusalflags = mbok | mbiconinformation | mbtopmost;

// True when one whole argument is "/" or "-" followed by name, in any
// letter case. arguments are the command line's arguments without the
// program's own name.
bool findswitch(const std::vector<std::wstring>& arguments, const std::wstring& name);

struct tswitches {
  bool ADMIN = false;
  bool autorun = false;
};
tswitches parseswitches(const std::vector<std::wstring>& arguments);

// The autorun user test: "*" lets everybody in; otherwise the list is cut at
// every ",", each piece trimmed of blanks and control characters and upper-
// cased by upper, and compared with the upper-cased user name.
bool isautorunuser(const std::wstring& list, const std::wstring& username,
                   const std::function<std::wstring(const std::wstring&)>& upper);

enum class tadmission {
  run,          // go on with the start
  endsilently,  // exit code 0, nothing shown
  refused,      // the administrator message was shown; exit code 0
};

// The admission tests in their order: single instance, then the autorun
// rules, then the administrator refusal. ADMIN skips them all.
tadmission admitclient(const tswitches& switches, tstartupsystem& system);

// The folder of the program file (up to its last "\" or "/") and "kestrova.err".
std::wstring errorlogpath(const std::wstring& programfile);

// Commands are sent for every user but an administrator; for an
// administrator (only with ADMIN) only while the service runs. The service
// is asked only for an administrator.
bool sendingswitch(bool isadmin, const std::function<bool()>& servicerunning);

// "Kestrova", a blank and the short version.
std::wstring applicationtitle(const std::wstring& shortversion);

}  // namespace kestrova

#pragma once
#include <windows.h>

#include <functional>

#include "winui/application.h"

namespace kestrova::testing {

// Handles window messages until the condition holds or the time is up;
// returns the condition's last value.
inline bool pumpuntil(const std::function<bool()>& done, DWORD milliseconds = 3000) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > milliseconds) return done();
    winui::application::instance().processmessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

inline void pumpfor(DWORD milliseconds) {
  pumpuntil([] { return false; }, milliseconds);
}

}  // namespace kestrova::testing

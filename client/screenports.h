#pragma once
#include <exception>
#include <string>
#include <vector>

#include "foundation/u_shared.h"

// What the client's windows need from the screen, the system and the files
// beside the program. Every call is made on the GUI thread. Unless a
// contract says it throws, a call never throws.

namespace kestrova {

struct tpoint {
  int x = 0;
  int y = 0;
  bool operator==(const tpoint&) const = default;
};

struct tsize {
  int width = 0;
  int height = 0;
  bool operator==(const tsize&) const = default;
};

struct trect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const trect&) const = default;
};

// GetSystemMetrics.
struct tscreenmetrics {
  virtual ~tscreenmetrics() = default;
  // SM_CXSCREEN, SM_CYSCREEN.
  virtual tsize primaryscreen() = 0;
  // SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN, SM_CXVIRTUALSCREEN, SM_CYVIRTUALSCREEN.
  virtual trect virtualscreen() = 0;
};

// The client's error log "kestrova.err" beside the program, kept under
// 102400 bytes (logexception/logentry of the log writer).
struct terrorlog {
  virtual ~terrorlog() = default;
  virtual void logerror(const std::wstring& message) = 0;
};

// Writes the message of whatever is being handled (std::exception or not).
void logcurrentexception(terrorlog& log);

}  // namespace kestrova

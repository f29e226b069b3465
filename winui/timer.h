#pragma once
#include <windows.h>

#include <functional>

namespace kestrova::winui {

// A window-message timer: it runs on the window thread, inside any message
// loop, never in the middle of a handler.
class timer {
public:
  timer() = default;
  timer(const timer&) = delete;
  timer& operator=(const timer&) = delete;
  ~timer();

  void setinterval(UINT milliseconds) noexcept;
  UINT interval() const noexcept { return finterval; }
  void setenabled(bool value) noexcept;
  bool enabled() const noexcept { return fid != 0; }

  std::function<void()> ontimer;

private:
  static void CALLBACK timerproc(HWND, UINT, UINT_PTR id, DWORD) noexcept;
  UINT finterval = 1000;
  UINT_PTR fid = 0;
};

}  // namespace kestrova::winui

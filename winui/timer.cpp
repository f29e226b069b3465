#include "winui/timer.h"

#include <map>

#include "winui/application.h"

namespace kestrova::winui {

namespace {

std::map<UINT_PTR, timer*>& timers() {
  static std::map<UINT_PTR, timer*> all;
  return all;
}

}  // namespace

timer::~timer() { setenabled(false); }

void timer::setinterval(UINT milliseconds) noexcept {
  finterval = milliseconds;
  if (enabled()) {
    setenabled(false);
    setenabled(true);
  }
}

void timer::setenabled(bool value) noexcept {
  if (value == enabled()) return;
  if (!value) {
    KillTimer(nullptr, fid);
    timers().erase(fid);
    fid = 0;
    return;
  }
  if (finterval == 0) return;
  UINT_PTR id = SetTimer(nullptr, 0, finterval, timerproc);
  if (!id) return;
  try {
    timers()[id] = this;
    fid = id;
  } catch (...) {
    KillTimer(nullptr, id);
  }
}

void CALLBACK timer::timerproc(HWND, UINT, UINT_PTR id, DWORD) noexcept {
  auto found = timers().find(id);
  if (found == timers().end()) return;
  timer* self = found->second;
  if (self->ontimer) guarded([&] { self->ontimer(); });
}

}  // namespace kestrova::winui

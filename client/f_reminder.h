#pragma once
#include "client/lockports.h"

namespace kestrova {

// The reminder's system sound.
struct tbeeper {
  virtual ~tbeeper() = default;
  // MessageBeep(MB_OK).
  virtual void beep() = 0;
};

// Tfreminder's handlers.
class treminderrules {
 public:
  treminderrules(treminderwindow& window, tbeeper& beeper) : fwindow(window), fbeeper(beeper) {}
  void FormShow() { fbeeper.beep(); }
  void bokClick() { fwindow.Hide(); }
  // The close box and Alt+F4 hide it; the window itself stays for the run.
  tcloseaction FormClose() const { return tcloseaction::caHide; }

 private:
  treminderwindow& fwindow;
  tbeeper& fbeeper;
};

}  // namespace kestrova

#pragma once
#include <cstdint>
#include <string>

#include "client/formports.h"
#include "client/lockcontroller.h"

namespace kestrova {

// Resource ids of the panel's two messages, and their English texts.
inline constexpr int sentertime = 65158;
inline constexpr int sinvalidpassword = 65159;
inline constexpr const wchar_t* sentertimetext = L"Enter desired time and press OK";
inline constexpr const wchar_t* sinvalidpasswordtext = L"Invalid password !";

// The whole number written in a box; anything else (or beyond 32 bits)
// counts as 0. Blanks around the number are allowed.
std::int32_t boxvalue(const std::wstring& text);

// Hides ppassword, pshutdownmenu and pabout.
void hidepanels(tlockscreenform& form);

struct tunlockpanelports {
  tlockscreenform& form;
  tunlockcontrols& controls;
  ttexts& texts;
  tpasswordcheck& verifier;
  tuserkeystore& store;
  terrorlog& errorlog;
};

// The unlock panel ppassword on the lock screen.
class tunlockpanel {
 public:
  tunlockpanel(const tunlockpanelports& ports, tlockcontroller& controller, locksettings& settings)
      : fports(ports), fcontroller(controller), fsettings(settings) {}

  void sbunlockClick();
  void bpokClick();
  void bcancelClick();

 private:
  void storechoice();

  tunlockpanelports fports;
  tlockcontroller& fcontroller;
  locksettings& fsettings;
};

}  // namespace kestrova

#include "client/unlockpanel.h"

#include <limits>

namespace kestrova {

std::int32_t boxvalue(const std::wstring& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && text[first] == L' ') ++first;
  while (last > first && text[last - 1] == L' ') --last;
  std::size_t i = first;
  bool negative = false;
  if (i < last && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  if (i == last) return 0;
  std::int64_t value = 0;
  for (; i < last; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return 0;
    value = value * 10 + (text[i] - L'0');
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return 0;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min()) return 0;
  return static_cast<std::int32_t>(value);
}

void hidepanels(tlockscreenform& form) {
  form.hidepanel(tpanel::ppassword);
  form.hidepanel(tpanel::pshutdownmenu);
  form.hidepanel(tpanel::pabout);
}

void tunlockpanel::sbunlockClick() {
  hidepanels(fports.form);
  fports.controls.setepasswordtext(L"");
  fports.controls.setstmessage(fports.texts.loadtext(sentertime));
  fports.form.showpanel(tpanel::ppassword);
  fports.controls.focusepassword();
}

void tunlockpanel::bpokClick() {
  if (!fports.verifier.verifypassword(fports.controls.epasswordtext(), fsettings.Password)) {
    fports.controls.setstmessage(fports.texts.loadtext(sinvalidpassword));
    fports.controls.setepasswordtext(L"");
    fports.controls.focusepassword();
    return;
  }
  // Counted in 64 bits: a box holding more than the spin range must not wrap
  // into a small or negative limit.
  const std::int64_t limit =
      std::int64_t{boxvalue(fports.controls.sehourtext())} * 60 + boxvalue(fports.controls.seminutetext());
  const bool firewall = fports.controls.cbfirewallchecked();
  if (limit <= 0 || limit > std::numeric_limits<std::int32_t>::max()) {
    fports.controls.setstmessage(fports.texts.loadtext(sentertime));
    return;
  }
  fports.form.hidepanel(tpanel::ppassword);
  fcontroller.startperiod(static_cast<std::int32_t>(limit), firewall);
  storechoice();
}

void tunlockpanel::bcancelClick() { fports.form.hidepanel(tpanel::ppassword); }

void tunlockpanel::storechoice() {
  try {
    fports.store.openuserkey();
    // Each write on its own: a failed Limit does not keep FireWall from
    // being stored; the period has started either way.
    try {
      fports.store.writeinteger(L"Limit", fsettings.Limit);
    } catch (...) {
    }
    try {
      fports.store.writeboolean(L"FireWall", fsettings.FireWall);
    } catch (...) {
    }
    fports.store.closeuserkey();
  } catch (...) {
    fports.store.closeuserkey();
    logcurrentexception(fports.errorlog);
  }
}

}  // namespace kestrova

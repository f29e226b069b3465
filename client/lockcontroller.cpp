#include "client/lockcontroller.h"

namespace kestrova {

bool isnolimit(std::int32_t limit) { return limit <= 0 || limit == nolimitvalue; }

static std::wstring twodigits(std::int64_t part) {
  std::wstring text = std::to_wstring(part);
  if (text.size() == 1) text.insert(text.begin(), L'0');
  return text;
}

std::wstring minutestext(std::int64_t minutes, const std::wstring& separator) {
  return twodigits(minutes / 60) + separator + twodigits(minutes % 60);
}

std::int64_t minutesbetween(std::int64_t from, std::int64_t to) {
  // The absolute difference: a clock set back does not freeze the count.
  const std::int64_t difference = to >= from ? to - from : from - to;
  return difference / 60000;
}

std::wstring usagerecord(const std::wstring& datetime, const std::wstring& user, std::int32_t limit) {
  return datetime + L";" + user + L";" + std::to_wstring(limit);
}

tlockcontroller::tlockcontroller(const tlockcontrollerports& ports, locksettings& settings)
    : fports(ports), fsettings(settings) {}

void tlockcontroller::startperiod(std::int32_t Limit, bool FireWall) {
  fsettings.Limit = Limit;
  fsettings.FireWall = FireWall;
  fstarttime = fports.clock.utcnow();
  fports.busy.Show();
  fports.lockscreen.hideppassword();
  fports.lockscreen.Hide();
  const std::wstring separator = fports.clock.timeseparator();
  fports.busy.setltime(minutestext(0, separator));
  fports.busy.setllimit(isnolimit(Limit) ? std::wstring(L"-") : minutestext(Limit, separator));
  fremindershown = false;
  // The windows change on screen before a send can keep the thread busy.
  fports.application.ProcessMessages();
  if (FireWall) {
    const std::uint16_t http = fports.service.proxyport(L"http");
    const std::uint16_t https = fports.service.proxyport(L"https");
    fports.service.sendcommand(L"FWSTART", std::to_wstring(http) + L"," + std::to_wstring(https));
  } else {
    fports.service.sendcommand(L"FWSTOP", L"");
  }
  fports.service.sendcommand(L"LOG", usagerecord(fports.clock.formatnowc(), fports.user.username(), Limit));
}

void tlockcontroller::timer2Timer() {
  if (!fports.busy.Visible()) return;
  const std::int64_t used = minutesbetween(fstarttime, fports.clock.utcnow());
  fports.busy.setltime(minutestext(used, fports.clock.timeseparator()));
  fports.busy.repaintltime();
  const std::int32_t limit = fsettings.Limit;
  if (isnolimit(limit)) return;
  if (used >= limit) {
    lockcomputer();
    return;
  }
  if (!fremindershown && fsettings.RemainderTime > 0 && !fsettings.RemainderMsg.empty() &&
      used + fsettings.RemainderTime >= limit) {
    fports.reminder.setlmessage(fsettings.RemainderMsg);
    fports.reminder.Show();
    fremindershown = true;
  }
}

bool tlockcontroller::lockcomputer() {
  fports.lockscreen.Show();
  fports.application.BringToFront();
  fports.lockscreen.BringToFront();
  fports.lockscreen.SetFocus();
  if (fports.reminder.Visible()) fports.reminder.Hide();
  // A pending "Lock the computer?" counts as not confirmed, so the computer
  // is locked once even when a tick ran inside the question's modal loop.
  if (fports.confirm.Visible()) fports.confirm.endmodal(mrCancel);
  fports.busy.Hide();
  fports.application.ProcessMessages();
  return fports.service.sendcommand(L"FWSTOP", L"");
}

void tlockcontroller::FormDestroy() { fports.service.sendcommand(L"FWSTOP", L""); }

}  // namespace kestrova

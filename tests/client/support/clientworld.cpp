#include "client/support/clientworld.h"

namespace kestrova::testing {

clientworld::clientworld() {
  settings.Password = L"Secret1";
  lockscreen.onshow = [this] { screen.FormShow(); };
  lockscreen.onhideppassword = [this] { form.hidepanel(tpanel::ppassword); };
}

void clientworld::unlock(const std::wstring& password, int hours, int minutes, bool firewall) {
  panel.sbunlockClick();
  controls.password = password;
  controls.hour = std::to_wstring(hours);
  controls.minute = std::to_wstring(minutes);
  controls.firewall = firewall;
  panel.bpokClick();
}

void clientworld::run(std::int64_t milliseconds) {
  for (std::int64_t elapsed = 5000; elapsed <= milliseconds; elapsed += 5000) {
    clock.advance(5000);
    controller.timer2Timer();
  }
}

std::vector<std::wstring> clientworld::commands() const {
  std::vector<std::wstring> result;
  for (const auto& [command, parameter] : service.sent) result.push_back(command + L" " + parameter);
  return result;
}

}  // namespace kestrova::testing

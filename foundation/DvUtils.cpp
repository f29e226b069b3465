#include "foundation/DvUtils.h"

namespace kestrova {

std::wstring shortversion(const std::wstring& version) {
  std::size_t first = version.find(L'.');
  if (first == std::wstring::npos) return version;
  std::size_t second = version.find(L'.', first + 1);
  return second == std::wstring::npos ? version : version.substr(0, second);
}

unsigned exitwindowsflags(exitaction action, bool force) {
  unsigned flags = 0;
  switch (action) {
    case exitaction::logoff:
      flags = 0x0;  // EWX_LOGOFF
      break;
    case exitaction::reboot:
      flags = 0x2;  // EWX_REBOOT
      break;
    case exitaction::poweroff:
      flags = 0x1 | 0x8;  // EWX_SHUTDOWN | EWX_POWEROFF
      break;
  }
  return force ? flags | 0x4 : flags;  // EWX_FORCE
}

}  // namespace kestrova

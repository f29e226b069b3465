#include "setup/setupplatform_win32.h"

#include <windows.h>

#include <stdexcept>

#include "foundation/DvUtils.h"
#include "foundation/dvlang_win32.h"
#include "foundation/dvwinnt.h"

namespace kestrova {

bool win32wizardplatform::isadmin() { return kestrova::isadmin(); }
std::wstring win32wizardplatform::fileversion(const std::wstring& path) { return kestrova::fileversion(path); }
bool win32wizardplatform::shellopen(const std::wstring& target) { return kestrova::shellopen(target); }
bool win32wizardplatform::reboot() { return kestrova::reboot(false); }
std::uint16_t win32wizardplatform::systemdefaultlangid() { return GetSystemDefaultLangID(); }
bool win32wizardplatform::switchlanguage(std::uint16_t locale) { return kestrova::switchlanguage(locale); }

bool win32wizardplatform::installproduct(const std::wstring& password, const std::wstring& userstext) {
  if (!fmessages) throw std::logic_error("the setup window is missing");
  setupservices services{fsystem, fstore, *fmessages};
  return kestrova::installproduct(services, fcontext, fmessages->text(setuptext::webaddress), password, userstext);
}

bool win32wizardplatform::uninstallproduct() {
  if (!fmessages) throw std::logic_error("the setup window is missing");
  setupservices services{fsystem, fstore, *fmessages};
  return kestrova::uninstallproduct(services, fcontext);
}

std::wstring windowsfolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  UINT length = GetWindowsDirectoryW(buffer, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return L"C:\\Windows\\";
  return withbackslash(std::wstring(buffer, length));
}

}  // namespace kestrova

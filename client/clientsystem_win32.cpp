#include "client/clientsystem_win32.h"

#include "client/startup.h"
#include "foundation/DvUtils.h"
#include "foundation/dvlang_win32.h"
#include "foundation/dvlogfile.h"
#include "foundation/dvsend.h"
#include "foundation/dvwinnt.h"
#include "foundation/dvwpfapi.h"
#include "foundation/u_common.h"
#include "foundation/u_shared.h"

namespace kestrova {

std::wstring programfile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return {};
    if (got < path.size()) {
      path.resize(got);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::int64_t systemclock::utcnow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER value;
  value.LowPart = now.dwLowDateTime;
  value.HighPart = now.dwHighDateTime;
  return static_cast<std::int64_t>(value.QuadPart / 10000);
}

std::wstring systemclock::formatnowc() { return platformlogstamp(); }

std::wstring systemclock::timeseparator() {
  wchar_t separator[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, separator, 8) <= 1) return L":";
  return separator;
}

bool systemservice::sendcommand(const std::wstring& command, const std::wstring& parameter) {
  return kestrova::sendcommand(command, parameter);
}

std::uint16_t systemservice::proxyport(const std::wstring& scheme) { return kestrova::proxyport(scheme); }

std::wstring systemuser::username() { return kestrova::username(); }

tsize systemscreen::primaryscreen() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

trect systemscreen::virtualscreen() {
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void systemerrorlog::logerror(const std::wstring& message) {
  logentry(ffilename, message, inventory::errorlogmaxsize);
}

std::wstring systemtexts::loadtext(int id) { return resourcestring(static_cast<unsigned>(id)); }

bool systempasswordcheck::verifypassword(const std::wstring& typed, const std::wstring& stored) {
  return kestrova::verifypassword(typed, stored);
}

void systemuserkeystore::openuserkey() {
  fkey = freg.openwrite(registryroot::currentuser, inventory::productkey);
  if (!fkey) throw registryerror("Cannot open or create the key HKEY_CURRENT_USER\\Software\\Brennic\\Kestrova");
}

void systemuserkeystore::writeinteger(const std::wstring& name, std::int32_t value) {
  if (!fkey || !fkey->writeinteger(name, value)) throw registryerror("Cannot write a registry value");
}

void systemuserkeystore::writeboolean(const std::wstring& name, bool value) { writeinteger(name, value ? 1 : 0); }

void systemuserkeystore::closeuserkey() { fkey.reset(); }

void systemsettingsfile::readsettingsfile(locksettings& settings) {
  kestrova::readsettingsfile(settingsfilename(programfile()), settings);
}

void systempower::poweroff() { kestrova::poweroff(true); }
void systempower::reboot() { kestrova::reboot(true); }
void systempower::logoff() { kestrova::logoff(true); }

bool systemstartup::clientwindowexists() { return FindWindowW(clientwindowclass, nullptr) != nullptr; }

bool systemstartup::isadmin() { return kestrova::isadmin(); }

std::wstring systemstartup::readautorunusers() {
  try {
    auto key = freg.openread(registryroot::localmachine, inventory::productkey);
    if (!key) return {};
    auto stored = key->readstring(inventory::usersvalue);
    return stored ? plainusers(*stored) : std::wstring();
  } catch (...) {
    return {};
  }
}

std::wstring systemstartup::username() { return kestrova::username(); }

std::wstring systemstartup::localeupper(const std::wstring& text) {
  if (text.empty()) return text;
  int length = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()),
                            nullptr, 0);
  if (length <= 0) return text;
  std::wstring upper(static_cast<size_t>(length), L'\0');
  LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()), upper.data(),
               length);
  return upper;
}

void systemstartup::messagebox(const std::wstring& text, const std::wstring& caption, unsigned flags) {
  MessageBoxW(nullptr, text.c_str(), caption.c_str(), flags);
}

}  // namespace kestrova

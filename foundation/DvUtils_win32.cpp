#include <windows.h>
// windows.h first: the others need its types.
#include <shellapi.h>
#include <winver.h>

#include <vector>

#include "foundation/DvUtils.h"
#include "foundation/dvtext.h"
#include "foundation/dvwinnt.h"

namespace kestrova {

static_assert(EWX_LOGOFF == 0 && EWX_REBOOT == 2 && (EWX_SHUTDOWN | EWX_POWEROFF) == 9 && EWX_FORCE == 4);

std::wstring username() {
  wchar_t buffer[256] = {};
  DWORD size = 256;
  if (!GetUserNameW(buffer, &size)) return L"";
  buffer[255] = L'\0';
  return buffer;
}

std::wstring fileversion(const std::wstring& filename) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(filename.c_str(), &handle);
  if (size == 0) return L"";
  std::vector<BYTE> buffer(size);
  if (!GetFileVersionInfoW(filename.c_str(), 0, size, buffer.data())) return L"";
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(buffer.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
      length < sizeof(VS_FIXEDFILEINFO))
    return L"";
  return std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionMS)) +
         L"." + std::to_wstring(HIWORD(info->dwFileVersionLS)) + L"." +
         std::to_wstring(LOWORD(info->dwFileVersionLS));
}

bool shellopen(const std::wstring& target) {
  if (trimtext(target).empty()) return false;
  HINSTANCE result = ShellExecuteW(nullptr, L"open", target.c_str(), L"", L"", SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

bool exitwindows(unsigned flags) {
  setprivilege(SE_SHUTDOWN_NAME, true);
  bool done = ExitWindowsEx(flags, 0) != 0;
  setprivilege(SE_SHUTDOWN_NAME, false);
  return done;
}

bool logoff(bool force) { return exitwindows(exitwindowsflags(exitaction::logoff, force)); }
bool reboot(bool force) { return exitwindows(exitwindowsflags(exitaction::reboot, force)); }
bool poweroff(bool force) { return exitwindows(exitwindowsflags(exitaction::poweroff, force)); }

bool forceforeground(void* handle) {
  HWND window = static_cast<HWND>(handle);
  if (!IsWindow(window)) return false;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  HWND foreground = GetForegroundWindow();
  if (foreground == window) return false;

  DWORD foregroundthread = GetWindowThreadProcessId(foreground, nullptr);
  DWORD windowthread = GetWindowThreadProcessId(window, nullptr);
  bool done = false;
  if (AttachThreadInput(windowthread, foregroundthread, TRUE)) {
    BringWindowToTop(window);
    SetForegroundWindow(window);
    AttachThreadInput(windowthread, foregroundthread, FALSE);
    done = GetForegroundWindow() == window;
  }
  if (!done) {
    // Windows refuses the switch while the user is active elsewhere; lift the
    // lock time-out for this one call and put it back.
    DWORD timeout = 0;
    SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE);
    BringWindowToTop(window);
    SetForegroundWindow(window);
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<void*>(static_cast<UINT_PTR>(timeout)),
                          SPIF_SENDCHANGE);
  }
  return GetForegroundWindow() == window;
}

}  // namespace kestrova

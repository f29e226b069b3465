#include "winui/trayicon.h"

#include <shellapi.h>

namespace kestrova::winui {

namespace {

constexpr UINT traymessage = WM_APP + 1;
constexpr UINT trayid = 1;

}  // namespace

trayicon::~trayicon() {
  remove();
  destroy();
}

bool trayicon::create(UINT icon, const std::wstring& hint) noexcept {
  try {
    fhint = hint;
  } catch (...) {
    return false;
  }
  if (!fhandle) {
    registerclass(L"KestrovaTray", 0, nullptr);
    // A hidden top-level window: it hears "TaskbarCreated" when Explorer restarts.
    if (!CreateWindowExW(WS_EX_TOOLWINDOW, L"KestrovaTray", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         GetModuleHandleW(nullptr), this))
      return false;
    ftaskbarcreated = RegisterWindowMessageW(L"TaskbarCreated");
  }
  ficon.reset(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                            LR_DEFAULTCOLOR)));
  return add();
}

bool trayicon::add() noexcept {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = fhandle;
  data.uID = trayid;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = traymessage;
  data.hIcon = ficon.get();
  lstrcpynW(data.szTip, fhint.c_str(), ARRAYSIZE(data.szTip));
  fadded = Shell_NotifyIconW(fadded ? NIM_MODIFY : NIM_ADD, &data) != FALSE;
  return fadded;
}

void trayicon::remove() noexcept {
  if (!fadded || !fhandle) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = fhandle;
  data.uID = trayid;
  Shell_NotifyIconW(NIM_DELETE, &data);
  fadded = false;
}

void trayicon::sethint(const std::wstring& hint) noexcept {
  try {
    fhint = hint;
  } catch (...) {
    return;
  }
  if (fadded) add();
}

LRESULT trayicon::handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (message == traymessage) {
    if (LOWORD(lparam) == WM_LBUTTONUP && onclick) guarded([&] { onclick(); });
    return 0;
  }
  if (ftaskbarcreated && message == ftaskbarcreated) {
    fadded = false;
    add();
    return 0;
  }
  return windowbase::handlemessage(message, wparam, lparam);
}

}  // namespace kestrova::winui

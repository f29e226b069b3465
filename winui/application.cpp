#include "winui/application.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>

#include "foundation/dvlang_win32.h"
#include "winui/picture.h"
#include "winui/window.h"

namespace kestrova::winui {

namespace {

const wchar_t applicationclass[] = L"KestrovaApplication";

LRESULT CALLBACK applicationproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ACTIVATEAPP) application::instance().activeappchanged(wparam != FALSE);
  return DefWindowProcW(window, message, wparam, lparam);
}

// Per-monitor awareness when the system has it: our layout scales itself.
void becomedpiaware() noexcept {
  HMODULE user = GetModuleHandleW(L"user32.dll");
  using setcontext = BOOL(WINAPI*)(HANDLE);
  auto setawareness = reinterpret_cast<setcontext>(
      reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 is (HANDLE)-4.
  if (setawareness && setawareness(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) return;
  if (setawareness && setawareness(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3)))) return;
  SetProcessDPIAware();
}

}  // namespace

application& application::instance() noexcept {
  static application app;
  return app;
}

void application::initialize() noexcept {
  if (finitialized) return;
  finitialized = true;
  becomedpiaware();
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  startgdiplus();
}

HWND application::handle() noexcept {
  initialize();
  if (fhandle) return fhandle;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = applicationproc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = applicationclass;
  RegisterClassExW(&wc);
  // Never shown: the owner of the forms, as the form library has it.
  fhandle = CreateWindowExW(0, applicationclass, ftitle.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                            0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  return fhandle;
}

void application::settitle(const std::wstring& title) noexcept {
  try {
    ftitle = title;
  } catch (...) {
  }
  if (fhandle) SetWindowTextW(fhandle, ftitle.c_str());
}

bool application::preprocess(MSG& msg) noexcept {
  if (!msg.hwnd) return false;
  form* f = formof(msg.hwnd);
  if (!f || !f->handle()) return false;
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
    WORD key = static_cast<WORD>(msg.wParam);
    if (f->keypreview() && f->onkeydown) {
      bool handled = false;
      guarded([&] { f->onkeydown(key, handled); });
      if (handled) return true;
    }
    if (msg.message == WM_KEYDOWN && (key == VK_RETURN || key == VK_ESCAPE) && f->dialogkey(key)) return true;
  }
  // Tab and the arrow keys move between controls.
  return IsDialogMessageW(f->handle(), &msg) != FALSE;
}

void application::processmessages() noexcept {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      fterminated = true;
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (!preprocess(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

int application::run() noexcept {
  initialize();
  fterminated = false;
  MSG msg;
  int code = 0;
  // Only WM_QUIT ends the loop: terminate() posts it, so nothing is left behind.
  for (;;) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      code = got == 0 ? static_cast<int>(msg.wParam) : 1;
      break;
    }
    if (!preprocess(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  fterminated = true;
  return code;
}

void application::terminate() noexcept {
  fterminated = true;
  PostQuitMessage(0);
}

void application::bringtofront() noexcept {
  HWND target = flastactive;
  if (!target || !IsWindow(target) || !IsWindowVisible(target)) {
    target = nullptr;
    if (fmainform && fmainform->visible()) target = fmainform->handle();
  }
  if (target) SetForegroundWindow(target);
}

void application::handlecurrentexception() noexcept {
  std::wstring message;
  try {
    throw;
  } catch (const std::exception& error) {
    try {
      message = exceptiontext(error);
    } catch (...) {
    }
  } catch (...) {
    message = L"Unknown exception";
  }
  if (!onexception) return;
  try {
    onexception(message);
  } catch (...) {
  }
}

std::wstring exceptiontext(const std::exception& error) {
  const char* what = error.what();
  int length = MultiByteToWideChar(CP_UTF8, 0, what, -1, nullptr, 0);
  if (length <= 1) {
    length = MultiByteToWideChar(CP_ACP, 0, what, -1, nullptr, 0);
    if (length <= 1) return {};
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, what, -1, text.data(), length);
    text.resize(static_cast<size_t>(length - 1));
    return text;
  }
  std::wstring text(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, what, -1, text.data(), length);
  text.resize(static_cast<size_t>(length - 1));
  return text;
}

HMODULE application::resourcemodule() const noexcept {
  // Unless a test sets its own, the language module the foundation loaded.
  return fresourcemodule ? fresourcemodule : kestrova::resourcemodule();
}

void application::reloadtexts() noexcept {
  for (form* f : std::vector<form*>(fforms)) {
    if (f->ontexts) guarded([&] { f->ontexts(); });
  }
}

void application::registerform(form* f) noexcept {
  try {
    fforms.push_back(f);
  } catch (...) {
  }
}

void application::unregisterform(form* f) noexcept {
  fforms.erase(std::remove(fforms.begin(), fforms.end(), f), fforms.end());
  if (fmainform == f) fmainform = nullptr;
  if (f && flastactive == f->handle()) flastactive = nullptr;
}

void application::activated(HWND window) noexcept { flastactive = window; }

void application::activeappchanged(bool active) noexcept {
  // Every top-level window hears WM_ACTIVATEAPP: report each change once.
  if (active == factive) return;
  factive = active;
  if (!active && ondeactivate) guarded([&] { ondeactivate(); });
}

namespace {

std::wstring loadfrom(HMODULE module, UINT id) {
  const wchar_t* text = nullptr;
  int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || !text) return {};
  return std::wstring(text, static_cast<size_t>(length));
}

}  // namespace

std::wstring loadtext(UINT id) noexcept {
  try {
    HMODULE module = application::instance().resourcemodule();
    std::wstring text = loadfrom(module, id);
    if (text.empty() && module != GetModuleHandleW(nullptr)) text = loadfrom(GetModuleHandleW(nullptr), id);
    return text;
  } catch (...) {
    return {};
  }
}

int messagebox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) noexcept {
  return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

}  // namespace kestrova::winui

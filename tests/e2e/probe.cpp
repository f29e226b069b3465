// kestrova_probe: the end-to-end tests' eyes and hands inside Wine.
//   kestrova_probe list                  windows of the client's classes, their controls and texts
//   kestrova_probe close <class>         the close command and WM_CLOSE to that window
//   kestrova_probe quit <number> <check> the quit request 0x0500 to Tfkestrova
//   kestrova_probe quitcheck <number>    prints the check value of a number
//   kestrova_probe steal                 takes the foreground and prints after how many
//                                        milliseconds Tfkestrova has it back (or "never")
//   kestrova_probe starttime <class> <command line>
//                                        starts a program, prints the milliseconds until a
//                                        window of that class is shown and the program's
//                                        peak working set, then ends it
// Output is UTF-8, one line per window or control.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/quitrequest.h"

namespace {

std::string utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring classof(HWND h) {
  wchar_t name[256] = {};
  GetClassNameW(h, name, 256);
  return name;
}

std::wstring textof(HWND h) {
  wchar_t text[1024] = {};
  // WM_GETTEXT reads other processes' controls too.
  SendMessageTimeoutW(h, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
  return text;
}

bool ours(const std::wstring& name) {
  return name == L"Tfkestrova" || name == L"Tfbusy" || name == L"Tflock" || name == L"Tfreminder";
}

void printwindow(HWND h, int depth) {
  RECT r;
  GetWindowRect(h, &r);
  std::printf("%*s%s visible=%d rect=%ld,%ld,%ld,%ld text=\"%s\"\n", depth * 2, "", utf8(classof(h)).c_str(),
              IsWindowVisible(h) ? 1 : 0, r.left, r.top, r.right, r.bottom, utf8(textof(h)).c_str());
}

BOOL CALLBACK listchild(HWND h, LPARAM) {
  printwindow(h, 1);
  return TRUE;
}

BOOL CALLBACK listtop(HWND h, LPARAM) {
  if (!ours(classof(h))) return TRUE;
  printwindow(h, 0);
  EnumChildWindows(h, listchild, 0);
  return TRUE;
}

int list() {
  EnumWindows(listtop, 0);
  HWND fg = GetForegroundWindow();
  std::printf("foreground=%s\n", fg ? utf8(classof(fg)).c_str() : "");
  return 0;
}

int closewindow(const wchar_t* name) {
  HWND h = FindWindowW(name, nullptr);
  if (!h) return 1;
  PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  PostMessageW(h, WM_CLOSE, 0, 0);
  return 0;
}

int steal() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KestrovaProbe";
  RegisterClassW(&wc);
  HWND h = CreateWindowExW(WS_EX_TOPMOST, L"KestrovaProbe", L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           100, 100, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
  SetForegroundWindow(h);
  SetActiveWindow(h);
  DWORD start = GetTickCount();
  bool stolen = GetForegroundWindow() == h;
  while (GetTickCount() - start < 3000) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    HWND fg = GetForegroundWindow();
    if (fg && classof(fg) == L"Tfkestrova") {
      std::printf("stolen=%d back after %lu ms\n", stolen ? 1 : 0, GetTickCount() - start);
      DestroyWindow(h);
      return 0;
    }
    Sleep(20);
  }
  std::printf("stolen=%d never\n", stolen ? 1 : 0);
  DestroyWindow(h);
  return 1;
}

int starttime(const wchar_t* windowclass, const wchar_t* commandline) {
  std::wstring line = commandline;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  LARGE_INTEGER frequency, start, shown;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;
  HWND h = nullptr;
  for (;;) {
    h = FindWindowW(windowclass, nullptr);
    if (h && IsWindowVisible(h)) break;
    if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) {
      std::printf("ended before showing a window\n");
      return 1;
    }
  }
  QueryPerformanceCounter(&shown);
  // Let it settle (first paint, timers), then read its peak.
  Sleep(1500);
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(pi.hProcess, &counters, sizeof(counters));
  double ms = 1000.0 * static_cast<double>(shown.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  std::printf("shown_ms=%.1f peak_kb=%llu\n", ms, static_cast<unsigned long long>(counters.PeakWorkingSetSize / 1024));
  std::fflush(stdout);
  if (std::wstring(windowclass) == L"Tfkestrova") {
    std::uint32_t number = 4242;
    PostMessageW(h, kestrova::quitrequestmessage, number, kestrova::quitcheck(number));
  } else {
    PostMessageW(h, WM_CLOSE, 0, 0);
  }
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring command = argc > 1 ? argv[1] : L"list";
  if (command == L"list") return list();
  if (command == L"close" && argc > 2) return closewindow(argv[2]);
  if (command == L"steal") return steal();
  if (command == L"starttime" && argc > 3) return starttime(argv[2], argv[3]);
  if (command == L"quitcheck" && argc > 2) {
    std::printf("%lu\n", static_cast<unsigned long>(kestrova::quitcheck(static_cast<std::uint32_t>(wcstoul(argv[2], nullptr, 10)))));
    return 0;
  }
  if (command == L"quit" && argc > 3) {
    HWND h = FindWindowW(L"Tfkestrova", nullptr);
    if (!h) return 1;
    PostMessageW(h, kestrova::quitrequestmessage, static_cast<WPARAM>(wcstoul(argv[2], nullptr, 10)),
                 static_cast<LPARAM>(wcstoul(argv[3], nullptr, 10)));
    return 0;
  }
  std::fprintf(stderr, "usage: kestrova_probe list|close <class>|quit <n> <check>|quitcheck <n>|steal\n");
  return 2;
}

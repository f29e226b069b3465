#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/DvUtils.h"

namespace kestrova {
namespace {

HWND makewindow(const wchar_t* title) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KestrovaForegroundTest";
    RegisterClassW(&wc);
    registered = true;
  }
  HWND window = CreateWindowExW(0, L"KestrovaForegroundTest", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                                100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  return window;
}

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(WindowsForeground, BringsAWindowToTheFrontAndRestoresIt) {
  HWND first = makewindow(L"first");
  HWND second = makewindow(L"second");
  ASSERT_TRUE(first && second);
  pump();
  SetForegroundWindow(second);
  pump();

  EXPECT_TRUE(forceforeground(first));
  EXPECT_EQ(GetForegroundWindow(), first);
  EXPECT_FALSE(forceforeground(first));  // already in front: nothing more to do

  ShowWindow(first, SW_MINIMIZE);
  pump();
  ASSERT_TRUE(IsIconic(first));
  forceforeground(first);
  EXPECT_FALSE(IsIconic(first));  // restored first, whatever the result
  EXPECT_FALSE(forceforeground(nullptr));

  DestroyWindow(first);
  DestroyWindow(second);
}

}  // namespace
}  // namespace kestrova

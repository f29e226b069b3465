#include "foundation/quitrequest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

namespace kestrova {
namespace {

std::vector<bool> received;

LRESULT CALLBACK testproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == quitrequestmessage) {
    received.push_back(isquitrequest(wparam, static_cast<std::uintptr_t>(lparam)));
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The pair survives a real posted message, also when the check value has its
// top bit set (LPARAM is signed).
TEST(Quitrequestmessage, ThePostedPairIsRecognised) {
  WNDCLASSW windowclass{};
  windowclass.lpfnWndProc = testproc;
  windowclass.hInstance = GetModuleHandleW(nullptr);
  windowclass.lpszClassName = L"Kestrovaquittest";
  ASSERT_NE(RegisterClassW(&windowclass), 0);
  HWND window = CreateWindowExW(0, L"Kestrovaquittest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                windowclass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  std::uint32_t hightop = 0;
  while ((quitcheck(hightop) & 0x80000000u) == 0) ++hightop;
  const std::uint32_t tick = GetTickCount() >> 1;
  const std::vector<std::pair<WPARAM, LPARAM>> posts = {
      {tick, static_cast<LPARAM>(quitcheck(tick))},
      {hightop, static_cast<LPARAM>(quitcheck(hightop))},
      {tick, static_cast<LPARAM>(quitcheck(tick) ^ 1u)},
      {hightop, static_cast<LPARAM>(static_cast<std::int32_t>(quitcheck(hightop)))},  // sign-extended
      {hightop, static_cast<LPARAM>(quitcheck(hightop)) | (LPARAM{1} << 40)},
  };
  received.clear();
  for (const auto& [w, l] : posts) ASSERT_TRUE(PostMessageW(window, quitrequestmessage, w, l));
  MSG message;
  while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(received, (std::vector<bool>{true, true, false, true, false}));
  DestroyWindow(window);
}

}  // namespace
}  // namespace kestrova

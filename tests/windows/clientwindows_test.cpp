#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "client/clientwindows_win32.h"
#include "winui/application.h"

namespace kestrova {
namespace {

using winui::scale;

std::wstring classof(HWND h) {
  wchar_t name[64] = {};
  GetClassNameW(h, name, 64);
  return name;
}

RECT inparent(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void expectplaced(HWND h, int left, int top, int width, int height, int dpi, const char* what) {
  RECT r = inparent(h);
  EXPECT_EQ(r.left, scale(left, dpi)) << what;
  EXPECT_EQ(r.top, scale(top, dpi)) << what;
  EXPECT_EQ(r.right - r.left, scale(width, dpi)) << what;
  EXPECT_EQ(r.bottom - r.top, scale(height, dpi)) << what;
}

// The four windows as the client creates them, without rules behind them.
struct windows {
  Tfkestrova lock;
  Tfbusy busy;
  Tflock confirm;
  Tfreminder reminder;
  explicit windows(bool admin) {
    winui::application::instance().setmainform(&lock);
    lockscreeninfo info{L"1.0.0.0", L"Kestrova 1.0", admin};
    lock.setinfo(info);
    lock.create();
    busy.create();
    confirm.create();
    reminder.create();
  }
  ~windows() { winui::application::instance().setmainform(nullptr); }
};

TEST(ClientWindows, ClassNamesAndFrames) {
  windows w(false);
  struct row {
    winui::form& f;
    const wchar_t* name;
    DWORD style, nostyle, exstyle;
  } rows[] = {
      {w.lock, L"Tfkestrova", WS_POPUP, WS_CAPTION | WS_SYSMENU, WS_EX_TOPMOST},
      {w.busy, L"Tfbusy", WS_CAPTION, WS_SYSMENU, WS_EX_TOPMOST | WS_EX_TOOLWINDOW},
      {w.confirm, L"Tflock", WS_CAPTION | WS_SYSMENU, 0, WS_EX_TOPMOST | WS_EX_DLGMODALFRAME},
      {w.reminder, L"Tfreminder", WS_CAPTION | WS_SYSMENU, 0, WS_EX_TOPMOST | WS_EX_DLGMODALFRAME},
  };
  for (auto& r : rows) {
    EXPECT_EQ(classof(r.f.handle()), r.name);
    DWORD style = static_cast<DWORD>(GetWindowLongW(r.f.handle(), GWL_STYLE));
    DWORD exstyle = static_cast<DWORD>(GetWindowLongW(r.f.handle(), GWL_EXSTYLE));
    EXPECT_EQ(style & r.style, r.style) << r.f.classname().size();
    EXPECT_EQ(style & r.nostyle, 0u);
    EXPECT_EQ(exstyle & r.exstyle, r.exstyle);
  }
  int dpi = w.busy.dpi();
  EXPECT_EQ(w.busy.clientsize().cx, scale(112, dpi));
  EXPECT_EQ(w.busy.clientsize().cy, scale(56, dpi));
  EXPECT_EQ(w.confirm.clientsize().cx, scale(248, dpi));
  EXPECT_EQ(w.reminder.clientsize().cy, scale(136, dpi));
  EXPECT_EQ(w.confirm.text(), L"Confirmation");
  EXPECT_EQ(w.lock.text(), L"Kestrova 1.0");
  EXPECT_EQ(w.busy.text(), L"Kestrova 1.0");
  EXPECT_EQ(w.reminder.text(), L"Kestrova 1.0");
}

TEST(ClientWindows, LockScreenDesign) {
  windows w(false);
  Tfkestrova& f = w.lock;
  int dpi = f.dpi();
  expectplaced(f.sbunlock.handle(), 32, 32, 129, 41, dpi, "sbunlock");
  expectplaced(f.sbx.handle(), 32, 88, 65, 25, dpi, "sbx");
  EXPECT_FALSE(f.sbx.visible()) << "the exit button only with ADMIN";
  RECT p = inparent(f.ppassword.handle());
  EXPECT_EQ(p.right - p.left, scale(297, dpi));
  EXPECT_EQ(p.bottom - p.top, scale(225, dpi));
  EXPECT_FALSE(f.ppassword.visible());
  EXPECT_FALSE(f.pshutdownmenu.visible());
  EXPECT_FALSE(f.pabout.visible());
  expectplaced(f.epassword.handle(), 112, 56, 161, 21, dpi, "epassword");
  expectplaced(f.bpok.handle(), 137, 176, 65, 25, dpi, "bpok");
  expectplaced(f.bcancel.handle(), 208, 176, 65, 25, dpi, "bcancel");
  expectplaced(f.baok.handle(), 120, 224, 73, 25, dpi, "baok");
  expectplaced(f.sbshutdown.handle(), 32, 16, 25, 25, dpi, "sbshutdown");
  EXPECT_EQ(SendMessageW(f.epassword.handle(), EM_GETPASSWORDCHAR, 0, 0), L'*');
  EXPECT_EQ(SendMessageW(f.sehour.handle(), EM_GETLIMITTEXT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(f.seminute.handle(), EM_GETLIMITTEXT, 0, 0), 2);
  // English texts built in.
  EXPECT_EQ(f.sbunlock.text(), L"Unlock");
  EXPECT_EQ(f.sbx.text(), L"Konec");
  EXPECT_EQ(f.stunlock.text(), L"Unlock the computer");
  EXPECT_EQ(f.cbfirewall.text(), L"Disable surfing on the internet");
  EXPECT_EQ(f.lversion.text(), L"Version 1.0.0.0");
  EXPECT_EQ(f.lshutdown.text(), L"Shutdown");
  // The tab order of the unlock panel.
  f.ppassword.show();
  std::vector<HWND> order;
  HWND h = f.epassword.handle();
  for (int i = 0; i < 7; ++i) {
    order.push_back(h);
    h = GetNextDlgTabItem(f.ppassword.handle(), h, FALSE);
  }
  std::vector<HWND> expected{f.epassword.handle(), f.sehour.handle(), f.seminute.handle(), f.cbfirewall.handle(),
                             f.bpok.handle(),      f.bcancel.handle(), f.epassword.handle()};
  EXPECT_EQ(order, expected);
}

TEST(ClientWindows, ExitButtonWithAdmin) {
  windows w(true);
  EXPECT_TRUE(w.lock.sbx.visible());
}

TEST(ClientWindows, BusyWindowAndReminder) {
  windows w(false);
  int dpi = w.busy.dpi();
  expectplaced(w.busy.sblogout.handle(), 0, 36, 112, 19, dpi, "sblogout");
  RECT l = inparent(w.busy.lltime.handle());
  EXPECT_EQ(l.left, scale(2, dpi));
  EXPECT_EQ(w.busy.lltime.text(), L"Time:");
  EXPECT_EQ(w.busy.sblogout.text(), L"Lock the computer");
  // Alt+F4 on the busy window does nothing; on the reminder it hides it.
  w.busy.show();
  SendMessageW(w.busy.handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(w.busy.visible());
  w.reminder.show();
  SendMessageW(w.reminder.handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(w.reminder.visible());
  EXPECT_TRUE(IsWindow(w.reminder.handle()));
  expectplaced(w.reminder.bok.handle(), 104, 96, 73, 25, dpi, "bok");
  expectplaced(w.confirm.bbok.handle(), 48, 64, 73, 25, dpi, "bbok");
  EXPECT_EQ(w.confirm.bbok.text(), L"Yes");
  EXPECT_EQ(w.confirm.bbcancel.text(), L"No");
}

}  // namespace
}  // namespace kestrova

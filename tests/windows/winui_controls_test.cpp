#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "winui/controls.h"
#include "winui/window.h"
#include "winui_testing.h"

namespace kestrova {
namespace {

using namespace winui;
using testing::pumpfor;
using testing::pumpuntil;

formargs plainform() {
  formargs args;
  args.classname = L"Tfcontrols";
  args.caption = L"Controls";
  args.clientwidth = 400;
  args.clientheight = 300;
  return args;
}

DWORD styleof(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)); }

TEST(WinuiControls, SpinBoxRangeLengthAndValue) {
  form f(plainform());
  spinbox hours;
  f.oncreate = [&] { hours.create(f, {{112, 88, 41, 22}, 0, 59, 2, 1}); };
  ASSERT_TRUE(f.create());
  EXPECT_EQ(SendMessageW(hours.handle(), EM_GETLIMITTEXT, 0, 0), 2);
  EXPECT_TRUE(styleof(hours.handle()) & ES_NUMBER);
  ASSERT_NE(hours.updownhandle(), nullptr);
  int low = -1, high = -1;
  SendMessageW(hours.updownhandle(), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 59);
  EXPECT_EQ(hours.value(), 1);
  struct row {
    const wchar_t* typed;
    int value;
  } rows[] = {{L"0", 0}, {L"7", 7}, {L"59", 59}, {L"75", 59}, {L"", 0}, {L"x", 0}, {L"1x", 0}, {L"007", 7}};
  for (auto r : rows) {
    SetWindowTextW(hours.handle(), r.typed);
    EXPECT_EQ(hours.value(), r.value) << std::wstring(r.typed).size();
  }
  hours.setvalue(90);
  EXPECT_EQ(hours.text(), L"59");
  hours.setvalue(30);
  EXPECT_EQ(hours.text(), L"30");
  // The arrows stay inside the design width.
  RECT box = hours.bounds();
  RECT arrows;
  GetWindowRect(hours.updownhandle(), &arrows);
  MapWindowPoints(nullptr, f.handle(), reinterpret_cast<POINT*>(&arrows), 2);
  int dpi = f.dpi();
  EXPECT_LE(arrows.right, scale(112 + 41, dpi) + 1);
  EXPECT_GE(box.left, scale(112, dpi));
  // The up arrow counts up.
  SendMessageW(hours.updownhandle(), UDM_SETPOS32, 0, 31);
  EXPECT_EQ(hours.value(), 31);
}

TEST(WinuiControls, PasswordEditCheckBoxAndLabels) {
  form f(plainform());
  edit password;
  checkbox firewall;
  statictext title;
  label caption, message;
  int changes = 0, clicks = 0;
  f.oncreate = [&] {
    password.create(f, {{112, 56, 161, 21}, L"", true});
    firewall.create(f, {{24, 120, 249, 17}, L"Disable surfing on the internet"});
    fontspec bold{L"Tahoma", 13, true};
    title.create(f, {{24, 25, 249, 17}, L"Unlock the computer", &bold, textalign::center, false, true});
    caption.create(f, {{24, 58}, L"Enter password:"});
    message.create(f, {{24, 148, 249, 13}, L"", nullptr, textalign::center, false, false, COLOR_HOTLIGHT});
  };
  ASSERT_TRUE(f.create());
  password.onchange = [&] { ++changes; };
  firewall.onclick = [&] { ++clicks; };
  EXPECT_EQ(SendMessageW(password.handle(), EM_GETPASSWORDCHAR, 0, 0), L'*');
  password.settext(L"Secret 1");
  EXPECT_EQ(password.text(), L"Secret 1") << "typed exactly, blanks and case kept";
  EXPECT_GE(changes, 1);
  password.clear();
  EXPECT_EQ(password.text(), L"");

  EXPECT_FALSE(firewall.checked());
  SendMessageW(firewall.handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(firewall.checked());
  EXPECT_EQ(clicks, 1);
  firewall.setchecked(false);
  EXPECT_FALSE(firewall.checked());

  EXPECT_TRUE(styleof(title.handle()) & WS_BORDER);
  EXPECT_EQ(styleof(title.handle()) & SS_TYPEMASK, static_cast<DWORD>(SS_CENTER));
  LOGFONTW lf{};
  GetObjectW(title.currentfont(), sizeof(lf), &lf);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfHeight, -scale(13, f.dpi()));
  EXPECT_STREQ(lf.lfFaceName, L"Tahoma");

  // A label without a design size fits its text.
  RECT before = caption.bounds();
  EXPECT_GT(before.right - before.left, 0);
  caption.setcaption(L"Enter the password of the parent:");
  RECT after = caption.bounds();
  EXPECT_GT(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.left, scale(24, f.dpi()));

  // Labels take their parent's background; the message its own colour.
  HDC dc = GetDC(message.handle());
  HBRUSH brush = reinterpret_cast<HBRUSH>(
      SendMessageW(f.handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(message.handle())));
  EXPECT_EQ(brush, f.backgroundbrush());
  // The hot-light colour, or a dark blue where the system's is hard to read.
  COLORREF text = GetTextColor(dc);
  auto lum = [](COLORREF c) { return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000; };
  EXPECT_TRUE(text == GetSysColor(COLOR_HOTLIGHT) || text == RGB(0, 102, 204));
  EXPECT_GT(std::abs(lum(text) - lum(f.color())), 90) << "readable on the panel";
  ReleaseDC(message.handle(), dc);
}

TEST(WinuiControls, ButtonsRolesAndRouting) {
  form f(plainform());
  panel p;
  button ok, cancel, inner;
  int okclicks = 0, innerclicks = 0;
  f.oncreate = [&] {
    ok.create(f, {{137, 176, 65, 25}, L"OK", buttonrole::isdefault});
    cancel.create(f, {{208, 176, 65, 25}, L"Cancel", buttonrole::cancel});
    p.create(f, {{10, 10, 120, 80}});
    inner.create(p, {{8, 8, 73, 25}, L"Inner"});
  };
  ASSERT_TRUE(f.create());
  f.show();
  ok.onclick = [&] { ++okclicks; };
  inner.onclick = [&] { ++innerclicks; };
  EXPECT_EQ(styleof(ok.handle()) & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(styleof(cancel.handle()) & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
  EXPECT_TRUE(GetWindowLongW(p.handle(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT) << "Tab goes into panels";
  SendMessageW(inner.handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(innerclicks, 1) << "WM_COMMAND of a panel's child reaches its wrapper";
  inner.setfocus();
  EXPECT_TRUE(f.dialogkey(VK_RETURN));
  EXPECT_EQ(innerclicks, 2) << "Enter clicks the focused button";
  SetFocus(f.handle());
  EXPECT_TRUE(f.dialogkey(VK_RETURN));
  EXPECT_EQ(okclicks, 1);
  ok.setenabled(false);
  EXPECT_FALSE(f.dialogkey(VK_RETURN)) << "a disabled default button takes no Enter";
  EXPECT_EQ(okclicks, 1);
  // A hidden panel hides its children with it.
  p.hide();
  EXPECT_FALSE(IsWindowVisible(inner.handle()));
  p.show();
  EXPECT_TRUE(IsWindowVisible(inner.handle()));
}

// Renders a window the way it paints itself; a pixel from that.
COLORREF pixelof(HWND window, int x, int y) {
  RECT r;
  GetClientRect(window, &r);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, r.right, r.bottom);
  HGDIOBJ old = SelectObject(dc, bmp);
  SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return c;
}

TEST(WinuiControls, SpeedButtonsClickAndShowWhatLiesBeneath) {
  formargs args = plainform();
  args.border = borderstyle::none;
  form f(args);
  image background;
  speedbutton flat, raised;
  int clicks = 0;
  f.oncreate = [&] {
    background.create(f, {{0, 0, 0, 0, akleft | aktop, true}, true, true});
    flat.create(f, {{16, 244, 33, 32, akleft | akbottom}, L"", nullptr, true, 2, 3});
    raised.create(f, {{32, 32, 129, 41}, L"Unlock", nullptr, false, 1});
  };
  ASSERT_TRUE(f.create());
  f.setcolor(RGB(0, 0, 0));
  f.show();
  // A plain red picture under everything.
  background.setpicture(picture::blank(64, 64, RGB(200, 0, 0)));
  background.stretch = true;
  background.refresh();
  pumpfor(50);
  RECT fb = background.bounds();
  EXPECT_EQ(fb.right, f.clientsize().cx) << "the picture fills the window";
  EXPECT_EQ(pixelof(background.handle(), 30, 250), RGB(200, 0, 0));
  // The corner of the flat button shows the picture, the raised one its face.
  EXPECT_EQ(pixelof(flat.handle(), 1, 1), RGB(200, 0, 0));
  EXPECT_EQ(pixelof(raised.handle(), 4, 4), GetSysColor(COLOR_BTNFACE));
  // A click is a press and a release inside the button.
  flat.onclick = [&] { ++clicks; };
  SendMessageW(flat.handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(flat.handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(clicks, 1);
  SendMessageW(flat.handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(flat.handle(), WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
  EXPECT_EQ(clicks, 1) << "released outside: no click";
  EXPECT_NE(GetFocus(), flat.handle()) << "speed buttons take no focus";
  flat.setdesignposition(55, 244);
  EXPECT_EQ(flat.bounds().left, scale(55, f.dpi()));
}

}  // namespace
}  // namespace kestrova

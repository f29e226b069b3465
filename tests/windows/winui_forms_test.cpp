#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "winui/controls.h"
#include "winui/timer.h"
#include "winui/trayicon.h"
#include "winui/window.h"
#include "winui_testing.h"

namespace kestrova {
namespace {

using namespace winui;
using testing::pumpfor;
using testing::pumpuntil;

std::wstring classof(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

formargs dialogargs(const wchar_t* classname) {
  formargs args;
  args.classname = classname;
  args.caption = L"Confirmation";
  args.clientwidth = 248;
  args.clientheight = 104;
  args.border = borderstyle::dialog;
  args.stayontop = true;
  args.position = formposition::screencenter;
  return args;
}

// The forms that other programs look for by class name.
TEST(WinuiForms, ClassNamesCaptionsAndClientSize) {
  for (const wchar_t* name : {L"Tfkestrova", L"Tfbusy", L"Tflock", L"Tfreminder", L"Tfmain"}) {
    form f(dialogargs(name));
    ASSERT_TRUE(f.create());
    EXPECT_EQ(classof(f.handle()), name);
    EXPECT_EQ(FindWindowW(name, nullptr), f.handle());
    EXPECT_EQ(f.text(), L"Confirmation");
    int dpi = dpiof(f.handle());
    EXPECT_EQ(f.clientsize().cx, scale(248, dpi));
    EXPECT_EQ(f.clientsize().cy, scale(104, dpi));
    EXPECT_TRUE(GetWindowLongW(f.handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(f.visible());
  }
  EXPECT_EQ(FindWindowW(L"Tflock", nullptr), nullptr) << "destroying the object destroys the window";
}

TEST(WinuiForms, BorderStyles) {
  struct row {
    borderstyle border;
    bool bordericons;
    DWORD style, nostyle, exstyle;
  } rows[] = {
      {borderstyle::none, false, WS_POPUP, WS_CAPTION | WS_SYSMENU, 0},
      {borderstyle::toolwindow, false, WS_CAPTION, WS_SYSMENU, WS_EX_TOOLWINDOW},
      {borderstyle::dialog, true, WS_CAPTION | WS_SYSMENU, WS_THICKFRAME, WS_EX_DLGMODALFRAME},
  };
  for (const auto& r : rows) {
    formargs args = dialogargs(L"Tfborder");
    args.border = r.border;
    args.bordericons = r.bordericons;
    form f(args);
    ASSERT_TRUE(f.create());
    DWORD style = static_cast<DWORD>(GetWindowLongW(f.handle(), GWL_STYLE));
    DWORD exstyle = static_cast<DWORD>(GetWindowLongW(f.handle(), GWL_EXSTYLE));
    EXPECT_EQ(style & r.style, r.style);
    EXPECT_EQ(style & r.nostyle, 0u);
    EXPECT_EQ(exstyle & r.exstyle, r.exstyle);
  }
}

TEST(WinuiForms, CreateShowAndCloseHandlers) {
  form f(dialogargs(L"Tfreminder"));
  int created = 0, shown = 0, destroyed = 0;
  bool visibleinshow = true;
  f.oncreate = [&] { ++created; };
  f.onshow = [&] {
    ++shown;
    visibleinshow = f.visible();
  };
  f.ondestroy = [&] { ++destroyed; };
  closeaction answer = closeaction::none;
  f.onclose = [&](closeaction& action) {
    EXPECT_EQ(action, closeaction::hide) << "a form that is not the main form hides by default";
    action = answer;
  };
  ASSERT_TRUE(f.create());
  EXPECT_EQ(created, 1);
  f.show();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(visibleinshow) << "the show handler runs before the window appears";
  EXPECT_TRUE(f.visible());

  // Alt+F4 and the close command both arrive as WM_CLOSE.
  SendMessageW(f.handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  SendMessageW(f.handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(f.visible()) << "caNone keeps the window open";
  answer = closeaction::hide;
  SendMessageW(f.handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(f.visible());
  EXPECT_TRUE(IsWindow(f.handle()));
  f.destroywindow();
  f.destroywindow();
  EXPECT_EQ(destroyed, 1);
}

TEST(WinuiForms, ScreenCentre) {
  form f(dialogargs(L"Tflock"));
  ASSERT_TRUE(f.create());
  f.show();
  RECT r = f.windowrect();
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
  EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2);
}

// A confirmation with Yes (default) and No (cancel).
struct confirmation {
  form f{dialogargs(L"Tflock")};
  button yes, no;
  confirmation() {
    f.oncreate = [this] {
      yes.create(f, {{48, 64, 73, 25}, L"Yes", buttonrole::isdefault, mryes});
      no.create(f, {{128, 64, 73, 25}, L"No", buttonrole::cancel, mrno});
    };
    f.create();
  }
};

TEST(WinuiForms, ModalResults) {
  struct row {
    const char* what;
    std::function<void(confirmation&)> act;
    int expected;
  } rows[] = {
      {"Yes clicked", [](confirmation& c) { SendMessageW(c.yes.handle(), BM_CLICK, 0, 0); }, mryes},
      {"No clicked", [](confirmation& c) { SendMessageW(c.no.handle(), BM_CLICK, 0, 0); }, mrno},
      {"close box", [](confirmation& c) { PostMessageW(c.f.handle(), WM_CLOSE, 0, 0); }, mrcancel},
      {"ended from outside", [](confirmation& c) { c.f.setmodalresult(mrcancel); }, mrcancel},
      {"Enter", [](confirmation&) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1); }, mryes},
      {"Escape", [](confirmation&) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1); }, mrno},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.what);
    confirmation c;
    form other(dialogargs(L"Tfbusy"));
    ASSERT_TRUE(other.create());
    other.show();
    timer t;
    t.setinterval(50);
    bool disabledwhilemodal = false;
    t.ontimer = [&] {
      t.setenabled(false);
      EXPECT_TRUE(c.f.modal());
      disabledwhilemodal = !IsWindowEnabled(other.handle());
      r.act(c);
    };
    t.setenabled(true);
    EXPECT_EQ(c.f.showmodal(), r.expected);
    EXPECT_TRUE(disabledwhilemodal) << "other forms take no input during the modal run";
    EXPECT_TRUE(IsWindowEnabled(other.handle()));
    EXPECT_FALSE(c.f.visible());
    EXPECT_FALSE(c.f.modal());
  }
}

TEST(WinuiForms, TimersRunInTheMessageLoop) {
  auto& app = application::instance();
  timer fast, slow;
  int fastticks = 0, slowticks = 0;
  fast.setinterval(20);
  slow.setinterval(200);
  fast.ontimer = [&] {
    if (++fastticks == 5) {
      fast.setenabled(false);
      app.terminate();
    }
  };
  slow.ontimer = [&] { ++slowticks; };
  fast.setenabled(true);
  slow.setenabled(true);
  EXPECT_TRUE(fast.enabled());
  DWORD start = GetTickCount();
  app.run();
  DWORD took = GetTickCount() - start;
  EXPECT_EQ(fastticks, 5);
  EXPECT_FALSE(fast.enabled());
  EXPECT_GE(took, 80u);
  EXPECT_EQ(slowticks, 0);
  slow.setenabled(false);
  pumpfor(300);
  EXPECT_EQ(slowticks, 0) << "a stopped timer stays silent";
}

TEST(WinuiForms, HandlerExceptionsGoToTheApplication) {
  auto& app = application::instance();
  std::vector<std::wstring> reported;
  app.onexception = [&](const std::wstring& message) { reported.push_back(message); };
  form f(dialogargs(L"Tfthrow"));
  button b;
  int clicks = 0;
  f.oncreate = [&] { b.create(f, {{8, 8, 73, 25}, L"Go"}); };
  ASSERT_TRUE(f.create());
  b.onclick = [&] {
    ++clicks;
    throw std::runtime_error("disk full");
  };
  f.onshow = [] { throw 42; };
  SendMessageW(b.handle(), BM_CLICK, 0, 0);
  f.show();
  SendMessageW(b.handle(), BM_CLICK, 0, 0);
  timer t;
  t.setinterval(10);
  t.ontimer = [&] { throw std::logic_error("in a timer"); };
  t.setenabled(true);
  pumpuntil([&] { return reported.size() >= 4; });
  t.setenabled(false);
  ASSERT_GE(reported.size(), 4u);
  EXPECT_EQ(reported[0], L"disk full");
  EXPECT_EQ(reported[1], L"Unknown exception");
  EXPECT_EQ(reported[2], L"disk full");
  EXPECT_EQ(reported[3], L"in a timer");
  EXPECT_EQ(clicks, 2) << "the window goes on working";
  app.onexception = nullptr;
}

TEST(WinuiForms, KeyPreviewSeesKeysBeforeTheControls) {
  formargs args = dialogargs(L"Tfkeys");
  args.keypreview = true;
  form f(args);
  edit e;
  std::vector<WORD> keys;
  f.oncreate = [&] { e.create(f, {{8, 8, 100, 21}, L""}); };
  f.onkeydown = [&](WORD key, bool& handled) {
    keys.push_back(key);
    handled = key == VK_F1 || key == VK_RETURN;
  };
  ASSERT_TRUE(f.create());
  f.show();
  SetForegroundWindow(f.handle());
  e.setfocus();
  PostMessageW(e.handle(), WM_KEYDOWN, VK_F1, 1);
  PostMessageW(e.handle(), WM_KEYDOWN, 'A', 1);
  PostMessageW(e.handle(), WM_KEYDOWN, VK_RETURN, 1);
  pumpuntil([&] { return keys.size() >= 3; });
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], VK_F1);
  EXPECT_EQ(keys[1], 'A');
  EXPECT_EQ(keys[2], VK_RETURN);
  pumpuntil([&] { return !e.text().empty(); }, 500);
  EXPECT_EQ(e.text(), L"a") << "a key not handled reaches the control";
}

TEST(WinuiForms, DpiScalingOfLayoutAndFonts) {
  formargs args = dialogargs(L"Tfdpi");
  args.border = borderstyle::none;
  args.clientwidth = 800;
  args.clientheight = 600;
  form f(args);
  label l;
  speedbutton corner;
  panel p;
  button inpanel;
  f.oncreate = [&] {
    l.create(f, {{10, 20, 50, 15}, L"Time:"});
    corner.create(f, {{16, 544, 33, 32, akleft | akbottom}, L"", nullptr, true});
    p.create(f, {{264, 88, 297, 225}});
    inpanel.create(p, {{137, 176, 65, 25}, L"OK"});
  };
  ASSERT_TRUE(f.create());
  struct row {
    int dpi;
  } rows[] = {{96}, {120}, {144}, {192}};
  for (auto r : rows) {
    SCOPED_TRACE(r.dpi);
    f.rescale(r.dpi);
    EXPECT_EQ(f.dpi(), r.dpi);
    EXPECT_EQ(f.clientsize().cx, scale(800, r.dpi));
    RECT b = l.bounds();
    EXPECT_EQ(b.left, scale(10, r.dpi));
    EXPECT_EQ(b.top, scale(20, r.dpi));
    EXPECT_EQ(b.right - b.left, scale(50, r.dpi));
    RECT c = corner.bounds();
    EXPECT_EQ(c.top, scale(600, r.dpi) - scale(600 - 544 - 32, r.dpi) - scale(32, r.dpi));
    RECT ip = inpanel.bounds();
    EXPECT_EQ(ip.left, scale(137, r.dpi));
    EXPECT_EQ(ip.bottom - ip.top, scale(25, r.dpi));
    LOGFONTW lf{};
    GetObjectW(l.currentfont(), sizeof(lf), &lf);
    EXPECT_EQ(lf.lfHeight, -scale(11, r.dpi));
  }
  // Bottom-anchored controls keep their distance to the bottom edge.
  f.rescale(96);
  f.setbounds(0, 0, 1024, 768);
  RECT c = corner.bounds();
  EXPECT_EQ(c.left, 16);
  EXPECT_EQ(c.top, 768 - 24 - 32);
  // WM_DPICHANGED takes the suggested rectangle and the new DPI.
  RECT suggested{0, 0, 1200, 900};
  SendMessageW(f.handle(), 0x02E0, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(inpanel.bounds().left, scale(137, 144));
}

TEST(WinuiForms, TrayIconHintAndClick) {
  trayicon tray;
  tray.create(1, L"Kestrova 1.0");
  EXPECT_EQ(tray.hint(), L"Kestrova 1.0");
  ASSERT_NE(tray.handle(), nullptr);
  wchar_t name[64] = {};
  GetClassNameW(tray.handle(), name, 64);
  EXPECT_STREQ(name, L"KestrovaTray");
  int clicks = 0;
  tray.onclick = [&] { ++clicks; };
  PostMessageW(tray.handle(), WM_APP + 1, 1, WM_MOUSEMOVE);
  PostMessageW(tray.handle(), WM_APP + 1, 1, WM_LBUTTONUP);
  pumpuntil([&] { return clicks > 0; }, 1000);
  EXPECT_EQ(clicks, 1);
  tray.sethint(L"Kestrova 1.1");
  EXPECT_EQ(tray.hint(), L"Kestrova 1.1");
}

TEST(WinuiForms, MessageBoxTextCaptionAndFlags) {
  timer t;
  t.setinterval(100);
  std::wstring text;
  bool hasicon = false;
  t.ontimer = [&] {
    HWND box = FindWindowW(L"#32770", L"Kestrova");
    if (!box || !IsWindowVisible(box)) return;
    t.setenabled(false);
    // The text's control id differs between systems: take the static with text.
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      wchar_t buffer[512] = {};
      GetWindowTextW(c, buffer, 512);
      if (classof(c) == L"Static" && buffer[0]) text = buffer;
      if (classof(c) == L"Static" && SendMessageW(c, STM_GETICON, 0, 0)) hasicon = true;
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  };
  t.setenabled(true);
  int answer = messagebox(nullptr, L"First line\r\n\r\nSecond line", L"Kestrova",
                          MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
  EXPECT_EQ(answer, IDOK);
  EXPECT_TRUE(hasicon) << "the information icon";
  EXPECT_EQ(text, L"First line\r\n\r\nSecond line");
}

TEST(WinuiForms, TextsFromTheResourceModule) {
  auto& app = application::instance();
  EXPECT_EQ(loadtext(100), L"Built-in text");
  EXPECT_EQ(loadtext(999), L"");
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring module = path;
  module = module.substr(0, module.find_last_of(L'.')) + L".tst";
  modulehandle language(LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_TRUE(language) << "the test's language module is built beside it";
  form f(dialogargs(L"Tftexts"));
  label l;
  f.ontexts = [&] { l.setcaption(loadtext(100)); };
  f.oncreate = [&] {
    l.create(f, {{8, 8}, L""});
    f.ontexts();
  };
  ASSERT_TRUE(f.create());
  EXPECT_EQ(l.text(), L"Built-in text");
  int before = l.bounds().right;
  app.setresourcemodule(language.get());
  app.reloadtexts();
  EXPECT_EQ(l.text(), L"Text of the module");
  EXPECT_GT(l.bounds().right, before) << "a self-sized label grows with its text";
  EXPECT_EQ(loadtext(101), L"Only built in") << "a text the module lacks comes from the program";
  app.setresourcemodule(nullptr);
  app.reloadtexts();
  EXPECT_EQ(l.text(), L"Built-in text");
}

TEST(WinuiForms, DeactivateIsReportedOncePerChange) {
  auto& app = application::instance();
  int deactivations = 0;
  app.ondeactivate = [&] { ++deactivations; };
  app.activeappchanged(true);
  app.activeappchanged(false);
  app.activeappchanged(false);  // every window of ours hears the same change
  app.activeappchanged(true);
  app.activeappchanged(false);
  EXPECT_EQ(deactivations, 2);
  app.ondeactivate = nullptr;
}

TEST(WinuiForms, MainFormCloseEndsTheLoop) {
  auto& app = application::instance();
  formargs args = dialogargs(L"Tfmainclose");
  form f(args);
  ASSERT_TRUE(f.create());
  form* previous = app.mainform();
  app.setmainform(&f);
  f.show();
  PostMessageW(f.handle(), WM_CLOSE, 0, 0);
  app.run();
  EXPECT_TRUE(app.terminated());
  app.setmainform(previous);
}

TEST(WinuiHandles, MoveOnlyAndClosing) {
  HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  kernelhandle a(raw);
  kernelhandle b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), raw);
  DWORD flags;
  EXPECT_TRUE(GetHandleInformation(raw, &flags));
  kernelhandle c(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  c = std::move(b);  // closes c's own event
  EXPECT_EQ(c.get(), raw);
  c.reset();
  EXPECT_FALSE(GetHandleInformation(raw, &flags)) << "reset closes the handle";
  findhandle none;
  EXPECT_FALSE(none) << "INVALID_HANDLE_VALUE means none for find handles";
  static_assert(!std::is_copy_constructible_v<kernelhandle>);
  static_assert(!std::is_copy_assignable_v<regkey>);
}

}  // namespace
}  // namespace kestrova

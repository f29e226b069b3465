#include "winui/window.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "winui/controls.h"

namespace kestrova::winui {

namespace {

using getdpiforwindow = UINT(WINAPI*)(HWND);

getdpiforwindow dpiforwindow() noexcept {
  static auto fn = reinterpret_cast<getdpiforwindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return fn;
}

}  // namespace

int dpiof(HWND window) noexcept {
  if (window) {
    if (auto fn = dpiforwindow()) {
      UINT dpi = fn(window);
      if (dpi) return static_cast<int>(dpi);
    }
  }
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : designdpi;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : designdpi;
}

HFONT fontfor(const fontspec& wanted, int dpi) noexcept {
  try {
    static std::map<std::tuple<std::wstring, int, bool>, gdiobject> fonts;
    int pixels = scale(wanted.pixels, dpi);
    auto key = std::make_tuple(wanted.face, pixels, wanted.bold);
    auto found = fonts.find(key);
    if (found != fonts.end()) return static_cast<HFONT>(found->second.get());
    LOGFONTW lf{};
    lf.lfHeight = -pixels;
    lf.lfWeight = wanted.bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(lf.lfFaceName, wanted.face.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts.emplace(key, gdiobject(font));
    return font;
  } catch (...) {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
}

// windowbase

windowbase::~windowbase() { destroy(); }

windowbase* windowbase::fromhandle(HWND window) noexcept {
  if (!window) return nullptr;
  return reinterpret_cast<windowbase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void windowbase::attach(HWND window) noexcept {
  fhandle = window;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void windowbase::destroy() noexcept {
  if (!fhandle) return;
  HWND window = fhandle;
  // The object is going away: no message may reach it any more.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  fhandle = nullptr;
  DestroyWindow(window);
}

std::wstring windowbase::text() const {
  if (!fhandle) return {};
  int length = GetWindowTextLengthW(fhandle);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  int got = GetWindowTextW(fhandle, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

void windowbase::settext(const std::wstring& text) noexcept {
  if (fhandle) SetWindowTextW(fhandle, text.c_str());
}

void windowbase::registerclass(const wchar_t* name, UINT style, HBRUSH background) noexcept {
  try {
    static std::set<std::wstring> registered;
    if (registered.count(name)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = windowproc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    if (RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) registered.insert(name);
  } catch (...) {
  }
}

LRESULT CALLBACK windowbase::windowproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  windowbase* self = nullptr;
  if (message == WM_NCCREATE) {
    auto create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    self = static_cast<windowbase*>(create->lpCreateParams);
    if (self) self->attach(window);
  } else {
    self = fromhandle(window);
  }
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  LRESULT result = self->handlemessage(message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->fhandle = nullptr;
    self->afterdestroy();
  }
  return result;
}

LRESULT windowbase::handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  return DefWindowProcW(fhandle, message, wparam, lparam);
}

// container

int container::dpi() const noexcept {
  if (fdpioverride) return fdpioverride;
  if (auto p = parentcontainer()) return p->dpi();
  return dpiof(fhandle);
}

void container::setcolor(COLORREF color) noexcept {
  fcolor = color;
  fowncolor = true;
  fbrush.reset();
  if (fhandle) InvalidateRect(fhandle, nullptr, TRUE);
}

HBRUSH container::backgroundbrush() noexcept {
  if (!fbrush) fbrush.reset(CreateSolidBrush(fcolor));
  return static_cast<HBRUSH>(fbrush.get());
}

void container::relayout() noexcept {
  for (control* child : fchildren) child->place();
}

void container::removechild(control* child) noexcept {
  fchildren.erase(std::remove(fchildren.begin(), fchildren.end(), child), fchildren.end());
}

LRESULT container::handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  switch (message) {
    case WM_COMMAND:
      if (lparam) {
        // A child's notification goes to the child's wrapper.
        if (auto child = fromhandle(reinterpret_cast<HWND>(lparam))) {
          child->oncommand(HIWORD(wparam));
          return 0;
        }
      }
      break;
    case WM_NOTIFY: {
      auto header = reinterpret_cast<NMHDR*>(lparam);
      if (auto child = fromhandle(header->hwndFrom)) return child->onnotify(header);
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT: {
      if (auto child = fromhandle(reinterpret_cast<HWND>(lparam))) {
        if (HBRUSH brush = child->oncolor(reinterpret_cast<HDC>(wparam))) return reinterpret_cast<LRESULT>(brush);
      }
      break;
    }
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(fhandle, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, backgroundbrush());
      return 1;
    }
    case WM_PRINTCLIENT: {
      RECT r;
      GetClientRect(fhandle, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, backgroundbrush());
      return 0;
    }
    case WM_SIZE:
      relayout();
      break;
    default:
      break;
  }
  return windowbase::handlemessage(message, wparam, lparam);
}

// control

control::~control() { release(); }

void control::release() noexcept {
  if (fparent) fparent->removechild(this);
  fparent = nullptr;
}

void control::setup(container& parent, const placement& where, const fontspec* font) noexcept {
  fparent = &parent;
  fplace = where;
  if (font) {
    fcontrolfont = *font;
    fownfont = true;
  }
  parent.addchild(this);
  applyfont();
  place();
}

HFONT control::currentfont() const noexcept {
  if (!fparent) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return fontfor(fownfont ? fcontrolfont : fparent->font(), fparent->dpi());
}

void control::setfont(const fontspec& wanted) noexcept {
  try {
    fcontrolfont = wanted;
  } catch (...) {
  }
  fownfont = true;
  applyfont();
  place();
}

void control::applyfont() noexcept {
  HWND h = controlhandle();
  if (!h) return;
  HFONT font = currentfont();
  if (font == fappliedfont) return;
  fappliedfont = font;
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

SIZE control::naturalsize(int dpi) noexcept { return SIZE{scale(fplace.width, dpi), scale(fplace.height, dpi)}; }

void control::place() noexcept {
  HWND h = controlhandle();
  if (!h || !fparent || !fparent->handle()) return;
  applyfont();
  RECT client;
  GetClientRect(fparent->handle(), &client);
  int dpi = fparent->dpi();
  if (fplace.fill) {
    MoveWindow(h, 0, 0, client.right, client.bottom, TRUE);
    return;
  }
  SIZE size = naturalsize(dpi);
  int pw = client.right, ph = client.bottom;
  int dw = fparent->designwidth(), dh = fparent->designheight();
  int left = scale(fplace.left, dpi), top = scale(fplace.top, dpi);
  int width = size.cx, height = size.cy;
  // Anchors keep the design's distance to the anchored edges.
  if (dw > 0 && (fplace.anchors & akright)) {
    int rightgap = scale(dw - fplace.left - fplace.width, dpi);
    if (fplace.anchors & akleft)
      width = std::max(0, pw - rightgap - left);
    else
      left = pw - rightgap - width;
  }
  if (dh > 0 && (fplace.anchors & akbottom)) {
    int bottomgap = scale(dh - fplace.top - fplace.height, dpi);
    if (fplace.anchors & aktop)
      height = std::max(0, ph - bottomgap - top);
    else
      top = ph - bottomgap - height;
  }
  MoveWindow(h, left, top, width, height, TRUE);
}

void control::setdesignposition(int left, int top) noexcept {
  fplace.left = left;
  fplace.top = top;
  place();
}

void control::movepixels(int left, int top) noexcept {
  HWND h = controlhandle();
  if (!h || !fparent) return;
  int dpi = fparent->dpi();
  fplace.left = MulDiv(left, designdpi, dpi);
  fplace.top = MulDiv(top, designdpi, dpi);
  fplace.anchors = akleft | aktop;
  RECT r = bounds();
  MoveWindow(h, left, top, r.right - r.left, r.bottom - r.top, TRUE);
}

RECT control::bounds() const noexcept {
  RECT r{};
  HWND h = controlhandle();
  if (!h || !fparent) return r;
  GetWindowRect(h, &r);
  MapWindowPoints(nullptr, fparent->handle(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void control::setvisible(bool value) noexcept {
  if (HWND h = controlhandle()) {
    if (!value && GetFocus() && (GetFocus() == h || IsChild(h, GetFocus()))) {
      // Give the focus back to the form so that keys still reach it.
      if (form* f = formof(h)) SetFocus(f->handle());
    }
    ShowWindow(h, value ? SW_SHOWNA : SW_HIDE);
  }
}

bool control::visible() const noexcept {
  HWND h = controlhandle();
  return h && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE);
}

void control::setenabled(bool value) noexcept {
  if (HWND h = controlhandle()) EnableWindow(h, value);
}

bool control::enabled() const noexcept {
  HWND h = controlhandle();
  return h && IsWindowEnabled(h);
}

void control::setfocus() noexcept {
  if (HWND h = controlhandle()) SetFocus(h);
}

bool control::focused() const noexcept {
  HWND h = controlhandle();
  return h && GetFocus() == h;
}

// form

form* formof(HWND window) noexcept {
  if (!window) return nullptr;
  HWND root = GetAncestor(window, GA_ROOT);
  for (form* f : application::instance().forms()) {
    if (f->handle() == root) return f;
  }
  return nullptr;
}

form::form(formargs args) : fargs(std::move(args)) {
  fdesignwidth = fargs.clientwidth;
  fdesignheight = fargs.clientheight;
  ffont = fargs.font;
  application::instance().registerform(this);
}

form::~form() {
  destroywindow();
  application::instance().unregisterform(this);
}

bool form::create() noexcept {
  auto& app = application::instance();
  app.initialize();
  if (fhandle) return true;
  registerclass(fargs.classname.c_str(), CS_DBLCLKS, nullptr);
  DWORD style = WS_CLIPCHILDREN;
  DWORD exstyle = WS_EX_CONTROLPARENT;
  switch (fargs.border) {
    case borderstyle::none:
      style |= WS_POPUP;
      break;
    case borderstyle::single:
      style |= WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      break;
    case borderstyle::dialog:
      style |= WS_POPUP | WS_CAPTION;
      exstyle |= WS_EX_DLGMODALFRAME;
      break;
    case borderstyle::toolwindow:
      style |= WS_POPUP | WS_CAPTION;
      exstyle |= WS_EX_TOOLWINDOW;
      break;
  }
  if (fargs.bordericons && fargs.border != borderstyle::none) style |= WS_SYSMENU;
  if (fargs.stayontop) exstyle |= WS_EX_TOPMOST;
  bool ismain = app.mainform() == this;
  HWND owner = nullptr;
  if (!(ismain && app.mainformontaskbar())) owner = app.handle();
  if (ismain && app.mainformontaskbar()) exstyle |= WS_EX_APPWINDOW;
  fhandle = nullptr;
  HWND created = CreateWindowExW(exstyle, fargs.classname.c_str(), fargs.caption.c_str(), style, CW_USEDEFAULT,
                                 CW_USEDEFAULT, 100, 100, owner, nullptr, GetModuleHandleW(nullptr), this);
  if (!created) return false;
  // The client size is the design size at the window's DPI.
  int d = dpi();
  RECT r{0, 0, scale(fargs.clientwidth, d), scale(fargs.clientheight, d)};
  AdjustWindowRectEx(&r, style, FALSE, exstyle);
  SetWindowPos(fhandle, nullptr, scale(fargs.left, d), scale(fargs.top, d), r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The controls placed themselves at creation, in the final client size;
  // only the pictures go back beneath the controls created after them.
  if (oncreate) guarded([&] { oncreate(); });
  for (control* c : fchildren) {
    if (dynamic_cast<image*>(c)) c->place();
  }
  return true;
}

void form::destroywindow() noexcept {
  if (!fhandle || fdestroying) return;
  fdestroying = true;
  if (ondestroy) guarded([&] { ondestroy(); });
  destroy();
}

void form::placeonscreen() noexcept {
  RECT r = windowrect();
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = r.left, y = r.top;
  if (fargs.position == formposition::screencenter) {
    x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  } else if (fargs.position == formposition::desktopcenter) {
    x = GetSystemMetrics(SM_XVIRTUALSCREEN) + (GetSystemMetrics(SM_CXVIRTUALSCREEN) - w) / 2;
    y = GetSystemMetrics(SM_YVIRTUALSCREEN) + (GetSystemMetrics(SM_CYVIRTUALSCREEN) - h) / 2;
  } else {
    return;
  }
  SetWindowPos(fhandle, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}

void form::show() noexcept {
  if (!fhandle && !create()) return;
  if (!fshownonce || fargs.position != formposition::designed) placeonscreen();
  fshownonce = true;
  // The show handler runs before the window appears, so it can place it.
  if (onshow) guarded([&] { onshow(); });
  if (!fhandle) return;
  ShowWindow(fhandle, fargs.maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
  if (fargs.stayontop) SetWindowPos(fhandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Like a dialog: the first control in the tab order takes the focus.
  HWND focus = GetFocus();
  if (GetActiveWindow() == fhandle && (!focus || focus == fhandle)) {
    if (HWND first = GetNextDlgTabItem(fhandle, nullptr, FALSE)) SetFocus(first);
  }
}

void form::hide() noexcept {
  if (fhandle) ShowWindow(fhandle, SW_HIDE);
}

void form::close() noexcept {
  if (!fhandle) return;
  if (fmodal) {
    fmodalresult = mrcancel;
    return;
  }
  auto& app = application::instance();
  closeaction action = app.mainform() == this ? closeaction::free : closeaction::hide;
  if (onclose) guarded([&] { onclose(action); });
  switch (action) {
    case closeaction::none:
      break;
    case closeaction::hide:
      hide();
      break;
    case closeaction::free:
      if (app.mainform() == this)
        app.terminate();
      else
        hide();
      break;
  }
}

void form::bringtofront() noexcept {
  if (fhandle)
    SetWindowPos(fhandle, fargs.stayontop ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool form::canfocus() const noexcept { return fhandle && IsWindowVisible(fhandle) && IsWindowEnabled(fhandle); }

void form::setfocus() noexcept {
  if (!canfocus()) return;
  SetActiveWindow(fhandle);
  HWND focus = GetFocus();
  if (!focus || (focus != fhandle && !IsChild(fhandle, focus))) SetFocus(fhandle);
}

void form::setbounds(int left, int top, int width, int height) noexcept {
  if (fhandle) SetWindowPos(fhandle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT form::windowrect() const noexcept {
  RECT r{};
  if (fhandle) GetWindowRect(fhandle, &r);
  return r;
}

SIZE form::clientsize() const noexcept {
  RECT r{};
  if (fhandle) GetClientRect(fhandle, &r);
  return SIZE{r.right, r.bottom};
}

int form::showmodal() noexcept {
  if (!fhandle && !create()) return mrcancel;
  auto& app = application::instance();
  // Every other window of ours takes no input while this one runs.
  std::vector<HWND> disabled;
  for (form* f : app.forms()) {
    if (f != this && f->handle() && IsWindowEnabled(f->handle())) {
      EnableWindow(f->handle(), FALSE);
      try {
        disabled.push_back(f->handle());
      } catch (...) {
      }
    }
  }
  fmodal = true;
  fmodalresult = mrnone;
  show();
  if (fhandle) SetForegroundWindow(fhandle);
  MSG msg;
  while (fmodalresult == mrnone && fhandle) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // Keep the quit request for the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      fmodalresult = mrcancel;
      break;
    }
    if (got == -1) {
      fmodalresult = mrcancel;
      break;
    }
    if (!app.preprocess(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  for (HWND h : disabled) {
    if (IsWindow(h)) EnableWindow(h, TRUE);
  }
  fmodal = false;
  hide();
  return fmodalresult;
}

bool form::dialogkey(WORD key) noexcept {
  if (key == VK_RETURN) {
    // A focused push button takes Enter itself.
    if (auto b = dynamic_cast<button*>(fromhandle(GetFocus()))) {
      if (formof(b->handle()) == this) {
        b->click();
        return true;
      }
    }
    if (fdefault && fdefault->visible() && fdefault->enabled()) {
      fdefault->click();
      return true;
    }
  } else if (key == VK_ESCAPE) {
    if (fcancel && fcancel->visible() && fcancel->enabled()) {
      fcancel->click();
      return true;
    }
  }
  return false;
}

void form::rescale(int newdpi) noexcept {
  fdpioverride = newdpi;
  if (!fhandle) return;
  DWORD style = static_cast<DWORD>(GetWindowLongW(fhandle, GWL_STYLE));
  DWORD exstyle = static_cast<DWORD>(GetWindowLongW(fhandle, GWL_EXSTYLE));
  if (!IsZoomed(fhandle) && fargs.clientwidth > 0) {
    RECT r{0, 0, scale(fargs.clientwidth, newdpi), scale(fargs.clientheight, newdpi)};
    AdjustWindowRectEx(&r, style, FALSE, exstyle);
    SetWindowPos(fhandle, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  relayout();
  InvalidateRect(fhandle, nullptr, TRUE);
}

LRESULT form::handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  auto& app = application::instance();
  auto found = messagehandlers.find(message);
  if (found != messagehandlers.end() && found->second) {
    guarded([&] { found->second(wparam, lparam); });
    return 0;
  }
  switch (message) {
    case WM_CLOSE:
      close();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        ffocused = focus && IsChild(fhandle, focus) ? focus : nullptr;
        break;
      }
      app.activated(fhandle);
      // Back to the control that had the focus, as dialogs do.
      if (ffocused && IsWindow(ffocused) && IsChild(fhandle, ffocused) && IsWindowVisible(ffocused) &&
          IsWindowEnabled(ffocused)) {
        SetFocus(ffocused);
        return 0;
      }
      break;
    case WM_ACTIVATEAPP:
      app.activeappchanged(wparam != FALSE);
      break;
    case WM_COMMAND:
      // Enter and Escape through the dialog manager (no child behind them).
      if (lparam == 0 && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
        dialogkey(LOWORD(wparam) == IDOK ? VK_RETURN : VK_ESCAPE);
        return 0;
      }
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case 0x02E0: {  // WM_DPICHANGED
      auto suggested = reinterpret_cast<RECT*>(lparam);
      fdpioverride = 0;
      SetWindowPos(fhandle, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      rescale(HIWORD(wparam));
      return 0;
    }
    case WM_DESTROY:
      // Destroyed from outside (not through destroywindow).
      if (!fdestroying) {
        fdestroying = true;
        if (ondestroy) guarded([&] { ondestroy(); });
      }
      break;
    default:
      break;
  }
  return container::handlemessage(message, wparam, lparam);
}

void form::afterdestroy() noexcept {}

}  // namespace kestrova::winui

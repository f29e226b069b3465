#include "winui/controls.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrova::winui {

namespace {

int nextcontrolid() noexcept {
  // Far above IDOK and IDCANCEL, which the dialog manager sends for Enter and Escape.
  static int id = 1000;
  return ++id;
}

HICON loadicon(UINT id, int pixels) noexcept {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, pixels, pixels, LR_DEFAULTCOLOR));
}

}  // namespace

// systemcontrol

systemcontrol::~systemcontrol() = default;

bool systemcontrol::createcontrol(container& parent, const wchar_t* classname, const std::wstring& text, DWORD style,
                                  DWORD exstyle, const placement& where, const fontspec* font) noexcept {
  if (!parent.handle()) return false;
  HWND h = CreateWindowExW(exstyle, classname, text.c_str(), WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                           parent.handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextcontrolid())),
                           GetModuleHandleW(nullptr), nullptr);
  if (!h) return false;
  attach(h);
  setup(parent, where, font);
  return true;
}

// label

bool label::create(container& parent, const labelargs& args) noexcept {
  try {
    fargs = args;
  } catch (...) {
    return false;
  }
  DWORD style = WS_VISIBLE | SS_NOPREFIX;
  if (args.align == textalign::center)
    style |= SS_CENTER;
  else if (args.align == textalign::right)
    style |= SS_RIGHT;
  else
    style |= args.wordwrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
  if (args.border) style |= WS_BORDER;
  return createcontrol(parent, L"STATIC", args.text, style, 0, args.where, args.font);
}

void label::setcaption(const std::wstring& text) noexcept {
  settext(text);
  // A self-sized label grows or shrinks with its text.
  if (fplace.width == 0 || fplace.height == 0) place();
  if (fhandle) InvalidateRect(fhandle, nullptr, TRUE);
}

SIZE label::naturalsize(int dpi) noexcept {
  SIZE size = control::naturalsize(dpi);
  if ((size.cx > 0 && size.cy > 0) || !fhandle) return size;
  std::wstring caption = text();
  HDC dc = GetDC(fhandle);
  HGDIOBJ old = SelectObject(dc, currentfont());
  RECT r{0, 0, size.cx > 0 ? size.cx : 10000, 0};
  UINT format = DT_CALCRECT | DT_NOPREFIX | (fargs.wordwrap && size.cx > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  if (caption.empty()) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    r.right = 0;
    r.bottom = tm.tmHeight;
  } else {
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r, format);
  }
  SelectObject(dc, old);
  ReleaseDC(fhandle, dc);
  int border = fargs.border ? 2 : 0;
  if (size.cx <= 0) size.cx = r.right + border;
  if (size.cy <= 0) size.cy = r.bottom + border;
  return size;
}

namespace {

double luminance(COLORREF c) noexcept {
  auto channel = [](int v) {
    double x = v / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

// A system colour that is hard to read on the background (some systems set
// the hot-light colour close to the face colour) gives way to a dark blue.
COLORREF readable(COLORREF text, COLORREF background) noexcept {
  double a = luminance(text), b = luminance(background);
  double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
  return ratio >= 3.0 ? text : RGB(0, 102, 204);
}

}  // namespace

HBRUSH label::oncolor(HDC dc) noexcept {
  COLORREF text = GetSysColor(fargs.syscolor >= 0 ? fargs.syscolor : COLOR_WINDOWTEXT);
  if (fparent) text = readable(text, fparent->color());
  SetTextColor(dc, text);
  SetBkMode(dc, TRANSPARENT);
  return fparent ? fparent->backgroundbrush() : nullptr;
}

// edit

bool edit::create(container& parent, const editargs& args) noexcept {
  DWORD style = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | (args.password ? ES_PASSWORD : 0);
  if (!createcontrol(parent, L"EDIT", args.text, style, WS_EX_CLIENTEDGE, args.where, nullptr)) return false;
  if (args.password) SendMessageW(fhandle, EM_SETPASSWORDCHAR, L'*', 0);
  if (args.maxlength > 0) SendMessageW(fhandle, EM_LIMITTEXT, static_cast<WPARAM>(args.maxlength), 0);
  return true;
}

void edit::oncommand(WORD code) noexcept {
  if (code == EN_CHANGE && onchange) guarded([&] { onchange(); });
}

// spinbox

spinbox::~spinbox() {
  if (fupdown) DestroyWindow(fupdown);
}

bool spinbox::create(container& parent, const spinargs& args) noexcept {
  fargs = args;
  DWORD style = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER;
  if (!createcontrol(parent, L"EDIT", L"", style, WS_EX_CLIENTEDGE, args.where, nullptr)) return false;
  SendMessageW(fhandle, EM_LIMITTEXT, static_cast<WPARAM>(args.maxlength), 0);
  fupdown = CreateWindowExW(0, UPDOWN_CLASSW, L"",
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT |
                                UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                            0, 0, 0, 0, parent.handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  if (fupdown) {
    SendMessageW(fupdown, UDM_SETRANGE32, static_cast<WPARAM>(args.minvalue), static_cast<LPARAM>(args.maxvalue));
    SendMessageW(fupdown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(fhandle), 0);
    SetWindowPos(fupdown, fhandle, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  setvalue(args.value);
  place();
  return true;
}

int spinbox::value() const noexcept {
  std::wstring t;
  try {
    t = text();
  } catch (...) {
    return fargs.minvalue;
  }
  long long v = 0;
  bool digits = false;
  for (wchar_t c : t) {
    if (c < L'0' || c > L'9') return fargs.minvalue;
    digits = true;
    v = std::min<long long>(v * 10 + (c - L'0'), 1000000000LL);
  }
  if (!digits) return fargs.minvalue;
  return static_cast<int>(std::clamp<long long>(v, fargs.minvalue, fargs.maxvalue));
}

void spinbox::setvalue(int v) noexcept {
  v = std::clamp(v, fargs.minvalue, fargs.maxvalue);
  settext(std::to_wstring(v));
  if (fupdown) SendMessageW(fupdown, UDM_SETPOS32, 0, v);
}

void spinbox::place() noexcept {
  control::place();
  // The arrows sit inside the design width: the buddy gives up room for them.
  if (fupdown) SendMessageW(fupdown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(fhandle), 0);
}

// checkbox

bool checkbox::create(container& parent, const checkargs& args) noexcept {
  if (!createcontrol(parent, L"BUTTON", args.text, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, args.where, nullptr))
    return false;
  setchecked(args.checked);
  return true;
}

bool checkbox::checked() const noexcept {
  return fhandle && SendMessageW(fhandle, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void checkbox::setchecked(bool value) noexcept {
  if (fhandle) SendMessageW(fhandle, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

HBRUSH checkbox::oncolor(HDC dc) noexcept {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return fparent ? fparent->backgroundbrush() : nullptr;
}

void checkbox::oncommand(WORD code) noexcept {
  if (code == BN_CLICKED && onclick) guarded([&] { onclick(); });
}

// button

bool button::create(container& parent, const buttonargs& args) noexcept {
  try {
    fargs = args;
  } catch (...) {
    return false;
  }
  bool isdefault = args.role == buttonrole::isdefault || args.role == buttonrole::defaultandcancel;
  bool iscancel = args.role == buttonrole::cancel || args.role == buttonrole::defaultandcancel;
  DWORD style = WS_VISIBLE | WS_TABSTOP | (isdefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  if (!createcontrol(parent, L"BUTTON", args.text, style, 0, args.where, nullptr)) return false;
  if (form* f = formof(parent.handle())) {
    if (isdefault) f->setdefaultbutton(this);
    if (iscancel) f->setcancelbutton(this);
  }
  place();
  return true;
}

void button::place() noexcept {
  control::place();
  if (fargs.icon && fhandle && fparent) {
    ficon.reset(loadicon(fargs.icon, scale(16, fparent->dpi())));
    SendMessageW(fhandle, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(ficon.get()));
  }
}

void button::click() noexcept {
  if (!fhandle || !IsWindowEnabled(fhandle)) return;
  if (fargs.modalresult != mrnone) {
    if (form* f = formof(fhandle)) f->setmodalresult(fargs.modalresult);
  }
  if (onclick) guarded([&] { onclick(); });
}

void button::oncommand(WORD code) noexcept {
  if (code == BN_CLICKED) click();
}

// speedbutton

speedbutton::~speedbutton() { destroy(); }

bool speedbutton::create(container& parent, const speedargs& args) noexcept {
  try {
    fargs = args;
  } catch (...) {
    return false;
  }
  registerclass(L"KestrovaSpeedButton", CS_DBLCLKS, nullptr);
  HWND h = CreateWindowExW(0, L"KestrovaSpeedButton", args.text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0,
                           0, 0, 0, parent.handle(), nullptr, GetModuleHandleW(nullptr), this);
  if (!h) return false;
  setup(parent, args.where, args.font);
  return true;
}

void speedbutton::loadicons() noexcept {
  if (!fparent) return;
  int dpi = fparent->dpi();
  if (dpi == ficondpi) return;
  ficondpi = dpi;
  int pixels = scale(fargs.iconsize, dpi);
  ficon.reset(fargs.icon ? loadicon(fargs.icon, pixels) : nullptr);
  fhoticon.reset(fargs.hoticon ? loadicon(fargs.hoticon, pixels) : nullptr);
}

void speedbutton::place() noexcept {
  control::place();
  loadicons();
  if (fhandle) InvalidateRect(fhandle, nullptr, FALSE);
}

void speedbutton::setcaption(const std::wstring& text) noexcept {
  settext(text);
  if (fhandle) InvalidateRect(fhandle, nullptr, FALSE);
}

void speedbutton::click() noexcept {
  if (!fhandle || !IsWindowEnabled(fhandle)) return;
  if (onclick) guarded([&] { onclick(); });
}

void speedbutton::paint(HDC target) noexcept {
  RECT r;
  GetClientRect(fhandle, &r);
  int w = r.right, h = r.bottom;
  if (w <= 0 || h <= 0) return;
  // Drawn off screen first: no flicker when the state changes.
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bmp = CreateCompatibleBitmap(target, w, h);
  HGDIOBJ oldbmp = SelectObject(dc, bmp);
  bool down = fpressed && fhot;
  if (fargs.flat) {
    paintbeneath(fhandle, dc);
    if (fhot || fpressed) DrawEdge(dc, &r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
  int shift = down ? 1 : 0;
  HICON icon = (fhot || fpressed) && fhoticon ? fhoticon.get() : ficon.get();
  std::wstring caption = text();
  int iconpixels = icon ? scale(fargs.iconsize, ficondpi ? ficondpi : designdpi) : 0;
  HGDIOBJ oldfont = SelectObject(dc, currentfont());
  SIZE textsize{};
  if (!caption.empty()) GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &textsize);
  int gap = icon && !caption.empty() ? scale(6, ficondpi ? ficondpi : designdpi) : 0;
  int total = iconpixels + gap + textsize.cx;
  int x = std::max(0, (w - total) / 2) + shift;
  if (icon) DrawIconEx(dc, x, (h - iconpixels) / 2 + shift, icon, iconpixels, iconpixels, 0, nullptr, DI_NORMAL);
  if (!caption.empty()) {
    RECT tr{x + iconpixels + gap, shift, w, h + shift};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(fhandle) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(dc, oldfont);
  BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldbmp);
  DeleteObject(bmp);
  DeleteDC(dc);
}

namespace {

// Controls that draw themselves off-screen: WM_PAINT and WM_PRINTCLIENT share
// one drawing, and the background is never erased first (no flicker).
template <class Paint>
LRESULT paintmessage(HWND handle, UINT message, WPARAM wparam, Paint paint) noexcept {
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PRINTCLIENT) {
    paint(reinterpret_cast<HDC>(wparam));
    return 0;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(handle, &ps);
  paint(dc);
  EndPaint(handle, &ps);
  return 0;
}

}  // namespace

LRESULT speedbutton::handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
    case WM_ERASEBKGND:
      return paintmessage(fhandle, message, wparam, [this](HDC dc) { paint(dc); });
    case WM_MOUSEMOVE: {
      POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      RECT r;
      GetClientRect(fhandle, &r);
      bool inside = PtInRect(&r, p) != FALSE;
      if (inside != fhot) {
        fhot = inside;
        InvalidateRect(fhandle, nullptr, FALSE);
      }
      if (inside) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, fhandle, 0};
        TrackMouseEvent(&track);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      fhot = false;
      InvalidateRect(fhandle, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      fpressed = true;
      fhot = true;
      SetCapture(fhandle);
      InvalidateRect(fhandle, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      bool was = fpressed;
      fpressed = false;
      if (GetCapture() == fhandle) ReleaseCapture();
      InvalidateRect(fhandle, nullptr, FALSE);
      POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      RECT r;
      GetClientRect(fhandle, &r);
      if (was && PtInRect(&r, p)) click();
      return 0;
    }
    case WM_CAPTURECHANGED:
      fpressed = false;
      InvalidateRect(fhandle, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      LRESULT result = DefWindowProcW(fhandle, message, wparam, lparam);
      InvalidateRect(fhandle, nullptr, FALSE);
      return result;
    }
    default:
      break;
  }
  return windowbase::handlemessage(message, wparam, lparam);
}

// panel

panel::~panel() { destroy(); }

bool panel::create(container& parent, const panelargs& args) noexcept {
  registerclass(L"KestrovaPanel", 0, nullptr);
  fbevel = args.bevel;
  fdesignwidth = args.where.width;
  fdesignheight = args.where.height;
  ffont = parent.font();
  fcolor = parent.color();
  if (!fowncolor) fcolor = GetSysColor(COLOR_BTNFACE);
  HWND h = CreateWindowExW(WS_EX_CONTROLPARENT, L"KestrovaPanel", L"",
                           WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (args.visible ? WS_VISIBLE : 0), 0, 0, 0,
                           0, parent.handle(), nullptr, GetModuleHandleW(nullptr), this);
  if (!h) return false;
  setup(parent, args.where, nullptr);
  return true;
}

void panel::place() noexcept {
  control::place();
  relayout();
}

LRESULT panel::handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(fhandle, &ps);
      if (fbevel) {
        RECT r;
        GetClientRect(fhandle, &r);
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
      }
      EndPaint(fhandle, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT r;
      GetClientRect(fhandle, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, backgroundbrush());
      if (fbevel) DrawEdge(reinterpret_cast<HDC>(wparam), &r, BDR_RAISEDINNER, BF_RECT);
      return 0;
    }
    default:
      break;
  }
  return container::handlemessage(message, wparam, lparam);
}

// image

image::~image() { destroy(); }

bool image::create(container& parent, const imageargs& args) noexcept {
  registerclass(L"KestrovaImage", CS_DBLCLKS, nullptr);
  center = args.center;
  stretch = args.stretch;
  proportional = args.proportional;
  ftransparent = args.transparent;
  HWND h = CreateWindowExW(0, L"KestrovaImage", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                           parent.handle(), nullptr, GetModuleHandleW(nullptr), this);
  if (!h) return false;
  setup(parent, args.where, nullptr);
  return true;
}

void image::place() noexcept {
  control::place();
  // A picture is a background: every other control lies above it, also those
  // created after it (new children go to the bottom of the z-order).
  if (fhandle) SetWindowPos(fhandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void image::refresh() noexcept {
  fcache.reset();
  if (fhandle && fparent) {
    if (fplace.width == 0 || fplace.height == 0) place();
    // Flat controls above the picture show it through: repaint them too.
    RedrawWindow(fparent->handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
}

void image::setpicture(picture value) noexcept {
  fpicture = std::move(value);
  refresh();
}

std::wstring image::loadfromfile(const std::wstring& filename) noexcept {
  std::wstring error;
  picture loaded = picture::fromfile(filename, error);
  if (loaded.empty()) return error.empty() ? L"Cannot load " + filename : error;
  setpicture(std::move(loaded));
  return {};
}

SIZE image::naturalsize(int dpi) noexcept {
  SIZE size = control::naturalsize(dpi);
  if (size.cx <= 0) size.cx = fpicture.width();
  if (size.cy <= 0) size.cy = fpicture.height();
  return size;
}

RECT image::drawrect() const noexcept {
  RECT none{};
  if (!fhandle || fpicture.empty()) return none;
  RECT client;
  GetClientRect(fhandle, &client);
  int cw = client.right, ch = client.bottom;
  int pw = fpicture.width(), ph = fpicture.height();
  int w = pw, h = ph;
  if (stretch || (proportional && (pw > cw || ph > ch))) {
    if (proportional) {
      // The largest size of the same shape that fits.
      if (static_cast<long long>(cw) * ph <= static_cast<long long>(ch) * pw) {
        w = cw;
        h = static_cast<int>(static_cast<long long>(ph) * cw / pw);
      } else {
        h = ch;
        w = static_cast<int>(static_cast<long long>(pw) * ch / ph);
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  int x = 0, y = 0;
  if (center) {
    x = (cw - w) / 2;
    y = (ch - h) / 2;
  }
  return RECT{x, y, x + w, y + h};
}

void image::paint(HDC target) noexcept {
  RECT client;
  GetClientRect(fhandle, &client);
  int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  HDC dc = CreateCompatibleDC(target);
  if (!fcache || fcachesize.cx != w || fcachesize.cy != h) {
    // Scaling a large picture is slow: draw it once per size.
    fcache.reset(CreateCompatibleBitmap(target, w, h));
    fcachesize = SIZE{w, h};
    HGDIOBJ old = SelectObject(dc, fcache.get());
    if (ftransparent)
      paintbeneath(fhandle, dc);
    else
      FillRect(dc, &client, fparent ? fparent->backgroundbrush() : GetSysColorBrush(COLOR_BTNFACE));
    fpicture.draw(dc, drawrect());
    SelectObject(dc, old);
  }
  HGDIOBJ old = SelectObject(dc, fcache.get());
  BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  SelectObject(dc, old);
  DeleteDC(dc);
}

LRESULT image::handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
    case WM_ERASEBKGND:
      return paintmessage(fhandle, message, wparam, [this](HDC dc) { paint(dc); });
    case WM_SIZE:
      InvalidateRect(fhandle, nullptr, FALSE);
      break;
    case WM_LBUTTONUP:
      if (onclick) guarded([&] { onclick(); });
      return 0;
    default:
      break;
  }
  return windowbase::handlemessage(message, wparam, lparam);
}

void paintbeneath(HWND child, HDC dc) noexcept {
  HWND parent = GetParent(child);
  RECT mine;
  GetWindowRect(child, &mine);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&mine), 2);
  RECT local{0, 0, mine.right - mine.left, mine.bottom - mine.top};
  auto owner = dynamic_cast<container*>(windowbase::fromhandle(parent));
  FillRect(dc, &local, owner ? owner->backgroundbrush() : GetSysColorBrush(COLOR_BTNFACE));
  // Our siblings below this one in the z-order, painted from the bottom up.
  std::vector<HWND> beneath;
  try {
    for (HWND s = GetWindow(child, GW_HWNDNEXT); s; s = GetWindow(s, GW_HWNDNEXT)) {
      if (!IsWindowVisible(s)) continue;
      auto object = windowbase::fromhandle(s);
      if (!dynamic_cast<image*>(object) && !dynamic_cast<panel*>(object)) continue;
      RECT theirs, overlap;
      GetWindowRect(s, &theirs);
      MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&theirs), 2);
      if (IntersectRect(&overlap, &theirs, &mine)) beneath.push_back(s);
    }
  } catch (...) {
    return;
  }
  for (auto it = beneath.rbegin(); it != beneath.rend(); ++it) {
    RECT theirs;
    GetWindowRect(*it, &theirs);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&theirs), 2);
    int saved = SaveDC(dc);
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    IntersectClipRect(dc, 0, 0, local.right, local.bottom);
    SetViewportOrgEx(dc, origin.x + theirs.left - mine.left, origin.y + theirs.top - mine.top, nullptr);
    SendMessageW(*it, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    RestoreDC(dc, saved);
  }
}

}  // namespace kestrova::winui

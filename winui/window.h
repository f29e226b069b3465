#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "winui/application.h"
#include "winui/handle.h"

namespace kestrova::winui {

// Design values are pixels at 96 dots per inch.
constexpr int designdpi = 96;
inline int scale(int value, int dpi) noexcept { return MulDiv(value, dpi, designdpi); }

// The DPI of a window (of the primary screen when the window is null).
int dpiof(HWND window) noexcept;

struct fontspec {
  std::wstring face = L"Tahoma";
  int pixels = 11;  // character height at 96 dpi
  bool bold = false;
};

// Fonts live for the whole run; the same face, size and weight is one object.
HFONT fontfor(const fontspec& wanted, int dpi) noexcept;

enum anchor : unsigned { akleft = 1, aktop = 2, akright = 4, akbottom = 8 };

// Where a control sits in its parent's 96-dpi design. A width or height of 0
// lets the control size itself (labels, pictures).
struct placement {
  int left = 0, top = 0, width = 0, height = 0;
  unsigned anchors = akleft | aktop;
  bool fill = false;  // covers the parent's whole client area
};

class container;

// Owns one window. Windows of our own classes reach their object through
// GWLP_USERDATA, set at WM_NCCREATE; system controls get the same link right
// after creation so that WM_COMMAND and WM_NOTIFY find their wrapper.
class windowbase {
public:
  windowbase() = default;
  windowbase(const windowbase&) = delete;
  windowbase& operator=(const windowbase&) = delete;
  virtual ~windowbase();

  HWND handle() const noexcept { return fhandle; }
  static windowbase* fromhandle(HWND window) noexcept;

  std::wstring text() const;
  void settext(const std::wstring& text) noexcept;
  bool visible() const noexcept { return fhandle && IsWindowVisible(fhandle); }

  // Routed from the parent; for system controls.
  virtual void oncommand(WORD) noexcept {}
  virtual LRESULT onnotify(NMHDR*) noexcept { return 0; }
  // WM_CTLCOLOR* asked by this control: a brush, or null for the default.
  virtual HBRUSH oncolor(HDC) noexcept { return nullptr; }

protected:
  static LRESULT CALLBACK windowproc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Our own classes: every message. Must not throw.
  virtual LRESULT handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  // Registers a class of ours once.
  static void registerclass(const wchar_t* name, UINT style, HBRUSH background) noexcept;
  void attach(HWND window) noexcept;
  void destroy() noexcept;
  virtual void afterdestroy() noexcept {}

  HWND fhandle = nullptr;
};

// A window that holds controls (forms and panels) and lays them out.
class container : public windowbase {
public:
  int dpi() const noexcept;
  // The colour behind the children; COLOR_BTNFACE unless set.
  void setcolor(COLORREF color) noexcept;
  COLORREF color() const noexcept { return fcolor; }
  HBRUSH backgroundbrush() noexcept;
  const fontspec& font() const noexcept { return ffont; }
  void setfont(const fontspec& wanted) noexcept { ffont = wanted; }
  int designwidth() const noexcept { return fdesignwidth; }
  int designheight() const noexcept { return fdesignheight; }

  // Places every child again from its design (size change or new DPI).
  virtual void relayout() noexcept;
  void addchild(class control* child) noexcept { fchildren.push_back(child); }
  void removechild(class control* child) noexcept;
  const std::vector<class control*>& children() const noexcept { return fchildren; }
  virtual container* parentcontainer() const noexcept { return nullptr; }

protected:
  LRESULT handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
  int fdesignwidth = 0, fdesignheight = 0;
  COLORREF fcolor = GetSysColor(COLOR_BTNFACE);
  bool fowncolor = false;
  gdiobject fbrush;
  fontspec ffont;
  std::vector<class control*> fchildren;
  int fdpioverride = 0;
  friend class form;
};

// A child window placed by its design.
class control {
public:
  virtual ~control();
  control() = default;
  control(const control&) = delete;
  control& operator=(const control&) = delete;

  virtual HWND controlhandle() const noexcept = 0;
  container* parent() const noexcept { return fparent; }
  const placement& design() const noexcept { return fplace; }

  void setvisible(bool value) noexcept;
  void show() noexcept { setvisible(true); }
  void hide() noexcept { setvisible(false); }
  bool visible() const noexcept;
  void setenabled(bool value) noexcept;
  bool enabled() const noexcept;
  void setfocus() noexcept;
  bool focused() const noexcept;
  // Moves the control in its design (96-dpi) coordinates.
  void setdesignposition(int left, int top) noexcept;
  // Moves the control to a position in its parent's pixels; the design
  // follows, so a later layout keeps it there.
  void movepixels(int left, int top) noexcept;
  // Its current rectangle in the parent, in pixels.
  RECT bounds() const noexcept;
  HFONT currentfont() const noexcept;
  void setfont(const fontspec& wanted) noexcept;

  // Places the control from its design at the parent's DPI and size.
  virtual void place() noexcept;

protected:
  void setup(container& parent, const placement& where, const fontspec* font) noexcept;
  // The pixel size when the design leaves it open; default: the design size.
  virtual SIZE naturalsize(int dpi) noexcept;
  virtual void applyfont() noexcept;
  void release() noexcept;

  container* fparent = nullptr;
  placement fplace;
  fontspec fcontrolfont;
  bool fownfont = false;
  HFONT fappliedfont = nullptr;
};

enum class borderstyle { none, single, dialog, toolwindow };
enum class formposition { designed, screencenter, desktopcenter };
enum class closeaction { none, hide, free };

struct formargs {
  std::wstring classname;   // the Win32 window class, exactly
  std::wstring caption;
  int clientwidth = 0, clientheight = 0;  // 96-dpi design
  borderstyle border = borderstyle::single;
  bool bordericons = true;  // system menu and close box
  bool stayontop = false;
  bool keypreview = false;
  bool maximized = false;
  formposition position = formposition::designed;
  int left = 0, top = 0;
  fontspec font;
};

// A top-level window of its own class.
class form : public container {
public:
  explicit form(formargs args);
  ~form() override;

  // Creates the window (hidden) and runs oncreate.
  bool create() noexcept;
  // Runs ondestroy once and destroys the window. A derived form calls it in its
  // own destructor, while its controls and handlers are still alive.
  void destroywindow() noexcept;
  const std::wstring& classname() const noexcept { return fargs.classname; }

  void show() noexcept;
  void hide() noexcept;
  void close() noexcept;
  void bringtofront() noexcept;
  void setfocus() noexcept;
  bool canfocus() const noexcept;
  void setcaption(const std::wstring& text) noexcept { settext(text); }
  void setbounds(int left, int top, int width, int height) noexcept;
  RECT windowrect() const noexcept;
  // Client size in pixels.
  SIZE clientsize() const noexcept;

  // Runs the form modally: other forms take no input until a modal result is set.
  int showmodal() noexcept;
  bool modal() const noexcept { return fmodal; }
  void setmodalresult(int result) noexcept { fmodalresult = result; }
  int modalresult() const noexcept { return fmodalresult; }

  // Test hook and WM_DPICHANGED: lays the form out for another DPI.
  void rescale(int newdpi) noexcept;

  // Events, named after the form library's (guarded).
  std::function<void()> oncreate;
  std::function<void()> onshow;
  std::function<void(closeaction&)> onclose;
  std::function<void()> ondestroy;
  // Key preview: sees every key before the controls; set handled to eat it.
  std::function<void(WORD key, bool& handled)> onkeydown;
  // Handlers of messages of our own (quit request...), by number.
  std::map<UINT, std::function<void(WPARAM, LPARAM)>> messagehandlers;

  // Reads the texts from the resource module again; run by
  // application::reloadtexts after a language switch.
  std::function<void()> ontexts;

  bool keypreview() const noexcept { return fargs.keypreview; }
  // Enter and Escape when no key preview ate them: the focused button, the
  // default button or the cancel button. true when handled.
  bool dialogkey(WORD key) noexcept;
  void setdefaultbutton(class button* b) noexcept { fdefault = b; }
  void setcancelbutton(class button* b) noexcept { fcancel = b; }

protected:
  LRESULT handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
  void afterdestroy() noexcept override;

private:
  void placeonscreen() noexcept;
  formargs fargs;
  bool fmodal = false;
  bool fshownonce = false;
  bool fdestroying = false;
  int fmodalresult = mrnone;
  class button* fdefault = nullptr;
  class button* fcancel = nullptr;
  HWND ffocused = nullptr;  // the control that had the focus when the form lost the activation
};

// The form a window belongs to (its root window's object), or null.
form* formof(HWND window) noexcept;

}  // namespace kestrova::winui

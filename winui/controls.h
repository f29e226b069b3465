#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "winui/picture.h"
#include "winui/window.h"

namespace kestrova::winui {

// A system control (STATIC, BUTTON, EDIT...) with its wrapper.
class systemcontrol : public windowbase, public control {
public:
  HWND controlhandle() const noexcept override { return fhandle; }
  using control::visible;
  ~systemcontrol() override;

protected:
  bool createcontrol(container& parent, const wchar_t* classname, const std::wstring& text, DWORD style,
                     DWORD exstyle, const placement& where, const fontspec* font) noexcept;
};

enum class textalign { left, center, right };

struct labelargs {
  placement where;
  std::wstring text;
  const fontspec* font = nullptr;  // the parent's when null
  textalign align = textalign::left;
  bool wordwrap = false;
  bool border = false;          // single border (static text)
  int syscolor = -1;            // text colour as a GetSysColor index; -1: window text
};

// A text on its parent's background; sizes itself when the design leaves the
// size open.
class label : public systemcontrol {
public:
  bool create(container& parent, const labelargs& args) noexcept;
  void setcaption(const std::wstring& text) noexcept;
  HBRUSH oncolor(HDC dc) noexcept override;

protected:
  SIZE naturalsize(int dpi) noexcept override;

private:
  labelargs fargs;
};

// Static text: the same control, usually with a border and centred.
using statictext = label;

struct editargs {
  placement where;
  std::wstring text;
  bool password = false;
  int maxlength = 0;
};

class edit : public systemcontrol {
public:
  bool create(container& parent, const editargs& args) noexcept;
  void clear() noexcept { settext(L""); }
  void oncommand(WORD code) noexcept override;
  std::function<void()> onchange;
};

struct spinargs {
  placement where;
  int minvalue = 0, maxvalue = 59;
  int maxlength = 2;
  int value = 0;
};

// A number box with up and down arrows.
class spinbox : public systemcontrol {
public:
  ~spinbox() override;
  bool create(container& parent, const spinargs& args) noexcept;
  // The number written in the box, held within its range; a text that is not
  // a number counts as the lowest value.
  int value() const noexcept;
  void setvalue(int v) noexcept;
  void place() noexcept override;
  HWND updownhandle() const noexcept { return fupdown; }

private:
  spinargs fargs;
  HWND fupdown = nullptr;
};

struct checkargs {
  placement where;
  std::wstring text;
  bool checked = false;
};

class checkbox : public systemcontrol {
public:
  bool create(container& parent, const checkargs& args) noexcept;
  bool checked() const noexcept;
  void setchecked(bool value) noexcept;
  HBRUSH oncolor(HDC dc) noexcept override;
  void oncommand(WORD code) noexcept override;
  std::function<void()> onclick;
};

enum class buttonrole { normal, isdefault, cancel, defaultandcancel };

struct buttonargs {
  placement where;
  std::wstring text;
  buttonrole role = buttonrole::normal;
  int modalresult = mrnone;     // set on the form when clicked
  UINT icon = 0;                // picture from the program's icons, 0: none
};

class button : public systemcontrol {
public:
  bool create(container& parent, const buttonargs& args) noexcept;
  void click() noexcept;
  void oncommand(WORD code) noexcept override;
  void place() noexcept override;
  std::function<void()> onclick;

private:
  buttonargs fargs;
  iconhandle ficon;
};

struct speedargs {
  placement where;
  std::wstring text;
  const fontspec* font = nullptr;
  bool flat = false;
  UINT icon = 0;        // picture, from the program's icons
  UINT hoticon = 0;     // second state (mouse over or pressed), 0: the same
  int iconsize = 24;    // 96-dpi size of the picture
};

// A button that takes no focus, draws a picture and a text; flat buttons show
// what lies beneath them until the mouse is over them.
class speedbutton : public windowbase, public control {
public:
  ~speedbutton() override;
  HWND controlhandle() const noexcept override { return fhandle; }
  using control::visible;
  bool create(container& parent, const speedargs& args) noexcept;
  void click() noexcept;
  void setcaption(const std::wstring& text) noexcept;
  void place() noexcept override;
  std::function<void()> onclick;

protected:
  LRESULT handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

private:
  void paint(HDC dc) noexcept;
  void loadicons() noexcept;
  speedargs fargs;
  iconhandle ficon, fhoticon;
  int ficondpi = 0;
  bool fhot = false, fpressed = false;
};

struct panelargs {
  placement where;
  bool visible = true;
  bool bevel = true;
};

// A raised panel holding controls of its own.
class panel : public container, public control {
public:
  ~panel() override;
  HWND controlhandle() const noexcept override { return fhandle; }
  using control::visible;
  bool create(container& parent, const panelargs& args) noexcept;
  container* parentcontainer() const noexcept override { return fparent; }
  void place() noexcept override;

protected:
  LRESULT handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

private:
  bool fbevel = true;
};

struct imageargs {
  placement where;
  bool center = false;
  bool stretch = false;
  bool proportional = false;
  bool transparent = false;
};

// Shows a picture: at its own size from the top-left, centred, stretched, or
// scaled down to fit keeping its proportions.
class image : public windowbase, public control {
public:
  ~image() override;
  HWND controlhandle() const noexcept override { return fhandle; }
  using control::visible;
  bool create(container& parent, const imageargs& args) noexcept;

  void place() noexcept override;
  bool center = false, stretch = false, proportional = false;
  // After changing the three settings.
  void refresh() noexcept;

  void setpicture(picture value) noexcept;
  const picture& currentpicture() const noexcept { return fpicture; }
  // Loads by the file's extension; on failure the picture shown stays and the
  // reason is returned (empty on success).
  std::wstring loadfromfile(const std::wstring& filename) noexcept;
  // Where the picture is drawn in the control, in pixels (empty when none).
  RECT drawrect() const noexcept;
  std::function<void()> onclick;

protected:
  LRESULT handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
  SIZE naturalsize(int dpi) noexcept override;

private:
  void paint(HDC dc) noexcept;
  bool ftransparent = false;
  picture fpicture;
  gdiobject fcache;  // the picture drawn at the current size
  SIZE fcachesize{};
};

// Fills the rectangle of a child with what its parent and the siblings beneath
// it show there; for controls that let their background through.
void paintbeneath(HWND child, HDC dc) noexcept;

}  // namespace kestrova::winui

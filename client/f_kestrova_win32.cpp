#include <stdexcept>

#include "client/clientwindows_win32.h"
#include "client/kestrova_res.h"
#include "foundation/DvUtils.h"
#include "foundation/dvlang_win32.h"
#include "foundation/quitrequest.h"
#include "resources/strings/kestrova/client.h"

namespace kestrova {

using namespace winui;

namespace {

formargs lockscreenargs() {
  formargs args;
  args.classname = L"Tfkestrova";
  args.clientwidth = 800;
  args.clientheight = 600;
  args.border = borderstyle::none;
  args.bordericons = false;
  args.stayontop = true;
  args.keypreview = true;
  args.maximized = true;
  return args;
}

const fontspec boldtahoma13{L"Tahoma", 13, true};
const fontspec boldarial27{L"Arial", 27, true};
const fontspec tahoma16{L"Tahoma", 16, false};

}  // namespace

winui::picture iconpicture(UINT id, int designsize, int dpi) {
  int pixels = scale(designsize, dpi);
  HICON loaded = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, pixels, pixels, LR_DEFAULTCOLOR));
  iconhandle owner(loaded);
  return picture::fromicon(owner.get());
}

void clientapplication::ProcessMessages() { application::instance().processmessages(); }
void clientapplication::BringToFront() { application::instance().bringtofront(); }
void clientapplication::Terminate() { application::instance().terminate(); }

Tfkestrova::Tfkestrova() : form(lockscreenargs()) {
  oncreate = [this] { FormCreate(); };
  onshow = [this] {
    if (frules) frules->FormShow();
  };
  onclose = [](closeaction& action) { action = closeaction::none; };
  ondestroy = [this] {
    if (frules && !fdestroyhandled) {
      fdestroyhandled = true;
      frules->FormDestroy();
    }
  };
  onkeydown = [this](WORD key, bool& handled) {
    if (frules) handled = !frules->FormKeyDown(key);
  };
  messagehandlers[quitrequestmessage] = [this](WPARAM wparam, LPARAM lparam) {
    if (frules)
      frules->quitrequest(static_cast<std::uint64_t>(wparam),
                          static_cast<std::uint64_t>(static_cast<ULONG_PTR>(lparam)));
  };
  messagehandlers[firstshowmessage] = [this](WPARAM, LPARAM) {
    if (frules) frules->firstshowmessage();
  };
  // The logon ends: the process goes away after this message, so the
  // orderly end (FWSTOP) happens here.
  messagehandlers[WM_ENDSESSION] = [this](WPARAM ending, LPARAM) {
    if (ending && frules && !fdestroyhandled) {
      fdestroyhandled = true;
      frules->FormDestroy();
    }
  };
  ontexts = [this] { loadtexts(); };
}

Tfkestrova::~Tfkestrova() { destroywindow(); }

void Tfkestrova::bind(tlockscreen& rules, tunlockpanel& panel, tlockcontroller& controller,
                      const lockscreeninfo& info) {
  frules = &rules;
  fpanel = &panel;
  fcontroller = &controller;
  finfo = info;
}

void Tfkestrova::FormCreate() {
  int dpi = this->dpi();
  image.create(*this, {{0, 0, 0, 0, akleft | aktop, true}, true, true, false});
  image.setpicture(picture::fromresource(GetModuleHandleW(nullptr), IDR_BACKGROUND_NAME));
  image.onclick = [this] { frules->imageClick(); };

  sbunlock.create(*this, {{32, 32, 129, 41}, L"", &boldtahoma13, false, IDI_UNLOCK, 0, 24});
  sbunlock.onclick = [this] { fpanel->sbunlockClick(); };
  sbx.create(*this, {{32, 88, 65, 25}, L""});
  sbx.onclick = [this] { frules->sbxClick(); };
  sbshutdownmenu.create(*this, {{16, 544, 33, 32, akleft | akbottom}, L"", nullptr, true, IDI_SHUTDOWNMENU, 0, 24});
  sbshutdownmenu.onclick = [this] { frules->sbshutdownmenuClick(); };
  sbabout.create(*this, {{55, 544, 32, 32, akleft | akbottom}, L"", nullptr, true, IDI_ABOUT, IDI_ABOUTHOT, 24});
  sbabout.onclick = [this] { frules->sbaboutClick(); };

  // The unlock panel, in its tab order.
  ppassword.create(*this, {{264, 88, 297, 225}, false});
  stunlock.create(ppassword, {{24, 25, 249, 17}, L"", &boldtahoma13, textalign::center, false, true});
  lpassword.create(ppassword, {{24, 58}, L""});
  epassword.create(ppassword, {{112, 56, 161, 21}, L"", true});
  llimit.create(ppassword, {{24, 90}, L""});
  sehour.create(ppassword, {{112, 88, 41, 22}, 0, 59, 2, 0});
  lhour.create(ppassword, {{154, 90}, L""});
  seminute.create(ppassword, {{176, 88, 41, 22}, 0, 59, 2, 0});
  lminute.create(ppassword, {{218, 90}, L""});
  cbfirewall.create(ppassword, {{24, 120, 249, 17}, L""});
  stmessage.create(ppassword, {{24, 148, 249, 13}, L"", nullptr, textalign::center, false, false, COLOR_HOTLIGHT});
  bpok.create(ppassword, {{137, 176, 65, 25}, L"", buttonrole::isdefault});
  bpok.onclick = [this] { fpanel->bpokClick(); };
  bcancel.create(ppassword, {{208, 176, 65, 25}, L"", buttonrole::cancel});
  bcancel.onclick = [this] { fpanel->bcancelClick(); };

  pshutdownmenu.create(*this, {{16, 468, 233, 76, akleft | akbottom}, false});
  sbshutdown.create(pshutdownmenu, {{32, 16, 25, 25}, L"", nullptr, true, IDI_SHUTDOWN, 0, 20});
  sbshutdown.onclick = [this] { frules->sbshutdownClick(); };
  sbreboot.create(pshutdownmenu, {{104, 16, 25, 25}, L"", nullptr, true, IDI_REBOOT, 0, 20});
  sbreboot.onclick = [this] { frules->sbrebootClick(); };
  sblogoff.create(pshutdownmenu, {{176, 16, 25, 25}, L"", nullptr, true, IDI_LOGOFF, 0, 20});
  sblogoff.onclick = [this] { frules->sblogoffClick(); };
  lshutdown.create(pshutdownmenu, {{8, 48, 73, 13}, L"", nullptr, textalign::center});
  lreboot.create(pshutdownmenu, {{80, 48, 73, 13}, L"", nullptr, textalign::center});
  llogoff.create(pshutdownmenu, {{152, 48, 73, 13}, L"", nullptr, textalign::center});

  pabout.create(*this, {{264, 328, 313, 265}, false});
  stabout.create(pabout, {{24, 25, 265, 17}, L"", &boldtahoma13, textalign::center, false, true});
  icon.create(pabout, {{24, 56}, false, false, false, true});
  icon.setpicture(iconpicture(IDI_KESTROVA, 32, dpi));
  lname.create(pabout, {{72, 56}, L"", &boldarial27});
  lversion.create(pabout, {{72, 96}, L"", &tahoma16});
  baok.create(pabout, {{120, 224, 73, 25}, L"", buttonrole::defaultandcancel});
  baok.onclick = [this] { frules->baokClick(); };

  // FormCreate as the start-up orders it: title, texts, tray, colour, exit button.
  application::instance().settitle(finfo.title);
  loadtexts();
  setcaption(finfo.title);
  tray.create(IDI_TRAY, finfo.title);
  tray.onclick = [this] { frules->trayClick(); };
  setcolor(RGB(0, 0, 0));
  sbx.setvisible(finfo.ADMIN);

  timer1.setinterval(500);
  timer1.ontimer = [this] { frules->timer1Timer(); };
  timer1.setenabled(true);
  timer2.setinterval(5000);
  timer2.ontimer = [this] { fcontroller->timer2Timer(); };
  timer2.setenabled(true);
  flanguage = std::make_unique<languagelistener>([this] { loadtexts(); });
}

void Tfkestrova::loadtexts() {
  sbunlock.setcaption(resourcestring(IDS_SBUNLOCK));
  sbx.setcaption(resourcestring(IDS_SBX));
  lshutdown.setcaption(resourcestring(IDS_LSHUTDOWN));
  lreboot.setcaption(resourcestring(IDS_LREBOOT));
  llogoff.setcaption(resourcestring(IDS_LLOGOFF));
  stabout.setcaption(resourcestring(IDS_STABOUT));
  lname.setcaption(resourcestring(IDS_LNAME));
  lversion.setcaption(resourcestring(IDS_LVERSION) + L" " + finfo.fullversion);
  baok.settext(resourcestring(IDS_BAOK));
  stunlock.setcaption(resourcestring(IDS_STUNLOCK));
  lpassword.setcaption(resourcestring(IDS_LPASSWORD));
  llimit.setcaption(resourcestring(IDS_LLIMIT));
  lhour.setcaption(resourcestring(IDS_LHOUR));
  lminute.setcaption(resourcestring(IDS_LMINUTE));
  cbfirewall.settext(resourcestring(IDS_CBFIREWALL));
  bpok.settext(resourcestring(IDS_BPOK));
  bcancel.settext(resourcestring(IDS_BCANCEL));
}

winui::panel& Tfkestrova::panelof(tpanel which) {
  switch (which) {
    case tpanel::ppassword:
      return ppassword;
    case tpanel::pshutdownmenu:
      return pshutdownmenu;
    case tpanel::pabout:
    default:
      return pabout;
  }
}

// tlockscreenform

void Tfkestrova::formadapter::setbounds(const trect& b) {
  if (f.handle())
    SetWindowPos(f.handle(), nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

tsize Tfkestrova::formadapter::clientsize() {
  SIZE s = f.form::clientsize();
  return {s.cx, s.cy};
}

void Tfkestrova::formadapter::hideapplicationwindow() { ShowWindow(application::instance().handle(), SW_HIDE); }

void Tfkestrova::formadapter::postfirstshow() {
  if (f.handle()) PostMessageW(f.handle(), firstshowmessage, 0, 0);
}

tsize Tfkestrova::formadapter::panelsize(tpanel panel) {
  RECT r = f.panelof(panel).bounds();
  return {r.right - r.left, r.bottom - r.top};
}

void Tfkestrova::formadapter::setpanelposition(tpanel panel, const tpoint& p) { f.panelof(panel).movepixels(p.x, p.y); }

void Tfkestrova::formadapter::showpanel(tpanel panel) { f.panelof(panel).show(); }

void Tfkestrova::formadapter::hidepanel(tpanel panel) { f.panelof(panel).hide(); }

bool Tfkestrova::formadapter::panelvisible(tpanel panel) { return f.panelof(panel).visible(); }

void Tfkestrova::formadapter::setsbshutdownmenuvisible(bool visible) { f.sbshutdownmenu.setvisible(visible); }

int Tfkestrova::formadapter::sbshutdownmenuleft() { return f.sbshutdownmenu.bounds().left; }

void Tfkestrova::formadapter::setsbaboutleft(int left) {
  // Only the left edge moves: the button stays anchored to the bottom.
  f.sbabout.setdesignposition(MulDiv(left, designdpi, f.dpi()), f.sbabout.design().top);
}

void Tfkestrova::formadapter::focusbaok() { f.baok.setfocus(); }

// tlockscreenwindow

void Tfkestrova::windowadapter::Show() { f.show(); }
void Tfkestrova::windowadapter::Hide() { f.hide(); }
bool Tfkestrova::windowadapter::Visible() { return f.visible(); }
void Tfkestrova::windowadapter::BringToFront() { f.bringtofront(); }
bool Tfkestrova::windowadapter::CanFocus() { return f.canfocus(); }
void Tfkestrova::windowadapter::SetFocus() { f.setfocus(); }
void Tfkestrova::windowadapter::hideppassword() { f.ppassword.hide(); }

// tunlockcontrols

std::wstring Tfkestrova::controlsadapter::epasswordtext() { return f.epassword.text(); }
void Tfkestrova::controlsadapter::setepasswordtext(const std::wstring& text) { f.epassword.settext(text); }
void Tfkestrova::controlsadapter::focusepassword() { f.epassword.setfocus(); }
void Tfkestrova::controlsadapter::setstmessage(const std::wstring& text) { f.stmessage.setcaption(text); }
std::wstring Tfkestrova::controlsadapter::sehourtext() { return f.sehour.text(); }
std::wstring Tfkestrova::controlsadapter::seminutetext() { return f.seminute.text(); }
void Tfkestrova::controlsadapter::setsehour(std::int32_t value) { f.sehour.setvalue(value); }
void Tfkestrova::controlsadapter::setseminute(std::int32_t value) { f.seminute.setvalue(value); }
bool Tfkestrova::controlsadapter::cbfirewallchecked() { return f.cbfirewall.checked(); }
void Tfkestrova::controlsadapter::setcbfirewall(bool checked) { f.cbfirewall.setchecked(checked); }

// tbackgroundpicture

bool Tfkestrova::pictureadapter::fileexists(const std::wstring& filename) {
  DWORD attributes = GetFileAttributesW(filename.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

tpicturedisplay Tfkestrova::pictureadapter::display() {
  return {f.image.center, f.image.stretch, f.image.proportional};
}

void Tfkestrova::pictureadapter::setdisplay(const tpicturedisplay& d) {
  f.image.center = d.Center;
  f.image.stretch = d.Stretch;
  f.image.proportional = d.Proportional;
  f.image.refresh();
}

void Tfkestrova::pictureadapter::setvisible(bool visible) { f.image.setvisible(visible); }

tsize Tfkestrova::pictureadapter::loadpicture(const std::wstring& filename) {
  std::wstring error;
  picture p = picture::fromfile(filename, error);
  if (p.empty()) {
    std::string message;
    for (wchar_t c : error) message += c < 0x80 ? static_cast<char>(c) : '?';
    throw std::runtime_error(message.empty() ? "Cannot load the picture" : message);
  }
  loaded = std::move(p);
  return {loaded.width(), loaded.height()};
}

tsize Tfkestrova::pictureadapter::controlsize() {
  RECT r = f.image.bounds();
  return {r.right - r.left, r.bottom - r.top};
}

void Tfkestrova::pictureadapter::showloaded() { f.image.setpicture(std::move(loaded)); }

void Tfkestrova::pictureadapter::showtiled(const ttilingplan& plan) {
  tsize size = controlsize();
  picture bitmap = picture::blank(size.width, size.height);
  if (bitmap.empty()) throw std::runtime_error("Out of resources for the tiled background");
  bitmap.drawpicture(loaded, 0, 0);
  plan.foreachplace([&](int x, int y) { bitmap.copyblock(0, 0, plan.tile.width, plan.tile.height, x, y); });
  f.image.setpicture(std::move(bitmap));
}

// tforeground

std::wstring Tfkestrova::foregroundadapter::foregroundclassname() {
  HWND foreground = GetForegroundWindow();
  if (!foreground) return {};
  wchar_t name[256] = {};
  GetClassNameW(foreground, name, 256);
  return name;
}

void Tfkestrova::foregroundadapter::forcelockscreen() { forceforeground(f.handle()); }

}  // namespace kestrova

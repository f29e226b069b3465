#include "client/clientwindows_win32.h"
#include "foundation/dvlang_win32.h"
#include "resources/strings/kestrova/client.h"

namespace kestrova {

using namespace winui;

namespace {

formargs busyargs() {
  formargs args;
  args.classname = L"Tfbusy";
  args.clientwidth = 112;
  args.clientheight = 56;
  args.border = borderstyle::toolwindow;
  args.bordericons = false;
  args.stayontop = true;
  return args;
}

}  // namespace

Tfbusy::Tfbusy() : form(busyargs()) {
  oncreate = [this] {
    lltime.create(*this, {{2, 4}, L""});
    ltime.create(*this, {{34, 4}, L""});
    lllimit.create(*this, {{2, 20}, L""});
    llimit.create(*this, {{34, 20}, L""});
    sblogout.create(*this, {{0, 36, 112, 19, akleft | aktop | akright}, L""});
    sblogout.onclick = [this] {
      if (frules) frules->sblogoutClick();
    };
    loadtexts();
    // FormCreate: the caption is the application title.
    setcaption(application::instance().title());
    flanguage = std::make_unique<languagelistener>([this] { loadtexts(); });
  };
  onshow = [this] {
    if (frules) frules->FormShow();
  };
  onclose = [](closeaction& action) { action = closeaction::none; };
  ontexts = [this] { loadtexts(); };
}

Tfbusy::~Tfbusy() { destroywindow(); }

void Tfbusy::bind(tbusyrules& rules) { frules = &rules; }

void Tfbusy::loadtexts() {
  lltime.setcaption(resourcestring(IDS_LLTIME));
  lllimit.setcaption(resourcestring(IDS_LLLIMIT));
  sblogout.setcaption(resourcestring(IDS_SBLOGOUT));
}

void Tfbusy::windowadapter::Show() { f.show(); }
void Tfbusy::windowadapter::Hide() { f.hide(); }
bool Tfbusy::windowadapter::Visible() { return f.visible(); }
void Tfbusy::windowadapter::BringToFront() { f.bringtofront(); }
void Tfbusy::windowadapter::SetFocus() { f.setfocus(); }
void Tfbusy::windowadapter::setltime(const std::wstring& text) { f.ltime.setcaption(text); }
void Tfbusy::windowadapter::setllimit(const std::wstring& text) { f.llimit.setcaption(text); }

void Tfbusy::windowadapter::repaintltime() {
  if (f.ltime.handle()) RedrawWindow(f.ltime.handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

tsize Tfbusy::frameadapter::outersize() {
  RECT r = f.windowrect();
  return {r.right - r.left, r.bottom - r.top};
}

void Tfbusy::frameadapter::moveto(const tpoint& p) {
  if (f.handle()) SetWindowPos(f.handle(), nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace kestrova

#include "setup/f_main_win32.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "foundation/dvlang_win32.h"
#include "resources/strings/common/captions.h"
#include "resources/strings/setup/window.h"

namespace kestrova {

namespace {

constexpr int clientwidth = 424;
constexpr int clientheight = 320;
constexpr int headerheight = 37;
constexpr int pagetop = headerheight;
constexpr int pageheight = 238;
constexpr int buttontop = 287;

const winui::fontspec normalfont{L"Tahoma", 11, false};
const winui::fontspec boldfont{L"Tahoma", 11, true};
const winui::fontspec largefont{L"Tahoma", 13, false};

// Fonts the window layer does not make (italic, underlined), one per style
// and DPI for the whole run.
HFONT styledfont(int pixels, bool italic, bool underline, int dpi) {
  static std::map<std::tuple<int, bool, bool, int>, winui::gdiobject> fonts;
  auto key = std::make_tuple(pixels, italic, underline, dpi);
  auto found = fonts.find(key);
  if (found != fonts.end()) return static_cast<HFONT>(found->second.get());
  HFONT font = CreateFontW(-winui::scale(pixels, dpi), 0, 0, 0, FW_NORMAL, italic, underline, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
  fonts[key].reset(font);
  return font;
}

std::wstring resource(unsigned id) { return resourcestring(id); }

}  // namespace

class radiobutton : public winui::systemcontrol {
 public:
  bool create(winui::container& parent, const winui::placement& where, bool first,
              const winui::fontspec* font = nullptr) noexcept {
    return createcontrol(parent, L"BUTTON", L"", WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | (first ? WS_GROUP : 0),
                         0, where, font);
  }
  bool checked() const noexcept { return fhandle && SendMessageW(fhandle, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void setchecked(bool value) noexcept {
    if (fhandle) SendMessageW(fhandle, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  HBRUSH oncolor(HDC dc) noexcept override {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return fparent ? fparent->backgroundbrush() : nullptr;
  }
  void oncommand(WORD code) noexcept override {
    if (code == BN_CLICKED && onclick) winui::guarded([&] { onclick(); });
  }
  std::function<void()> onclick;
};

class groupbox : public winui::systemcontrol {
 public:
  bool create(winui::container& parent, const winui::placement& where) noexcept {
    return createcontrol(parent, L"BUTTON", L"", WS_VISIBLE | BS_GROUPBOX, 0, where, nullptr);
  }
  HBRUSH oncolor(HDC dc) noexcept override {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return fparent ? fparent->backgroundbrush() : nullptr;
  }
};

class separatorline : public winui::systemcontrol {
 public:
  bool create(winui::container& parent, const winui::placement& where) noexcept {
    return createcontrol(parent, L"STATIC", L"", WS_VISIBLE | SS_ETCHEDHORZ, 0, where, nullptr);
  }
};

// Read-only rich text.
class richedit : public winui::systemcontrol {
 public:
  bool create(winui::container& parent, const winui::placement& where) noexcept {
    const wchar_t* classname = nullptr;
    if (LoadLibraryW(L"Msftedit.dll"))
      classname = L"RICHEDIT50W";
    else if (LoadLibraryW(L"riched20.dll"))
      classname = RICHEDIT_CLASSW;
    if (!classname) return false;
    if (!createcontrol(parent, classname, L"",
                       WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                       WS_EX_CLIENTEDGE, where, nullptr))
      return false;
    SendMessageW(fhandle, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_BTNFACE));
    return true;
  }
  void clear() noexcept { settext(L""); }
  // False leaves the box as it was made by the failed load (empty).
  bool loadrtf(const char* data, std::size_t size) noexcept {
    struct source {
      const char* data;
      std::size_t size, at;
    } from{data, size, 0};
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&from);
    stream.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) -> DWORD {
      auto* s = reinterpret_cast<source*>(cookie);
      std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(wanted), s->size - s->at);
      std::memcpy(buffer, s->data + s->at, n);
      s->at += n;
      *given = static_cast<LONG>(n);
      return 0;
    };
    SendMessageW(fhandle, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    if (stream.dwError != 0) clear();
    SendMessageW(fhandle, EM_SETSEL, 0, 0);
    return stream.dwError == 0;
  }
};

// A label in italics or underlined, optionally clickable.
class linklabel : public winui::label {
 public:
  bool create(winui::container& parent, const winui::labelargs& args, bool italic, bool underline,
              bool clickable) noexcept {
    fitalic = italic;
    funderline = underline;
    if (!winui::label::create(parent, args)) return false;
    if (clickable) SetWindowLongPtrW(fhandle, GWL_STYLE, GetWindowLongPtrW(fhandle, GWL_STYLE) | SS_NOTIFY);
    applyfont();
    return true;
  }
  void oncommand(WORD code) noexcept override {
    if (code == STN_CLICKED && onclick) winui::guarded([&] { onclick(); });
  }
  HBRUSH oncolor(HDC dc) noexcept override {
    HBRUSH brush = winui::label::oncolor(dc);
    if (funderline) SetTextColor(dc, RGB(0, 0, 255));
    return brush;
  }
  std::function<void()> onclick;

 protected:
  void applyfont() noexcept override {
    if (fhandle && fparent)
      SendMessageW(fhandle, WM_SETFONT, reinterpret_cast<WPARAM>(styledfont(11, fitalic, funderline, fparent->dpi())),
                   TRUE);
  }

 private:
  bool fitalic = false, funderline = false;
};

// A page: shows the hand cursor over the controls that open or select
// something.
class wizardpanel : public winui::panel {
 public:
  void handcursor(HWND control) { fhand.push_back(control); }

 protected:
  LRESULT handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept override {
    if (message == WM_SETCURSOR) {
      for (HWND h : fhand) {
        if (reinterpret_cast<HWND>(wparam) == h) {
          SetCursor(LoadCursorW(nullptr, IDC_HAND));
          return TRUE;
        }
      }
    }
    return winui::panel::handlemessage(message, wparam, lparam);
  }

 private:
  std::vector<HWND> fhand;
};

namespace {

winui::formargs mainformargs() {
  winui::formargs args;
  args.classname = L"Tfmain";
  args.caption = resource(IDS_SETUP_APPTITLE);
  args.clientwidth = clientwidth;
  args.clientheight = clientheight;
  args.border = winui::borderstyle::single;
  args.position = winui::formposition::desktopcenter;
  args.font = normalfont;
  return args;
}

winui::placement at(int left, int top, int width, int height) {
  winui::placement p;
  p.left = left;
  p.top = top;
  p.width = width;
  p.height = height;
  return p;
}

}  // namespace

Tfmain::Tfmain(installcontext& context, wizardplatform& platform, setupsystem& system, setupstore& store)
    : winui::form(mainformargs()),
      fwizard(context, *this, platform, system, store),
      planguage(std::make_unique<wizardpanel>()),
      pselect(std::make_unique<wizardpanel>()),
      plicense(std::make_unique<wizardpanel>()),
      ppassword(std::make_unique<wizardpanel>()),
      bvseparator(std::make_unique<separatorline>()),
      rbenglish(std::make_unique<radiobutton>()),
      rbczech(std::make_unique<radiobutton>()),
      stweb(std::make_unique<linklabel>()),
      rbinstall(std::make_unique<radiobutton>()),
      rbuninstall(std::make_unique<radiobutton>()),
      gbstatus(std::make_unique<groupbox>()),
      relicense(std::make_unique<richedit>()),
      rbagree(std::make_unique<radiobutton>()),
      rbdonotagree(std::make_unique<radiobutton>()),
      rbauto(std::make_unique<radiobutton>()),
      rbmanually(std::make_unique<radiobutton>()),
      rbusers(std::make_unique<radiobutton>()),
      lnote1(std::make_unique<linklabel>()),
      lnote2(std::make_unique<linklabel>()),
      flanguage([this] { readtexts(); }) {
  oncreate = [this] {
    // Single border without the maximise button: the size is fixed.
    SetWindowLongPtrW(fhandle, GWL_STYLE, GetWindowLongPtrW(fhandle, GWL_STYLE) & ~WS_MAXIMIZEBOX);
    SetWindowPos(fhandle, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    createcontrols();
    readtexts();
    // The controls start from the page machine's state, not the other way.
    sync();
    handle([this] { fwizard.FormCreate(); });
  };
  onshow = [this] {
    if (!fsuppressshow) handle([this] { fwizard.FormShow(); });
  };
  onclose = [this](winui::closeaction& action) {
    if (fterminating) return;
    collect();
    if (!fwizard.FormCloseQuery()) action = winui::closeaction::none;
  };
}

Tfmain::~Tfmain() { destroywindow(); }

void Tfmain::createcontrols() {
  // Header strip: window colour, sunken edge, bold title, setup picture.
  pheader.create(*this, winui::panelargs{at(0, 0, clientwidth, headerheight), true, false});
  pheader.setcolor(GetSysColor(COLOR_WINDOW));
  SetWindowLongPtrW(pheader.handle(), GWL_EXSTYLE, GetWindowLongPtrW(pheader.handle(), GWL_EXSTYLE) | WS_EX_STATICEDGE);
  SetWindowPos(pheader.handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  winui::labelargs title;
  title.where = at(12, 11, 360, 14);
  title.font = &boldfont;
  llabel.create(pheader, title);
  ilabel.create(pheader, winui::imageargs{at(clientwidth - 4 - 36, 1, 32, 32), false, false, false, true});
  ilabel.setpicture(winui::picture::fromresource(GetModuleHandleW(nullptr), L"SETUPLABEL"));

  for (wizardpanel* page : {planguage.get(), pselect.get(), plicense.get(), ppassword.get()})
    page->create(*this, winui::panelargs{at(0, pagetop, clientwidth, pageheight), false, false});

  // Language page.
  ienglish.create(*planguage, winui::imageargs{at(48, 50, 32, 32), false, false, false, true});
  ienglish.setpicture(winui::picture::fromresource(GetModuleHandleW(nullptr), L"ENGLISH"));
  rbenglish->create(*planguage, at(92, 57, 250, 18), true);
  iczech.create(*planguage, winui::imageargs{at(48, 100, 32, 32), false, false, false, true});
  iczech.setpicture(winui::picture::fromresource(GetModuleHandleW(nullptr), L"CZECH"));
  rbczech->create(*planguage, at(92, 107, 250, 18), false);
  winui::labelargs web;
  web.where = at(120, 210, 292, 14);
  web.align = winui::textalign::right;
  stweb->create(*planguage, web, false, true, true);
  planguage->handcursor(ienglish.handle());
  planguage->handcursor(iczech.handle());
  planguage->handcursor(stweb->handle());
  ienglish.onclick = [this] { handle([this] { fwizard.ienglishClick(); }); };
  iczech.onclick = [this] { handle([this] { fwizard.iczechClick(); }); };
  stweb->onclick = [this] { handle([this] { fwizard.stwebClick(); }); };

  // Selection page.
  rbinstall->create(*pselect, at(40, 36, 340, 22), true, &largefont);
  rbuninstall->create(*pselect, at(40, 68, 340, 22), false, &largefont);
  gbstatus->create(*pselect, at(40, 130, 344, 60));
  winui::labelargs status;
  status.where = at(56, 154, 312, 14);
  status.font = &boldfont;
  lstatus.create(*pselect, status);
  // The frame lies beneath the text it holds.
  SetWindowPos(gbstatus->handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  rbinstall->onclick = rbuninstall->onclick = [this] { handle([this] { fwizard.rbselectClick(); }); };

  // Agreement page.
  relicense->create(*plicense, at(10, 8, 404, 168));
  rbagree->create(*plicense, at(12, 184, 400, 18), true);
  rbdonotagree->create(*plicense, at(12, 206, 400, 18), false);
  rbagree->onclick = rbdonotagree->onclick = [this] { handle([this] { fwizard.rbagreeClick(); }); };

  // Password page.
  winui::labelargs passwordlabel;
  passwordlabel.where = at(24, 14, 150, 14);
  lpasswordp.create(*ppassword, passwordlabel);
  passwordlabel.where = at(24, 42, 150, 14);
  lpasswordc.create(*ppassword, passwordlabel);
  epasswordp.create(*ppassword, winui::editargs{at(180, 10, 200, 21), L"", true, 0});
  epasswordc.create(*ppassword, winui::editargs{at(180, 38, 200, 21), L"", true, 0});
  rbauto->create(*ppassword, at(24, 74, 380, 18), true);
  rbmanually->create(*ppassword, at(24, 96, 380, 18), false);
  rbusers->create(*ppassword, at(24, 118, 380, 18), false);
  eusers.create(*ppassword, winui::editargs{at(42, 140, 362, 21), L"", false, 0});
  winui::labelargs note;
  note.where = at(24, 190, 390, 14);
  lnote1->create(*ppassword, note, true, false, false);
  note.where = at(24, 208, 390, 14);
  lnote2->create(*ppassword, note, true, false, false);
  rbauto->onclick = rbmanually->onclick = rbusers->onclick = [this] { handle([this] { fwizard.rbrun(); }); };

  // Separator and buttons.
  bvseparator->create(*this, at(0, 277, clientwidth, 2));
  bexit.create(*this, winui::buttonargs{at(8, buttontop, 73, 25), L""});
  bback.create(*this, winui::buttonargs{at(186, buttontop, 73, 25), L""});
  bnext.create(*this, winui::buttonargs{at(259, buttontop, 73, 25), L""});
  bfinish.create(*this, winui::buttonargs{at(343, buttontop, 73, 25), L""});
  bfinish.setfont(boldfont);
  bexit.onclick = [this] { close(); };
  bback.onclick = [this] { handle([this] { fwizard.bbackClick(); }); };
  bnext.onclick = [this] { handle([this] { fwizard.bnextClick(); }); };
  bfinish.onclick = [this] { handle([this] { fwizard.bfinishClick(); }); };
}

// Every text of the window from the current resource module.
void Tfmain::readtexts() {
  if (!fhandle) return;
  winui::application::instance().settitle(resource(IDS_SETUP_APPTITLE));
  rbenglish->settext(resource(IDS_SETUP_ENGLISH));
  rbczech->settext(resource(IDS_SETUP_CZECH));
  stweb->setcaption(resource(IDS_SETUP_WEBADDRESS));
  rbinstall->settext(resource(IDS_SETUP_INSTALL));
  rbuninstall->settext(resource(IDS_SETUP_UNINSTALL));
  gbstatus->settext(resource(IDS_SETUP_STATUS));
  rbagree->settext(resource(IDS_SETUP_AGREE));
  rbdonotagree->settext(resource(IDS_SETUP_DONOTAGREE));
  lpasswordp.setcaption(resource(IDS_SETUP_CHOOSEPASSWORD));
  lpasswordc.setcaption(resource(IDS_SETUP_CONFIRMPASSWORD));
  rbauto->settext(resource(IDS_SETUP_RUNAUTO));
  rbmanually->settext(resource(IDS_SETUP_RUNMANUALLY));
  rbusers->settext(resource(IDS_SETUP_RUNUSERS));
  lnote1->setcaption(resource(IDS_SETUP_NOTE1));
  lnote2->setcaption(resource(IDS_SETUP_NOTE2));
  bexit.settext(resource(IDS_SETUP_EXIT));
  bback.settext(resource(IDS_SETUP_BACK));
  bnext.settext(resource(IDS_SETUP_NEXT));
  bfinish.settext(resource(IDS_SETUP_FINISH));
  if (fwizard.controls.caption.empty()) setcaption(resource(IDS_SETUP_APPTITLE));
}

template <class F>
void Tfmain::handle(F&& handler) {
  collect();
  winui::guarded(handler);
  if (!fterminating) sync();
}

void Tfmain::collect() {
  if (!fhandle) return;
  wizardcontrols& c = fwizard.controls;
  c.czech = rbczech->checked();
  c.install = rbinstall->checked();
  c.agree = rbagree->checked();
  c.passwordp = epasswordp.text();
  c.passwordc = epasswordc.text();
  c.startup = rbusers->checked() ? startupchoice::users
              : rbmanually->checked() ? startupchoice::manual
                                      : startupchoice::automatic;
  c.users = eusers.text();
}

void Tfmain::sync() {
  if (!fhandle) return;
  wizardcontrols& c = fwizard.controls;
  if (!c.caption.empty()) setcaption(c.caption);
  llabel.setcaption(c.header);
  planguage->setvisible(c.page == wizardpage::language);
  pselect->setvisible(c.page == wizardpage::select);
  plicense->setvisible(c.page == wizardpage::license);
  ppassword->setvisible(c.page == wizardpage::password);

  rbenglish->setchecked(!c.czech);
  rbczech->setchecked(c.czech);
  rbinstall->setchecked(c.install);
  rbuninstall->setchecked(!c.install);
  rbinstall->setenabled(c.installenabled);
  rbuninstall->setenabled(c.uninstallenabled);
  gbstatus->setvisible(c.statusvisible);
  lstatus.setvisible(c.statusvisible);
  lstatus.setcaption(c.status);
  rbagree->setchecked(c.agree);
  rbdonotagree->setchecked(!c.agree);
  if (epasswordp.text() != c.passwordp) epasswordp.settext(c.passwordp);
  if (epasswordc.text() != c.passwordc) epasswordc.settext(c.passwordc);
  rbauto->setchecked(c.startup == startupchoice::automatic);
  rbmanually->setchecked(c.startup == startupchoice::manual);
  rbusers->setchecked(c.startup == startupchoice::users);
  if (eusers.text() != c.users) eusers.settext(c.users);
  eusers.setenabled(c.usersenabled);
  bback.setenabled(c.backenabled);
  bnext.setenabled(c.nextenabled);
  bfinish.setenabled(c.finishenabled);
  bexit.setenabled(true);

  // Focus and selection are one-time requests.
  switch (c.focus) {
    case wizardfocus::relicense: relicense->setfocus(); break;
    case wizardfocus::epasswordp: epasswordp.setfocus(); break;
    case wizardfocus::eusers: eusers.setfocus(); break;
    default: break;
  }
  c.focus = wizardfocus::none;
  if (c.usersellength > 0) {
    SendMessageW(eusers.handle(), EM_SETSEL, c.usersselstart, c.usersselstart + c.usersellength);
    c.usersellength = 0;
  }
}

std::wstring Tfmain::text(setuptext id) { return resource(static_cast<unsigned>(id)); }

void Tfmain::showerror(const std::wstring& message) {
  winui::messagebox(fhandle, message, resource(IDS_CAPTION_ERROR), MB_OK | MB_ICONERROR | MB_APPLMODAL);
}

void Tfmain::showinfo(const std::wstring& message) {
  winui::messagebox(fhandle, message, resource(IDS_CAPTION_INFORMATION), MB_OK | MB_ICONINFORMATION | MB_APPLMODAL);
}

bool Tfmain::askconfirm(const std::wstring& message) {
  return winui::messagebox(fhandle, message, resource(IDS_CAPTION_CONFIRM), MB_YESNO | MB_ICONQUESTION | MB_APPLMODAL) ==
         IDYES;
}

void Tfmain::setbusy(bool busy) {
  fbusy += busy ? 1 : -1;
  SetCursor(LoadCursorW(nullptr, fbusy > 0 ? IDC_WAIT : IDC_ARROW));
}

void Tfmain::hidewindow() { hide(); }

void Tfmain::showwindow() {
  fsuppressshow = true;
  show();
  fsuppressshow = false;
}

void Tfmain::resetlayout() {
  if (!fhandle) return;
  RECT r{0, 0, winui::scale(clientwidth, dpi()), winui::scale(clientheight, dpi())};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(fhandle, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(fhandle, GWL_EXSTYLE)));
  SetWindowPos(fhandle, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  llabel.setcaption(L"");
}

void Tfmain::loadlicense(std::uint16_t locale) {
  relicense->clear();
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, locale == localeczech ? L"LICENSE_CZ" : L"LICENSE_EN", RT_RCDATA);
  if (!found) return;
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return;
  relicense->loadrtf(static_cast<const char*>(data), SizeofResource(module, found));
}

void Tfmain::terminate() {
  fterminating = true;
  winui::application::instance().terminate();
}

}  // namespace kestrova

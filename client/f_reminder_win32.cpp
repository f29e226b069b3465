#include "client/clientwindows_win32.h"
#include "client/kestrova_res.h"
#include "foundation/dvlang_win32.h"
#include "resources/strings/kestrova/client.h"

namespace kestrova {

using namespace winui;

namespace {

formargs reminderargs() {
  formargs args;
  args.classname = L"Tfreminder";
  args.clientwidth = 280;
  args.clientheight = 136;
  args.border = borderstyle::dialog;
  args.stayontop = true;
  args.position = formposition::desktopcenter;
  return args;
}

const fontspec tahoma13{L"Tahoma", 13, false};

}  // namespace

Tfreminder::Tfreminder() : form(reminderargs()) {
  oncreate = [this] {
    iinfo.create(*this, {{16, 20}, false, false, false, true});
    iinfo.setpicture(iconpicture(IDI_REMINDER, 32, dpi()));
    lmessage.create(*this, {{64, 16, 201, 67, akleft | aktop | akright | akbottom}, L"", &tahoma13, textalign::left, true});
    bok.create(*this, {{104, 96, 73, 25, akleft | akbottom}, L"", buttonrole::isdefault});
    bok.onclick = [this] {
      if (frules) frules->bokClick();
    };
    loadtexts();
    // FormCreate: the caption is the application title.
    setcaption(application::instance().title());
    flanguage = std::make_unique<languagelistener>([this] { loadtexts(); });
  };
  onshow = [this] {
    if (frules) frules->FormShow();
  };
  onclose = [this](closeaction& action) {
    action = frules && frules->FormClose() == tcloseaction::caNone ? closeaction::none : closeaction::hide;
  };
  ontexts = [this] { loadtexts(); };
}

Tfreminder::~Tfreminder() { destroywindow(); }

void Tfreminder::bind(treminderrules& rules) { frules = &rules; }

void Tfreminder::loadtexts() { bok.settext(resourcestring(IDS_BOK)); }

void Tfreminder::windowadapter::Show() { f.show(); }
void Tfreminder::windowadapter::Hide() { f.hide(); }
bool Tfreminder::windowadapter::Visible() { return f.visible(); }
void Tfreminder::windowadapter::setlmessage(const std::wstring& text) { f.lmessage.setcaption(text); }

void Tfreminder::beeperadapter::beep() { MessageBeep(MB_OK); }

}  // namespace kestrova

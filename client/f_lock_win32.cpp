#include "client/clientwindows_win32.h"
#include "client/kestrova_res.h"
#include "foundation/dvlang_win32.h"
#include "resources/strings/kestrova/client.h"

namespace kestrova {

using namespace winui;

namespace {

formargs lockargs() {
  formargs args;
  args.classname = L"Tflock";
  args.clientwidth = 248;
  args.clientheight = 104;
  args.border = borderstyle::dialog;
  args.stayontop = true;
  args.position = formposition::screencenter;
  return args;
}

}  // namespace

Tflock::Tflock() : form(lockargs()) {
  oncreate = [this] {
    image.create(*this, {{16, 16}, false, false, false, true});
    image.setpicture(iconpicture(IDI_ASKLOCK, 32, dpi()));
    lquestion.create(*this, {{64, 24}, L""});
    bbok.create(*this, {{48, 64, 73, 25}, L"", buttonrole::isdefault, mryes, IDI_YES});
    bbcancel.create(*this, {{128, 64, 73, 25}, L"", buttonrole::cancel, mrno, IDI_NO});
    loadtexts();
    flanguage = std::make_unique<languagelistener>([this] { loadtexts(); });
  };
  ontexts = [this] { loadtexts(); };
}

Tflock::~Tflock() { destroywindow(); }

void Tflock::loadtexts() {
  setcaption(resourcestring(IDS_FLOCK_CAPTION));
  lquestion.setcaption(resourcestring(IDS_LQUESTION));
  bbok.settext(resourcestring(IDS_BBOK));
  bbcancel.settext(resourcestring(IDS_BBCANCEL));
}

bool Tflock::confirmadapter::Visible() { return f.modal(); }
int Tflock::confirmadapter::ShowModal() { return f.showmodal(); }

void Tflock::confirmadapter::endmodal(int result) {
  if (f.modal()) f.setmodalresult(result);
}

}  // namespace kestrova

#include "setup/wizard.h"

#include <exception>
#include <vector>


namespace kestrova {
namespace {

std::wstring trimmed(const std::wstring& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && text[first] <= L' ') ++first;
  while (last > first && text[last - 1] <= L' ') --last;
  return text.substr(first, last - first);
}

std::wstring widened(const char* text) {
  std::wstring out;
  for (const char* p = text; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  return out;
}

}  // namespace

tsetupwizard::tsetupwizard(installcontext& context, wizardview& view, wizardplatform& platform,
                           setupsystem& system, setupstore& store)
    : fcontext(context), fview(view), fplatform(platform), fsystem(system), fstore(store) {}

void tsetupwizard::FormCreate() {
  fview.resetlayout();
  controls.header.clear();
  if ((fplatform.systemdefaultlangid() & 0xFF) == 5) fcontext.chosenlanguage = localeczech;
}

void tsetupwizard::FormShow() {
  const std::wstring title = fview.text(setuptext::apptitle);
  controls.caption =
      fcontext.newversion.empty() ? title
                                  : formattext(fview.text(setuptext::captionversion), {title, fcontext.newversion});
  if (fcontext.firstshow) {
    fcontext.firstshow = false;
    showlanguagepage();
  }
}

bool tsetupwizard::FormCloseQuery() { return fview.askconfirm(fview.text(setuptext::terminateconfirm)); }

void tsetupwizard::ienglishClick() { controls.czech = false; }
void tsetupwizard::iczechClick() { controls.czech = true; }
void tsetupwizard::stwebClick() { fplatform.shellopen(fview.text(setuptext::webaddress)); }

void tsetupwizard::rbselectClick() {
  if (controls.install) {
    controls.nextenabled = true;
    controls.finishenabled = false;
  } else {
    controls.nextenabled = false;
    controls.finishenabled = controls.uninstallenabled;
  }
}

void tsetupwizard::rbagreeClick() {
  controls.nextenabled = controls.install && controls.agree;
  controls.finishenabled = false;
}

void tsetupwizard::rbrun() {
  controls.usersenabled = controls.startup == startupchoice::users;
  if (controls.usersenabled) controls.focus = wizardfocus::eusers;
}

void tsetupwizard::showpage(setuptext title, wizardpage page) {
  controls.header = fview.text(title);
  controls.page = page;
}

void tsetupwizard::showlanguagepage() {
  if (fcontext.chosenlanguage == localeczech) controls.czech = true;
  controls.backenabled = false;
  controls.nextenabled = true;
  controls.finishenabled = false;
  showpage(setuptext::languagetitle, wizardpage::language);
}

void tsetupwizard::showselectpage() {
  if (!fplatform.isadmin()) {
    fview.showerror(fview.text(setuptext::notadmin));
    fview.terminate();
    return;
  }
  fsystem.closeclient();
  if (readinstalled(fstore, [this](const std::wstring& path) { return fplatform.fileversion(path); }, fcontext)) {
    controls.install = true;
    controls.uninstallenabled = true;
    controls.statusvisible = true;
    controls.status = formattext(fview.text(setuptext::installedstatus), {fcontext.installedversion});
  } else {
    controls.uninstallenabled = false;
    controls.statusvisible = false;
  }
  if (fcontext.newversion.empty()) {
    controls.install = false;
    controls.installenabled = false;
  }
  controls.backenabled = true;
  rbselectClick();
  showpage(setuptext::selecttitle, wizardpage::select);
}

void tsetupwizard::showagreementpage() {
  controls.backenabled = true;
  controls.finishenabled = false;
  controls.agree = false;
  rbagreeClick();
  fview.loadlicense(fcontext.chosenlanguage == localeczech ? localeczech : localeenglish);
  showpage(setuptext::licensetitle, wizardpage::license);
  controls.focus = wizardfocus::relicense;
}

void tsetupwizard::showpasswordpage() {
  controls.passwordp.clear();
  controls.passwordc.clear();
  controls.backenabled = true;
  controls.nextenabled = false;
  controls.finishenabled = true;
  std::wstring stored;
  if (fstore.storedusers(stored)) fcontext.rememberedusers = stored;
  if (fcontext.rememberedusers.empty()) {
    controls.startup = startupchoice::manual;
  } else if (fcontext.rememberedusers == L"*") {
    controls.startup = startupchoice::automatic;
  } else {
    controls.startup = startupchoice::users;
    controls.users = fcontext.rememberedusers;
  }
  rbrun();
  showpage(setuptext::passwordtitle, wizardpage::password);
  controls.focus = wizardfocus::epasswordp;
}

void tsetupwizard::applylanguage(std::uint16_t language) {
  fview.hidewindow();
  fplatform.switchlanguage(language);
  fview.resetlayout();
  controls.header.clear();
  fview.showwindow();
  FormShow();
  fcontext.chosenlanguage = language;
  showselectpage();
}

void tsetupwizard::bnextClick() {
  if (!controls.nextenabled) return;
  switch (controls.page) {
    case wizardpage::language: applylanguage(controls.czech ? localeczech : localeenglish); break;
    case wizardpage::select:
      if (controls.install) showagreementpage();
      break;
    case wizardpage::license: showpasswordpage(); break;
    default: break;
  }
}

void tsetupwizard::bbackClick() {
  if (!controls.backenabled) return;
  switch (controls.page) {
    case wizardpage::select: showlanguagepage(); break;
    case wizardpage::license: showselectpage(); break;
    case wizardpage::password: showagreementpage(); break;
    default: break;
  }
}

void tsetupwizard::bfinishClick() {
  if (!controls.finishenabled) return;
  if (controls.page == wizardpage::password) {
    if (trimmed(controls.passwordp).empty()) {
      fview.showerror(fview.text(setuptext::nopassword));
      return;
    }
    if (controls.passwordp != controls.passwordc) {
      fview.showerror(fview.text(setuptext::badconfirmation));
      return;
    }
    finishwizard();
  } else if (controls.page == wizardpage::select) {
    finishwizard();
  }
}

// What a procedure does not handle is shown as an error and the wizard stays.
void tsetupwizard::finishwizard() {
  try {
    runfinish();
  } catch (const std::exception& error) {
    fview.showerror(widened(error.what()));
  }
}

void tsetupwizard::runfinish() {
  if (!controls.install) {
    if (fplatform.uninstallproduct()) {
      fview.showinfo(fview.text(setuptext::uninstallcompleted));
      fview.terminate();
    }
    return;
  }
  if (!validateusers()) return;
  if (fplatform.installproduct(controls.passwordp, userstext())) {
    if (fview.askconfirm(fview.text(setuptext::installcompleted))) fplatform.reboot();
    fview.terminate();
  }
}

bool tsetupwizard::validateusers() {
  if (controls.startup != startupchoice::users) return true;
  if (trimmed(controls.users).empty()) {
    fview.showerror(fview.text(setuptext::nouser));
    controls.focus = wizardfocus::eusers;
    return false;
  }
  std::vector<std::wstring> accepted;
  const std::wstring& text = controls.users;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(L',', start);
    std::size_t end = comma == std::wstring::npos ? text.size() : comma;
    std::wstring name = trimmed(text.substr(start, end - start));
    if (!name.empty()) {
      if (!fsystem.accountexists(name)) {
        fview.showerror(formattext(fview.text(setuptext::unknownuser), {name}));
        controls.usersselstart = start;
        controls.usersellength = end - start;
        controls.focus = wizardfocus::eusers;
        return false;
      }
      accepted.push_back(name);
    }
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
  std::wstring joined;
  for (const std::wstring& name : accepted) joined += (joined.empty() ? L"" : L", ") + name;
  controls.users = joined;
  return true;
}

std::wstring tsetupwizard::userstext() const {
  switch (controls.startup) {
    case startupchoice::manual: return {};
    case startupchoice::users: return controls.users;
    default: return L"*";
  }
}

}  // namespace kestrova

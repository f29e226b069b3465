#include "setup/installer.h"

#include <exception>

#include "foundation/dvxh2.h"
#include "foundation/u_shared.h"

namespace kestrova {
namespace {

const wchar_t* const programfiles[] = {L"kestrova.exe", L"kestrova.enu", L"kestrova.csy", L"kestrovafw.exe"};
const std::uint32_t programmasks[] = {accessreadrun, accessread, accessread, accessnone};
const wchar_t* const setupfiles[] = {L"setup.exe", L"setup.enu", L"setup.csy"};
const std::uint32_t setupmasks[] = {accessreadrun, accessread, accessread};

class busycursor {
 public:
  explicit busycursor(setupmessages& messages) : fmessages(messages) { fmessages.setbusy(true); }
  ~busycursor() { restore(); }
  void restore() {
    if (fbusy) fmessages.setbusy(false);
    fbusy = false;
  }

 private:
  setupmessages& fmessages;
  bool fbusy = true;
};

void diskerror(setupservices& s, const std::wstring& path) {
  s.messages.showerror(formattext(s.messages.text(setuptext::diskerror), {drivepart(path)}));
}

void registryerror(setupservices& s) { s.messages.showerror(s.messages.text(setuptext::registryerror)); }

// A program file is never left in place with an access list other than its
// own: when the list cannot be applied, the copy goes again.
bool copyprotected(setupservices& s, const std::wstring& name, const std::wstring& folder, std::uint32_t mask) {
  const std::wstring target = folder + name;
  if (!s.system.copyfile(name, target)) {
    diskerror(s, folder);
    return false;
  }
  if (!s.system.protectfile(target, mask)) {
    s.system.removefile(target);
    diskerror(s, folder);
    return false;
  }
  return true;
}

bool createprotected(setupservices& s, const std::wstring& path, std::uint32_t mask) {
  if (!s.system.createfile(path) || !s.system.protectfile(path, mask)) {
    diskerror(s, path);
    return false;
  }
  return true;
}

std::wstring quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

}  // namespace

bool installproduct(setupservices& s, const installcontext& c, const std::wstring& publisher,
                    const std::wstring& password, const std::wstring& userstext) {
  const std::wstring client = c.installfolder + L"kestrova.exe";
  const std::wstring service = quoted(c.installfolder + L"kestrovafw.exe");
  {
    busycursor busy(s.messages);
    s.system.stopservice(servicename, 1500);
    s.system.runandwait(service + L" /uninstall /silent");
    // Nothing goes into a folder whose own list could not be made safe.
    if (!s.system.protectfolder(c.installfolder, accessnone)) {
      busy.restore();
      diskerror(s, c.installfolder);
      return false;
    }
    for (std::size_t i = 0; i < std::size(programfiles); ++i) {
      if (!copyprotected(s, programfiles[i], c.installfolder, programmasks[i])) return false;
    }
    if (!createprotected(s, c.installfolder + L"kestrova.log", accessread)) return false;
  }

  try {
    if (!s.store.writestrings(productkey, {{L"Install", client},
                                           {L"Password", s.store.makeverifier(password)},
                                           {L"Users", scramble(userstext, protocolkey())}})) {
      registryerror(s);
      return false;
    }
    if (!s.store.writestrings(runkey, {{runvaluename, quoted(client) + L" /autorun"}})) {
      registryerror(s);
      return false;
    }
  } catch (const std::exception&) {
    registryerror(s);
    return false;
  }

  for (const std::wstring& folder : {c.startmenufolder, c.desktopfolder}) {
    shortcut link;
    link.target = client;
    link.file = folder + L"Kestrova.lnk";
    link.iconfile = client;
    link.iconindex = 0;
    s.system.createshortcut(link);
  }

  try {
    if (!s.store.writelanguage(s.store.languagename(c.chosenlanguage), client)) registryerror(s);
  } catch (const std::exception&) {
    registryerror(s);
  }

  s.system.runandwait(service + L" /install /silent");

  if (!s.system.protectfolder(c.setupfolder, accessreadrun)) {
    diskerror(s, c.setupfolder);
    return true;
  }
  for (std::size_t i = 0; i < std::size(setupfiles); ++i) {
    if (!copyprotected(s, setupfiles[i], c.setupfolder, setupmasks[i])) return true;
  }
  s.system.writeuninstallentry(uninstallname, client, c.newversion, publisher, quoted(c.setupfolder + L"setup.exe"));
  for (const wchar_t* name : setupfiles) s.system.cancelpendingdelete(c.setupfolder + name);
  s.system.cancelpendingdelete(withoutbackslash(c.setupfolder));
  return true;
}

bool uninstallproduct(setupservices& s, const installcontext& c) {
  try {
    if (!s.store.keyopens(runkey)) {
      registryerror(s);
      return false;
    }
    if (!s.store.deletevalue(runkey, runvaluename)) return false;
    if (!s.store.deletekey(productkey)) return false;
  } catch (const std::exception&) {
    registryerror(s);
    return false;
  }

  busycursor busy(s.messages);
  s.system.stopservice(servicename, 1500);
  s.system.runandwait(quoted(c.installfolder + L"kestrovafw.exe") + L" /uninstall /silent");
  s.system.removefile(c.startmenufolder + L"Kestrova.lnk");
  s.system.removefile(c.desktopfolder + L"Kestrova.lnk");
  for (const wchar_t* name : programfiles) s.system.removefile(c.installfolder + name);
  s.system.removefile(c.installfolder + L"kestrova.log");
  s.system.removefolder(c.installfolder);
  s.system.deleteuninstallentry(uninstallname);
  for (const wchar_t* name : setupfiles) s.system.deleteonreboot(c.setupfolder + name);
  s.system.deleteonreboot(withoutbackslash(c.setupfolder));
  return true;
}

}  // namespace kestrova

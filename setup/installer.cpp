#include "setup/installer.h"

#include <exception>

#include "foundation/u_shared.h"

namespace kestrova {
namespace {

using namespace inventory;

const wchar_t* const programfiles[] = {clientfile, clientenglishfile, clientczechfile, servicefile};
const std::uint32_t programmasks[] = {accessreadrun, accessread, accessread, accessnone};
const wchar_t* const setupfiles[] = {setupfile, setupenglishfile, setupczechfile};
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

void showregistryerror(setupservices& s) { s.messages.showerror(s.messages.text(setuptext::registryerror)); }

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
  const std::wstring client = c.installfolder + clientfile;
  const std::wstring service = quoted(c.installfolder + servicefile);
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
    if (!createprotected(s, c.installfolder + usagelogfile, accessread)) return false;
  }

  if (!s.store.writeinstallsettings(c.installfolder, password, userstext)) {
    showregistryerror(s);
    return false;
  }

  for (const std::wstring& folder : {c.startmenufolder, c.desktopfolder}) {
    shortcut link;
    link.target = client;
    link.file = folder + shortcutfile;
    link.iconfile = client;
    link.iconindex = 0;
    s.system.createshortcut(link);
  }

  try {
    if (!s.store.writelanguage(s.store.languagename(c.chosenlanguage), client)) showregistryerror(s);
  } catch (const std::exception&) {
    showregistryerror(s);
  }

  s.system.runandwait(service + L" /install /silent");

  if (!s.system.protectfolder(c.setupfolder, accessreadrun)) {
    diskerror(s, c.setupfolder);
    return true;
  }
  for (std::size_t i = 0; i < std::size(setupfiles); ++i) {
    if (!copyprotected(s, setupfiles[i], c.setupfolder, setupmasks[i])) return true;
  }
  s.system.writeuninstallentry(uninstallname, client, c.newversion, publisher, quoted(c.setupfolder + setupfile));
  for (const wchar_t* name : setupfiles) s.system.cancelpendingdelete(c.setupfolder + name);
  s.system.cancelpendingdelete(withoutbackslash(c.setupfolder));
  return true;
}

bool uninstallproduct(setupservices& s, const installcontext& c) {
  switch (s.store.removeinstallsettings()) {
    case removal::runkeymissing: showregistryerror(s); return false;
    case removal::failed: return false;
    case removal::done: break;
  }

  busycursor busy(s.messages);
  s.system.stopservice(servicename, 1500);
  s.system.runandwait(quoted(c.installfolder + servicefile) + L" /uninstall /silent");
  s.system.removefile(c.startmenufolder + shortcutfile);
  s.system.removefile(c.desktopfolder + shortcutfile);
  for (const wchar_t* name : programfiles) s.system.removefile(c.installfolder + name);
  s.system.removefile(c.installfolder + usagelogfile);
  s.system.removefolder(c.installfolder);
  s.system.deleteuninstallentry(uninstallname);
  for (const wchar_t* name : setupfiles) s.system.deleteonreboot(c.setupfolder + name);
  s.system.deleteonreboot(withoutbackslash(c.setupfolder));
  return true;
}

}  // namespace kestrova

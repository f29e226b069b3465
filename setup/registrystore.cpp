#include "setup/registrystore.h"

#include "foundation/u_shared.h"

namespace kestrova {

std::wstring registrystore::installpath() { return readinstallpath(freg); }

bool registrystore::storedusers(std::wstring& users) {
  auto stored = readstoredusers(freg);
  if (!stored) return false;
  users = *stored;
  return true;
}

bool registrystore::writeinstallsettings(const std::wstring& installfolder, const std::wstring& password,
                                         const std::wstring& userstext) {
  return kestrova::writeinstallsettings(freg, installfolder, password, userstext);
}

// The port opens keys for writing only with creation, so the Run key is
// first looked for read-only. A value that is not there counts as a failed
// deletion.
removal registrystore::removeinstallsettings() {
  if (!freg.openread(registryroot::localmachine, inventory::runkey)) return removal::runkeymissing;
  auto run = freg.openwrite(registryroot::localmachine, inventory::runkey);
  if (!run) return removal::runkeymissing;
  if (!run->valueexists(inventory::runvalue) || !run->deletevalue(inventory::runvalue)) return removal::failed;
  return freg.deletekey(registryroot::localmachine, inventory::productkey) ? removal::done : removal::failed;
}

bool registrystore::writelanguage(const std::wstring& language, const std::wstring& programpath) {
  try {
    kestrova::writelanguage(freg, language, registryroot::localmachine, programpath);
    return true;
  } catch (const registryerror&) {
    return false;
  }
}

std::wstring registrystore::languagename(std::uint16_t locale) { return kestrova::languagename(flanguage, locale); }

}  // namespace kestrova

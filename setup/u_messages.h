#pragma once
#include <initializer_list>
#include <string>

namespace kestrova {

// The setup's user-visible texts. Each has a string-table entry of the same
// number in the setup's resources, so that the language modules translate it;
// the English texts below are the built-in ones.
enum class setuptext : unsigned {
  apptitle = 100,
  captionversion,       // "%s (version %s)"
  terminateconfirm,
  languagetitle,
  selecttitle,
  licensetitle,
  passwordtitle,
  notadmin,
  installedstatus,      // "Installed Kestrova (version %s)"
  nopassword,
  badconfirmation,
  nouser,
  unknownuser,          // "The user \"%s\" not exists"
  installcompleted,
  uninstallcompleted,
  diskerror,            // "Error writing to disk %s"
  registryerror,
  webaddress,
};

std::wstring englishtext(setuptext id);

// Replaces each "%s" in turn by the next argument; "%%" gives "%". Missing
// arguments give empty texts, surplus ones are ignored.
std::wstring formattext(const std::wstring& pattern, std::initializer_list<std::wstring> args);

}  // namespace kestrova

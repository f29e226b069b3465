#pragma once
#include <initializer_list>
#include <string>

#include "resources/strings/setup/messages.h"

namespace kestrova {

// The setup's user-visible texts: string-table ids of the setup's resources,
// so that the language modules translate them. englishtext gives the built-in
// English table's text (a Windows test keeps the two the same).
enum class setuptext : unsigned {
  apptitle = IDS_SETUP_APPTITLE,
  captionversion = IDS_SETUP_CAPTIONVERSION,      // "%s (version %s)"
  terminateconfirm = IDS_SETUP_TERMINATECONFIRM,
  languagetitle = IDS_SETUP_LANGUAGETITLE,
  selecttitle = IDS_SETUP_SELECTTITLE,
  licensetitle = IDS_SETUP_LICENSETITLE,
  passwordtitle = IDS_SETUP_PASSWORDTITLE,
  notadmin = IDS_SETUP_NOTADMIN,
  installedstatus = IDS_SETUP_INSTALLEDSTATUS,    // "Installed Kestrova (version %s)"
  nopassword = IDS_SETUP_NOPASSWORD,
  badconfirmation = IDS_SETUP_BADCONFIRMATION,
  nouser = IDS_SETUP_NOUSER,
  unknownuser = IDS_SETUP_UNKNOWNUSER,            // "The user \"%s\" not exists"
  installcompleted = IDS_SETUP_INSTALLCOMPLETED,
  uninstallcompleted = IDS_SETUP_UNINSTALLCOMPLETED,
  diskerror = IDS_SETUP_DISKERROR,                // "Error writing to disk %s"
  registryerror = IDS_SETUP_REGISTRYERROR,
  webaddress = IDS_SETUP_WEBADDRESS,
};

std::wstring englishtext(setuptext id);

// Replaces each "%s" in turn by the next argument; "%%" gives "%". Missing
// arguments give empty texts, surplus ones are ignored.
std::wstring formattext(const std::wstring& pattern, std::initializer_list<std::wstring> args);

}  // namespace kestrova

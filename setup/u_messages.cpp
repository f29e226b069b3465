#include "setup/u_messages.h"

namespace kestrova {

std::wstring englishtext(setuptext id) {
  switch (id) {
    case setuptext::apptitle: return L"Kestrova setup";
    case setuptext::captionversion: return L"%s (version %s)";
    case setuptext::terminateconfirm: return L"Do you want to terminate the setup";
    case setuptext::languagetitle: return L"Select language";
    case setuptext::selecttitle: return L"Select installation type";
    case setuptext::licensetitle: return L"Please read the following license agreement carefully";
    case setuptext::passwordtitle: return L"Choose the password and the start-up";
    case setuptext::notadmin:
      return L"To install/uninstall Kestrova you must have administrators rights\r\n"
             L"Logoff and logon as an administrator and run the setup again\r\n\r\n"
             L"The setup will be terminated now";
    case setuptext::installedstatus: return L"Installed Kestrova (version %s)";
    case setuptext::nopassword: return L"You must enter password";
    case setuptext::badconfirmation: return L"Invalid password confirmation";
    case setuptext::nouser: return L"You must enter an user account";
    case setuptext::unknownuser: return L"The user \"%s\" not exists";
    case setuptext::installcompleted: return L"Installation completed\r\n\r\nReboot the computer now?";
    case setuptext::uninstallcompleted: return L"Uninstallation completed";
    case setuptext::diskerror: return L"Error writing to disk %s";
    case setuptext::registryerror: return L"Error writing to system registry";
    case setuptext::webaddress: return L"https://www.brennic.example/kestrova/";
  }
  return {};
}

std::wstring formattext(const std::wstring& pattern, std::initializer_list<std::wstring> args) {
  std::wstring out;
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == L'%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == L's') {
        if (next != args.end()) out += *next++;
        ++i;
        continue;
      }
      if (pattern[i + 1] == L'%') {
        out += L'%';
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace kestrova

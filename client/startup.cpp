#include "client/startup.h"

namespace kestrova {

static wchar_t upperletter(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

bool findswitch(const std::vector<std::wstring>& arguments, const std::wstring& name) {
  for (const std::wstring& argument : arguments) {
    if (argument.size() != name.size() + 1 || (argument[0] != L'/' && argument[0] != L'-')) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = upperletter(argument[i + 1]) == upperletter(name[i]);
    if (same) return true;
  }
  return false;
}

tswitches parseswitches(const std::vector<std::wstring>& arguments) {
  return {findswitch(arguments, L"ADMIN"), findswitch(arguments, L"autorun")};
}

static std::wstring trimcontrols(const std::wstring& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && text[first] <= L' ') ++first;
  while (last > first && text[last - 1] <= L' ') --last;
  return text.substr(first, last - first);
}

bool isautorunuser(const std::wstring& list, const std::wstring& username,
                   const std::function<std::wstring(const std::wstring&)>& upper) {
  if (list == L"*") return true;
  if (list.empty()) return false;
  const std::wstring user = upper(username);
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(L',', start);
    const std::wstring piece = trimcontrols(list.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
    // An empty piece (",," or a leading comma) names nobody, not even a
    // user whose name reads empty because GetUserNameW failed.
    if (!piece.empty() && upper(piece) == user) return true;
    if (comma == std::wstring::npos) return false;
    start = comma + 1;
  }
}

tadmission admitclient(const tswitches& switches, tstartupsystem& system) {
  if (switches.ADMIN) return tadmission::run;
  if (system.clientwindowexists()) return tadmission::endsilently;
  if (switches.autorun) {
    if (system.isadmin()) return tadmission::endsilently;
    return isautorunuser(system.readautorunusers(), system.username(),
                         [&](const std::wstring& text) { return system.localeupper(text); })
               ? tadmission::run
               : tadmission::endsilently;
  }
  if (system.isadmin()) {
    system.messagebox(adminrefusaltext, applicationname, adminrefusalflags);
    return tadmission::refused;
  }
  return tadmission::run;
}

std::wstring errorlogpath(const std::wstring& programfile) {
  const std::size_t slash = programfile.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : programfile.substr(0, slash + 1);
  return folder + errorlogname;
}

bool sendingswitch(bool isadmin, const std::function<bool()>& servicerunning) {
  return !isadmin || servicerunning();
}

std::wstring applicationtitle(const std::wstring& shortversion) {
  return std::wstring(applicationname) + L" " + shortversion;
}

}  // namespace kestrova

#include "setup/support/fakes.h"

#include <stdexcept>

#include "setup/multistring.h"

namespace kestrova::testing {
namespace {

std::wstring folderof(const std::wstring& path) {
  std::size_t at = path.find_last_of(L'\\');
  return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

std::wstring exeof(const std::wstring& commandline) {
  if (commandline.empty() || commandline[0] != L'"') return commandline.substr(0, commandline.find(L' '));
  return commandline.substr(1, commandline.find(L'"', 1) - 1);
}

}  // namespace

void fakesystem::closeclient() {
  calls.push_back(L"closeclient");
  ++clientrequests;
}

bool fakesystem::accountexists(const std::wstring& name) {
  calls.push_back(L"accountexists " + name);
  return accounts.count(name) > 0;
}

bool fakesystem::stopservice(const std::wstring& name, std::uint32_t limitms) {
  calls.push_back(L"stopservice " + name + L" " + std::to_wstring(limitms));
  return services.count(name) > 0;
}

// A started service program registers or removes its service.
runresult fakesystem::runandwait(const std::wstring& commandline) {
  calls.push_back(L"runandwait " + commandline);
  if (!files.count(exeof(commandline))) return {};
  if (commandline.find(L" /install /silent") != std::wstring::npos) services.insert(L"skestrova");
  if (commandline.find(L" /uninstall /silent") != std::wstring::npos) services.erase(L"skestrova");
  return {true, 0};
}

bool fakesystem::createshortcut(const shortcut& link) {
  calls.push_back(L"createshortcut " + link.file);
  if (throwshortcut) throw shelllinkerror("shell link object unavailable");
  if (folderof(link.file).empty()) return false;
  shortcuts[link.file] = link;
  return true;
}

bool fakesystem::protectfolder(const std::wstring& folder, std::uint32_t everyone) {
  calls.push_back(L"protectfolder " + folder + L" " + std::to_wstring(everyone));
  if (failfolders.count(folder)) return false;
  folders[folder] = everyone;
  return true;
}

bool fakesystem::copyfile(const std::wstring& source, const std::wstring& target) {
  calls.push_back(L"copyfile " + source + L" " + target);
  auto it = sources.find(source);
  if (it == sources.end() || failcopy.count(target) || inuse.count(target) || !folders.count(folderof(target)))
    return false;
  files[target].content = it->second;
  return true;
}

bool fakesystem::createfile(const std::wstring& path) {
  calls.push_back(L"createfile " + path);
  if (!folders.count(folderof(path))) return false;
  files.try_emplace(path);
  return true;
}

bool fakesystem::protectfile(const std::wstring& path, std::uint32_t everyone) {
  calls.push_back(L"protectfile " + path + L" " + std::to_wstring(everyone));
  auto it = files.find(path);
  if (it == files.end() || failprotect.count(path)) return false;
  it->second.everyone = everyone;
  return true;
}

bool fakesystem::cancelpendingdelete(const std::wstring& path) {
  calls.push_back(L"cancelpendingdelete " + path);
  removependingdeletes(pending, path);
  return true;
}

bool fakesystem::deleteonreboot(const std::wstring& path) {
  calls.push_back(L"deleteonreboot " + path);
  pending.push_back(L"\\??\\" + path);
  pending.push_back(L"");
  return true;
}

bool fakesystem::removefile(const std::wstring& path) {
  calls.push_back(L"removefile " + path);
  if (inuse.count(path)) return false;
  return files.erase(path) > 0 || shortcuts.erase(path) > 0;
}

void fakesystem::removefolder(const std::wstring& path) {
  calls.push_back(L"removefolder " + path);
  if (!filesin(path).empty()) return;
  folders.erase(path);
}

bool fakesystem::writeuninstallentry(const std::wstring& name, const std::wstring& icon, const std::wstring& version,
                                     const std::wstring& publisher, const std::wstring& uninstallcommand) {
  calls.push_back(L"writeuninstallentry " + name);
  uninstallentries[name] = {{L"DisplayName", name},
                            {L"DisplayIcon", icon},
                            {L"DisplayVersion", version},
                            {L"UninstallString", uninstallcommand},
                            {L"Publisher", publisher}};
  return true;
}

bool fakesystem::deleteuninstallentry(const std::wstring& name) {
  calls.push_back(L"deleteuninstallentry " + name);
  return uninstallentries.erase(name) > 0;
}

std::set<std::wstring> fakesystem::filesin(const std::wstring& folder) const {
  std::set<std::wstring> names;
  for (const auto& [path, f] : files) {
    if (folderof(path) == folder) names.insert(path.substr(folder.size()));
  }
  return names;
}

void fakesystem::shipall() {
  for (const wchar_t* name : {L"kestrova.exe", L"kestrova.enu", L"kestrova.csy", L"kestrovafw.exe", L"setup.exe",
                              L"setup.enu", L"setup.csy"})
    sources[name] = std::wstring(L"new ") + name;
}

std::wstring fakeview::text(setuptext id) { return englishtext(id); }
void fakeview::showerror(const std::wstring& t) { errors.push_back(t); }
void fakeview::showinfo(const std::wstring& t) { infos.push_back(t); }
bool fakeview::askconfirm(const std::wstring& t) {
  questions.push_back(t);
  if (answers.empty()) return true;
  bool answer = answers.front();
  answers.pop_front();
  return answer;
}
void fakeview::setbusy(bool on) { busy.push_back(on); }
void fakeview::hidewindow() { calls.push_back(L"hide"); }
void fakeview::showwindow() { calls.push_back(L"show"); }
void fakeview::resetlayout() { calls.push_back(L"layout"); }
void fakeview::loadlicense(std::uint16_t locale) { license = locale; }
void fakeview::terminate() { terminated = true; }

std::wstring fakeplatform::fileversion(const std::wstring& path) {
  auto it = versions.find(path);
  return it == versions.end() ? std::wstring() : it->second;
}

bool fakeplatform::shellopen(const std::wstring& target) {
  opened.push_back(target);
  return true;
}

bool fakeplatform::reboot() {
  ++reboots;
  return true;
}

bool fakeplatform::switchlanguage(std::uint16_t locale) {
  switches.push_back(locale);
  return switchworks;
}

bool fakeplatform::installproduct(const std::wstring& password, const std::wstring& userstext) {
  installs.emplace_back(password, userstext);
  if (throwoninstall) throw shelllinkerror("Class not registered");
  return installresult;
}

bool fakeplatform::uninstallproduct() {
  ++uninstalls;
  return uninstallresult;
}

}  // namespace kestrova::testing

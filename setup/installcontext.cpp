#include "setup/installcontext.h"

namespace kestrova {

std::wstring drivepart(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
    // \\server\share: up to the backslash after the share name.
    std::size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos) return path;
    std::size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? path : path.substr(0, share);
  }
  return {};
}

std::wstring pathpart(const std::wstring& path) {
  std::size_t at = path.find_last_of(L"\\:");
  return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

std::wstring withbackslash(const std::wstring& path) {
  if (!path.empty() && path.back() == L'\\') return path;
  return path + L'\\';
}

std::wstring withoutbackslash(const std::wstring& path) {
  if (!path.empty() && path.back() == L'\\') return path.substr(0, path.size() - 1);
  return path;
}

installcontext makecontext(const std::wstring& newversion, const std::wstring& windowsfolder,
                           const std::wstring& startmenufolder, const std::wstring& desktopfolder) {
  installcontext context;
  context.newversion = newversion;
  context.installfolder = withbackslash(drivepart(windowsfolder)) + L"Kestrova\\";
  context.setupfolder = withbackslash(windowsfolder) + L"Kestrova\\";
  context.startmenufolder = startmenufolder;
  context.desktopfolder = desktopfolder;
  return context;
}

bool readinstalled(setupstore& store, const std::function<std::wstring(const std::wstring&)>& fileversion,
                   installcontext& context) {
  const std::wstring install = store.installpath();
  if (install.empty()) return false;
  context.installfolder = withbackslash(pathpart(install));
  context.installedversion = fileversion(install);
  if (context.installedversion.empty()) context.installedversion = L"?.?.?.?";
  return true;
}

}  // namespace kestrova

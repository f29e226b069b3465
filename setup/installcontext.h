#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "setup/setupports.h"

namespace kestrova {

constexpr std::uint16_t localeenglish = 1033;
constexpr std::uint16_t localeczech = 1029;

// The service the install registers and the uninstall removes.
inline constexpr const wchar_t* servicename = L"skestrova";
// The uninstall entry's key name under "...\CurrentVersion\Uninstall".
inline constexpr const wchar_t* uninstallname = L"Kestrova";

// Process-wide values that the wizard and the procedures share.
struct installcontext {
  std::wstring newversion;
  std::wstring installfolder;
  std::wstring setupfolder;
  std::wstring startmenufolder;
  std::wstring desktopfolder;
  std::wstring installedversion = L"?.?.?.?";
  std::uint16_t chosenlanguage = 0;
  std::wstring rememberedusers = L"*";
  bool firstshow = true;
};

// The drive part of a path: "C:" for "C:\x", "\\server\share" for a UNC path,
// else empty.
std::wstring drivepart(const std::wstring& path);
// Everything up to and including the last backslash or colon.
std::wstring pathpart(const std::wstring& path);
std::wstring withbackslash(const std::wstring& path);
std::wstring withoutbackslash(const std::wstring& path);

// The context's first five items from what the system gives: the version text
// of kestrova.exe beside the setup, the Windows folder and the two shell
// folders (already with their trailing backslash, or empty).
installcontext makecontext(const std::wstring& newversion, const std::wstring& windowsfolder,
                           const std::wstring& startmenufolder, const std::wstring& desktopfolder);

// Reads the Install value; when installed, points installfolder at the
// installation and sets installedversion. Returns whether installed.
bool readinstalled(setupstore& store, const std::function<std::wstring(const std::wstring&)>& fileversion,
                   installcontext& context);

}  // namespace kestrova

#include "foundation/dvlang_win32.h"

#include <winnetwk.h>

#include <vector>

#include "foundation/dvhandle_win32.h"

namespace kestrova {

namespace {

// The loaded language module; empty while the program's own texts are used.
modulehandle& currentmodule() {
  static modulehandle module;
  return module;
}

std::wstring modulepath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return L"";
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    if (buffer.size() >= 32768) return L"";
    buffer.resize(buffer.size() * 2);
  }
}

// "Z:\x\kestrova.exe" on a mapped network drive becomes "\\server\share\x\kestrova.exe".
std::wstring universalpath(const std::wstring& path) {
  if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return path;
  std::wstring root = path.substr(0, 3);
  if (GetDriveTypeW(root.c_str()) != DRIVE_REMOTE) return path;
  std::vector<BYTE> buffer(4096);
  DWORD size = static_cast<DWORD>(buffer.size());
  DWORD rc = WNetGetUniversalNameW(path.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
  if (rc == ERROR_MORE_DATA) {
    buffer.resize(size);
    rc = WNetGetUniversalNameW(path.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
  }
  if (rc != NO_ERROR) return path;
  const auto* info = reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buffer.data());
  return info->lpUniversalName ? std::wstring(info->lpUniversalName) : path;
}

std::wstring loadstringfrom(HMODULE module, unsigned id) {
  const wchar_t* text = nullptr;
  // With no buffer size LoadStringW hands out the text inside the resource.
  int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || !text) return L"";
  return std::wstring(text, static_cast<std::size_t>(length));
}

class win32languagesystem : public languagesystem {
 public:
  std::wstring programpath() override { return universalpath(modulepath()); }

  bool loadmodule(const std::wstring& filename) override {
    HMODULE module = LoadLibraryExW(filename.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return false;
    currentmodule().reset(module);
    return true;
  }

  std::wstring localeabbreviation(std::uint32_t locale) override {
    wchar_t buffer[16] = {};
    int length = GetLocaleInfoW(locale, LOCALE_SABBREVLANGNAME, buffer, 16);
    if (length <= 1) return L"";
    return std::wstring(buffer, static_cast<std::size_t>(length - 1));
  }

  std::uint32_t userinterfacelanguage() override { return MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT); }
  std::uint32_t systeminterfacelanguage() override { return MAKELCID(GetSystemDefaultUILanguage(), SORT_DEFAULT); }
};

}  // namespace

languagesystem& systemlanguage() {
  static win32languagesystem instance;
  return instance;
}

HMODULE resourcemodule() {
  HMODULE module = currentmodule().get();
  return module ? module : GetModuleHandleW(nullptr);
}

void unloadlanguagemodule() { currentmodule().reset(); }

std::wstring resourcestring(unsigned id) {
  std::wstring text = loadstringfrom(resourcemodule(), id);
  if (text.empty() && currentmodule()) text = loadstringfrom(GetModuleHandleW(nullptr), id);
  return text;
}

bool startuplanguage() { return startuplanguage(systemregistry(), systemlanguage()); }
void followmachinelanguage() { followmachinelanguage(systemregistry(), systemlanguage()); }
bool switchlanguage(std::uint32_t locale) { return switchlanguage(systemlanguage(), locale); }

}  // namespace kestrova

#include "foundation/dvlang.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/dvtext.h"
#include "foundation/u_shared.h"

namespace kestrova {

namespace {

std::wstring lowerascii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

bool lettersonly(const std::wstring& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
  });
}

bool loadabbreviation(languagesystem& sys, const std::wstring& programpath, const std::wstring& abbreviation) {
  std::wstring filename = languagemodulename(programpath, abbreviation);
  return !filename.empty() && sys.loadmodule(filename);
}

struct listenerentry {
  unsigned id;
  std::function<void()> reload;
};
std::vector<listenerentry>& listeners() {
  static std::vector<listenerentry> list;
  return list;
}
unsigned nextlistenerid = 1;

}  // namespace

std::wstring readlanguage(registry& reg, registryroot root, const std::wstring& programpath) {
  auto key = reg.openread(root, inventory::languagekey);
  if (!key) return L"";
  return lowerascii(trimtext(key->readstring(programpath).value_or(L"")));
}

void writelanguage(registry& reg, const std::wstring& language, registryroot root, const std::wstring& programpath) {
  if (language.empty()) return;
  auto key = reg.openwrite(root, inventory::languagekey);
  if (!key) throw registryerror("the language key cannot be opened");
  auto current = key->readstring(programpath);
  if (current && *current == language) return;
  if (!key->writestring(programpath, language)) throw registryerror("the language value cannot be written");
}

std::wstring languagemodulename(const std::wstring& programpath, const std::wstring& abbreviation) {
  if (!lettersonly(abbreviation)) return L"";
  std::size_t slash = programpath.find_last_of(L"\\/");
  std::size_t dot = programpath.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return L"";
  return programpath.substr(0, dot + 1) + abbreviation;
}

bool loadlanguagemodule(languagesystem& sys, const std::wstring& language) {
  if (language.empty()) return false;
  std::wstring path = sys.programpath();
  if (loadabbreviation(sys, path, language.substr(0, 4))) return true;
  return language.size() > 2 && loadabbreviation(sys, path, language.substr(0, 2));
}

bool loadlanguagemodulefor(languagesystem& sys, std::uint32_t locale) {
  return loadlanguagemodule(sys, sys.localeabbreviation(locale));
}

std::wstring languagename(languagesystem& sys, std::uint32_t locale) {
  return lowerascii(sys.localeabbreviation(locale).substr(0, 5));
}

void followmachinelanguage(registry& reg, languagesystem& sys) {
  std::wstring path = sys.programpath();
  std::wstring machine = readlanguage(reg, registryroot::localmachine, path);
  std::wstring user = readlanguage(reg, registryroot::currentuser, path);
  if (machine == user) return;
  try {
    writelanguage(reg, machine, registryroot::currentuser, path);
  } catch (const registryerror&) {
    // Before the client has any error handling: go on with the machine's choice.
  }
  loadlanguagemodule(sys, machine);
}

bool startuplanguage(registry& reg, languagesystem& sys) {
  std::wstring path = sys.programpath();
  for (registryroot root : {registryroot::currentuser, registryroot::localmachine}) {
    auto key = reg.openread(root, inventory::languagekey);
    if (!key) continue;
    std::wstring language = trimtext(key->readstring(path).value_or(L""));
    if (language.empty()) language = trimtext(key->readstring(L"").value_or(L""));
    if (!language.empty()) return loadlanguagemodule(sys, language);
    break;  // only the first existing key counts
  }
  for (std::uint32_t locale : {sys.userinterfacelanguage(), sys.systeminterfacelanguage()}) {
    std::wstring abbreviation = sys.localeabbreviation(locale);
    if (abbreviation.size() >= 3 && loadabbreviation(sys, path, abbreviation.substr(0, 3))) return true;
    if (abbreviation.size() >= 2 && loadabbreviation(sys, path, abbreviation.substr(0, 2))) return true;
  }
  return false;
}

bool switchlanguage(languagesystem& sys, std::uint32_t locale) {
  if (!loadlanguagemodulefor(sys, locale)) return false;
  notifylanguagechange();
  return true;
}

languagelistener::languagelistener(std::function<void()> reload) : fid(nextlistenerid++) {
  listeners().push_back({fid, std::move(reload)});
}

languagelistener::~languagelistener() {
  auto& list = listeners();
  list.erase(std::remove_if(list.begin(), list.end(), [this](const listenerentry& e) { return e.id == fid; }),
             list.end());
}

void notifylanguagechange() {
  // A reload may open or close windows: walk a copy, and skip entries whose
  // window has gone meanwhile.
  std::vector<listenerentry> snapshot = listeners();
  for (const auto& entry : snapshot) {
    const auto& list = listeners();
    if (std::any_of(list.begin(), list.end(), [&](const listenerentry& e) { return e.id == entry.id; }))
      entry.reload();
  }
}

}  // namespace kestrova

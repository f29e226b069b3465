#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/dvregistry.h"

namespace kestrova {

// Language selection. A language module is a resource-only file beside the
// program named like the program with the extension replaced by a language
// abbreviation ("kestrova.csy"). Choices are stored per program path under
// inventory::languagekey, machine-wide (the setup, for the client) and per user
// (the client copies the machine's choice).

// What language selection needs from the system.
class languagesystem {
 public:
  virtual ~languagesystem() = default;
  // Full path of the running program, a mapped network drive expanded.
  virtual std::wstring programpath() = 0;
  // Loads the file as data only and makes it the resource module; the
  // previous language module is unloaded. False leaves everything as it was.
  virtual bool loadmodule(const std::wstring& filename) = 0;
  // The locale's abbreviated language name as Windows spells it ("ENU");
  // empty on failure.
  virtual std::wstring localeabbreviation(std::uint32_t locale) = 0;
  virtual std::uint32_t userinterfacelanguage() = 0;
  virtual std::uint32_t systeminterfacelanguage() = 0;
};

// The stored choice for programpath under root, trimmed and lower case; empty
// when the key or the value is missing or unreadable.
std::wstring readlanguage(registry& reg, registryroot root, const std::wstring& programpath);
// Stores language for programpath when it is not empty and differs from the
// stored value. Throws registryerror when the key cannot be opened or written.
void writelanguage(registry& reg, const std::wstring& language, registryroot root, const std::wstring& programpath);

// The module file for an abbreviation: programpath with everything after the
// last "." of its file name replaced; empty when the file name has no "." or
// the abbreviation is not made of letters only (a stored choice never
// reaches outside the program's folder).
std::wstring languagemodulename(const std::wstring& programpath, const std::wstring& abbreviation);

// Loads the running program's module for language: its first 4 letters, then
// its first 2. False, and the resource module unchanged, when neither loads.
bool loadlanguagemodule(languagesystem& sys, const std::wstring& language);
// The same for the abbreviation of a locale identifier ("ENU" finds "setup.enu").
bool loadlanguagemodulefor(languagesystem& sys, std::uint32_t locale);
// The locale's abbreviation in lower case, at most 5 characters; empty on failure.
std::wstring languagename(languagesystem& sys, std::uint32_t locale);

// The client's first step: when the machine's choice differs from the user's,
// copy it to the user (a failed write is passed over) and load its module.
void followmachinelanguage(registry& reg, languagesystem& sys);

// The choice every program makes before its first window: the user's language
// key, else the machine's (the first that exists), the value named by the
// program path or else the key's unnamed value; with nothing stored, the
// user's and then the system's interface language, each by its three- and
// two-letter abbreviation. False when no module was loaded (built-in texts).
bool startuplanguage(registry& reg, languagesystem& sys);

// Switches the resource module at run time and, when that worked, tells every
// open window to read its texts again. False changes nothing.
bool switchlanguage(languagesystem& sys, std::uint32_t locale);

// A window's subscription to language switches, for as long as it lives.
class languagelistener {
 public:
  explicit languagelistener(std::function<void()> reload);
  ~languagelistener();
  languagelistener(const languagelistener&) = delete;
  languagelistener& operator=(const languagelistener&) = delete;

 private:
  unsigned fid;
};
// Calls every subscribed reload, in subscription order.
void notifylanguagechange();

}  // namespace kestrova

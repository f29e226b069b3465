#include "foundation/u_shared.h"

#include <exception>
#include <vector>

#include "buildconfig.h"
#include "foundation/dvini.h"
#include "foundation/dvtext.h"
#include "foundation/dvxh2.h"
#include "foundation/u_common.h"

namespace kestrova {

namespace {

// Case folding for account names: ASCII, Latin-1 and Latin Extended-A, the
// letters of English and Czech names. Other characters compare as they are.
wchar_t foldletter(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + 32);
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<wchar_t>(c + 32);
  if (c >= 0x100 && c <= 0x17F) {
    // Pairs are upper-even/lower-odd, except 0x139-0x148 and 0x179-0x17E
    // where they are upper-odd/lower-even; 0x130, 0x131, 0x138, 0x149 and
    // 0x178 stand alone.
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (c == 0x178) return 0xFF;
    bool oddupper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    bool isodd = (c & 1) != 0;
    if (oddupper == isodd) return static_cast<wchar_t>(c + 1);
  }
  return c;
}

std::wstring foldname(const std::wstring& text) {
  std::wstring out = text;
  for (wchar_t& c : out) c = foldletter(c);
  return out;
}

// One registry read; any failure keeps the default.
template <typename Read>
void guarded(Read read) {
  try {
    read();
  } catch (const std::exception&) {
  }
}

std::wstring withbackslash(const std::wstring& folder) {
  if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder;
  return folder + L'\\';
}

}  // namespace

std::wstring protocolkey() { return build::protocolkey; }

startupmode startupmodeof(const std::wstring& users) {
  std::wstring plain = trimtext(users);
  if (plain.empty()) return startupmode::nobody;
  if (plain == L"*") return startupmode::everyone;
  return startupmode::listed;
}

bool usersincludes(const std::wstring& users, const std::wstring& account) {
  std::wstring wanted = foldname(trimtext(account));
  if (wanted.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = users.find(L',', start);
    std::wstring item = trimtext(users.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
    if (!item.empty() && foldname(item) == wanted) return true;
    if (comma == std::wstring::npos) return false;
    start = comma + 1;
  }
}

std::wstring storedusers(const std::wstring& plain) { return scramble(plain, protocolkey()); }

std::wstring plainusers(const std::wstring& stored) {
  try {
    return unscramble(stored, protocolkey());
  } catch (const std::exception&) {
    return L"";
  }
}

void readmachinesettings(registry& reg, locksettings& settings, bool readusers) {
  auto key = reg.openread(registryroot::localmachine, inventory::productkey);
  if (!key) return;
  guarded([&] {
    if (auto v = key->readstring(inventory::passwordvalue)) settings.Password = *v;
  });
  if (readusers) {
    guarded([&] {
      if (auto v = key->readstring(inventory::usersvalue)) settings.Users = plainusers(*v);
    });
  }
}

void readusersettings(registry& reg, locksettings& settings) {
  auto key = reg.openwrite(registryroot::currentuser, inventory::productkey);
  if (!key) return;
  guarded([&] {
    if (auto v = key->readinteger(inventory::limitvalue)) settings.Limit = *v;
  });
  guarded([&] {
    if (auto v = key->readinteger(inventory::firewallvalue)) settings.FireWall = *v != 0;
  });
}

void readdesktopsettings(registry& reg, locksettings& settings) {
  auto key = reg.openread(registryroot::currentuser, inventory::desktopkey);
  if (!key) return;
  guarded([&] {
    if (auto v = key->readstring(inventory::wallpapervalue)) settings.Wallpaper = *v;
  });
  guarded([&] {
    if (auto v = key->readstring(inventory::wallpaperstylevalue)) settings.WallpaperStyle = *v;
  });
}

void readclientsettings(registry& reg, locksettings& settings, bool readusers) {
  readmachinesettings(reg, settings, readusers);
  readusersettings(reg, settings);
  readdesktopsettings(reg, settings);
}

bool writeperiodsettings(registry& reg, std::int32_t limit, bool firewall) {
  auto key = reg.openwrite(registryroot::currentuser, inventory::productkey);
  if (!key) return false;
  guarded([&] { key->writeinteger(inventory::limitvalue, limit); });
  guarded([&] { key->writeinteger(inventory::firewallvalue, firewall ? 1 : 0); });
  return true;
}

std::wstring settingsfilename(const std::wstring& clientprogram) {
  std::size_t slash = clientprogram.find_last_of(L"\\/");
  std::wstring folder = slash == std::wstring::npos ? std::wstring() : clientprogram.substr(0, slash + 1);
  return folder + inventory::settingsfile;
}

void applysettingsfile(const tini& ini, locksettings& settings) {
  settings.Background = ini.readstring(inventory::backgroundkey, settings.Background);
  std::wstring shutdown = ini.readstring(inventory::shutdownkey);
  settings.Shutdown = upperascii(shutdown) != inventory::shutdowndisable;
  settings.RemainderTime = ini.readinteger(inventory::remaindertimekey, 0);
  settings.RemainderMsg = ini.readstring(inventory::remaindermsgkey, settings.RemainderMsg);
}

void readsettingsfile(const std::wstring& filename, locksettings& settings) {
  try {
    applysettingsfile(tini::Create(filename, false), settings);
  } catch (const std::exception&) {
  }
}

std::wstring installedclient(const std::wstring& installfolder) {
  return withbackslash(installfolder) + inventory::clientfile;
}

std::wstring runcommand(const std::wstring& installfolder) {
  return L"\"" + installedclient(installfolder) + L"\" /autorun";
}

bool writeinstallsettings(registry& reg, const std::wstring& installfolder, const std::wstring& password,
                          const std::wstring& userstext) {
  std::wstring verifier;
  try {
    verifier = makeverifier(password);
  } catch (const verifiererror&) {
    return false;  // never store a weaker form
  }
  auto machine = reg.openwrite(registryroot::localmachine, inventory::productkey);
  if (!machine) return false;
  if (!machine->writestring(inventory::installvalue, installedclient(installfolder))) return false;
  if (!machine->writestring(inventory::passwordvalue, verifier)) return false;
  if (!machine->writestring(inventory::usersvalue, storedusers(userstext))) return false;
  auto run = reg.openwrite(registryroot::localmachine, inventory::runkey);
  if (!run) return false;
  return run->writestring(inventory::runvalue, runcommand(installfolder));
}

std::optional<std::wstring> readstoredusers(registry& reg) {
  auto key = reg.openread(registryroot::localmachine, inventory::productkey);
  if (!key) return std::nullopt;
  auto stored = key->readstring(inventory::usersvalue);
  if (!stored) return std::nullopt;
  return trimtext(plainusers(*stored));
}

std::wstring readinstallpath(registry& reg) {
  auto key = reg.openread(registryroot::localmachine, inventory::productkey);
  if (!key) return L"";
  return key->readstring(inventory::installvalue).value_or(L"");
}

}  // namespace kestrova

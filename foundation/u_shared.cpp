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
  if (users.empty()) return startupmode::nobody;
  if (users == L"*") return startupmode::everyone;
  return startupmode::listed;
}

// The codec keeps 8 bits per character, so the names go through it as their
// UTF-8 bytes: "Šárka" survives, and an ASCII list is stored exactly as the
// codec alone would store it.
std::wstring storedusers(const std::wstring& plain) {
  std::string bytes = toutf8(plain);
  std::wstring units;
  for (unsigned char byte : bytes) units.push_back(static_cast<wchar_t>(byte));
  return scramble(units, protocolkey());
}

std::wstring plainusers(const std::wstring& stored) {
  std::wstring units;
  try {
    units = unscramble(stored, protocolkey());
  } catch (const std::exception&) {
    return L"";
  }
  std::string bytes;
  for (wchar_t unit : units) bytes.push_back(static_cast<char>(unit & 0xFF));
  std::wstring text = fromutf8(bytes);
  // Not UTF-8: a list stored one character per unit, read as such.
  if (text.find(L'\uFFFD') != std::wstring::npos) return units;
  return text;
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

#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/dvregistry.h"

namespace kestrova {

class tini;

// What the client has read at start and from its settings file, kept for its
// whole run.
struct locksettings {
  std::wstring Users;
  std::wstring Password;
  std::int32_t Limit = 30;
  bool FireWall = false;
  std::wstring Wallpaper;
  std::wstring WallpaperStyle;
  std::wstring Background;
  bool Shutdown = true;
  std::int32_t RemainderTime = 0;
  std::wstring RemainderMsg;
};

// The build's protocol key (8 characters, the same in all three programs).
std::wstring protocolkey();

// Every registry value and file the three programs share, named once.
namespace inventory {
// Keys, relative to their root.
inline constexpr const wchar_t* productkey = L"\\Software\\Brennic\\Kestrova";  // HKLM machine key, HKCU user key
inline constexpr const wchar_t* vendorkey = L"\\Software\\Brennic";            // stays at uninstall
inline constexpr const wchar_t* runkey = L"\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";  // HKLM
inline constexpr const wchar_t* desktopkey = L"\\Control Panel\\Desktop";                        // HKCU
// Language choices (HKLM and HKCU): outside the product key, which the
// uninstall deletes, because the choices must stay.
inline constexpr const wchar_t* languagekey = L"\\Software\\Brennic\\Locales";
inline constexpr const wchar_t* uninstallkey = L"\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrova";

// Values of the machine key (HKLM), written by the setup.
inline constexpr const wchar_t* installvalue = L"Install";    // full path of the client
inline constexpr const wchar_t* passwordvalue = L"Password";  // stored verifier (u_common.h)
inline constexpr const wchar_t* usersvalue = L"Users";        // start-up setting, scrambled
// The Run value (HKLM run key).
inline constexpr const wchar_t* runvalue = L"Kestrova";
// Values of the user key (HKCU), written by the client: REG_DWORD both.
inline constexpr const wchar_t* limitvalue = L"Limit";
inline constexpr const wchar_t* firewallvalue = L"FireWall";
// Values of the desktop key, written by Windows.
inline constexpr const wchar_t* wallpapervalue = L"Wallpaper";
inline constexpr const wchar_t* wallpaperstylevalue = L"WallpaperStyle";
// Values of the uninstall key.
inline constexpr const wchar_t* displaynamevalue = L"DisplayName";
inline constexpr const wchar_t* displayiconvalue = L"DisplayIcon";
inline constexpr const wchar_t* displayversionvalue = L"DisplayVersion";
inline constexpr const wchar_t* uninstallstringvalue = L"UninstallString";
inline constexpr const wchar_t* publishervalue = L"Publisher";

// Keys of the settings file.
inline constexpr const wchar_t* backgroundkey = L"Background";
inline constexpr const wchar_t* shutdownkey = L"Shutdown";
inline constexpr const wchar_t* remaindertimekey = L"RemainderTime";
inline constexpr const wchar_t* remaindermsgkey = L"RemainderMsg";
inline constexpr const wchar_t* shutdowndisable = L"DISABLE";

// Files of the install folder and the setup folder.
inline constexpr const wchar_t* clientfile = L"kestrova.exe";
inline constexpr const wchar_t* clientenglishfile = L"kestrova.enu";
inline constexpr const wchar_t* clientczechfile = L"kestrova.csy";
inline constexpr const wchar_t* servicefile = L"kestrovafw.exe";
inline constexpr const wchar_t* usagelogfile = L"kestrova.log";
inline constexpr const wchar_t* settingsfile = L"kestrova.ini";
inline constexpr const wchar_t* errorlogfile = L"kestrova.err";
inline constexpr const wchar_t* setupfile = L"setup.exe";
inline constexpr const wchar_t* setupenglishfile = L"setup.enu";
inline constexpr const wchar_t* setupczechfile = L"setup.csy";
inline constexpr const wchar_t* shortcutfile = L"Kestrova.lnk";
inline constexpr int errorlogmaxsize = 102400;

inline constexpr std::int32_t defaultlimit = 30;
inline constexpr std::int32_t nolimit = 2147483647;
}  // namespace inventory

// The start-up setting (`Users`) in its plain form; whether a listed account
// is the logged-on one is the client's isautorunuser.
enum class startupmode {
  everyone,  // exactly "*"
  nobody,    // empty: the client runs only when started by hand
  listed     // any other text: account names separated by ","
};
startupmode startupmodeof(const std::wstring& users);
// The stored form and back: the codec with the protocol key over the text's
// UTF-8 bytes (ASCII lists are the codec's plain form), so that any account
// name survives. A stored text that cannot be unscrambled reads as the empty
// text; one whose bytes are not UTF-8 reads one character per byte. Every
// writer and reader of `Users` goes through these two.
std::wstring storedusers(const std::wstring& plain);
std::wstring plainusers(const std::wstring& stored);

// Client at start: machine key read-only (`Password`, and `Users` only when
// readusers), user key opened for values and created (`Limit`, `FireWall`),
// desktop key read-only. Each value read on its own: one that is missing or of
// another type keeps its default; a key that does not open skips its values.
void readmachinesettings(registry& reg, locksettings& settings, bool readusers);
void readusersettings(registry& reg, locksettings& settings);
void readdesktopsettings(registry& reg, locksettings& settings);
void readclientsettings(registry& reg, locksettings& settings, bool readusers);

// Client after an accepted unlock: `Limit`, then `FireWall` (1 or 0), each
// write on its own; a failed write is ignored. False when the user key cannot
// be opened or created, for the caller's error log.
bool writeperiodsettings(registry& reg, std::int32_t limit, bool firewall);

// The settings file beside the client: `Background`, `Shutdown`,
// `RemainderTime`, `RemainderMsg`. A missing or unreadable file leaves them
// as they are.
std::wstring settingsfilename(const std::wstring& clientprogram);
void applysettingsfile(const tini& ini, locksettings& settings);
void readsettingsfile(const std::wstring& filename, locksettings& settings);

// Setup at install. installfolder ends with "\" (added when missing).
std::wstring installedclient(const std::wstring& installfolder);
// "\"<folder>kestrova.exe\" /autorun"
std::wstring runcommand(const std::wstring& installfolder);
// Opens the machine key (created), writes `Install`, `Password` (a fresh
// verifier of password), `Users` (userstext scrambled), then opens the Run key
// (created) and writes the Run value. Stops at the first failure and returns
// false; values written before it stay.
bool writeinstallsettings(registry& reg, const std::wstring& installfolder, const std::wstring& password,
                          const std::wstring& userstext);

// Setup before its password page: the stored start-up setting, unscrambled and
// trimmed; nullopt when the machine key does not open or the read fails.
std::optional<std::wstring> readstoredusers(registry& reg);
// The stored `Install` path; empty when the key or the value is missing.
std::wstring readinstallpath(registry& reg);

}  // namespace kestrova

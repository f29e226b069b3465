#pragma once
// Win32 only: the client's ports bound to the system (clock, service, user,
// registry, files, power, foreground, texts, error log, start-up checks).
#include <windows.h>

#include <memory>
#include <string>

#include "client/formports.h"
#include "client/lockports.h"
#include "client/screenports.h"
#include "client/startupports.h"
#include "foundation/dvregistry.h"

namespace kestrova {

// The full path of the running program.
std::wstring programfile();

class systemclock : public tclock {
 public:
  std::int64_t utcnow() override;
  std::wstring formatnowc() override;
  std::wstring timeseparator() override;
};

// sendcommand over loopback TCP and proxyport from the WinInet settings.
class systemservice : public tservice {
 public:
  bool sendcommand(const std::wstring& command, const std::wstring& parameter) override;
  std::uint16_t proxyport(const std::wstring& scheme) override;
};

class systemuser : public tuser {
 public:
  std::wstring username() override;
};

class systemscreen : public tscreenmetrics {
 public:
  tsize primaryscreen() override;
  trect virtualscreen() override;
};

// "kestrova.err" beside the program, under 102400 bytes.
class systemerrorlog : public terrorlog {
 public:
  explicit systemerrorlog(std::wstring filename) : ffilename(std::move(filename)) {}
  void logerror(const std::wstring& message) override;
  const std::wstring& filename() const { return ffilename; }

 private:
  std::wstring ffilename;
};

class systemtexts : public ttexts {
 public:
  std::wstring loadtext(int id) override;
};

class systempasswordcheck : public tpasswordcheck {
 public:
  bool verifypassword(const std::wstring& typed, const std::wstring& stored) override;
};

// HKCU "\Software\Brennic\Kestrova" through the registry port.
class systemuserkeystore : public tuserkeystore {
 public:
  explicit systemuserkeystore(registry& reg) : freg(reg) {}
  void openuserkey() override;
  void writeinteger(const std::wstring& name, std::int32_t value) override;
  void writeboolean(const std::wstring& name, bool value) override;
  void closeuserkey() override;

 private:
  registry& freg;
  std::unique_ptr<registrykey> fkey;
};

class systemsettingsfile : public tsettingsfile {
 public:
  void readsettingsfile(locksettings& settings) override;
};

class systempower : public tpower {
 public:
  void poweroff() override;
  void reboot() override;
  void logoff() override;
};

class systemstartup : public tstartupsystem {
 public:
  explicit systemstartup(registry& reg) : freg(reg) {}
  bool clientwindowexists() override;
  bool isadmin() override;
  std::wstring readautorunusers() override;
  std::wstring username() override;
  std::wstring localeupper(const std::wstring& text) override;
  void messagebox(const std::wstring& text, const std::wstring& caption, unsigned flags) override;

 private:
  registry& freg;
};

}  // namespace kestrova

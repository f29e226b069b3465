// kestrova: the lock-screen client. Program start in the order the client
// needs it: error log, language, admission, application, windows, loop.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "client/clientsystem_win32.h"
#include "client/clientlogic.h"
#include "client/clientwindows_win32.h"
#include "client/startup.h"
#include "foundation/DvUtils.h"
#include "foundation/dvlang_win32.h"
#include "foundation/dvservice.h"
#include "foundation/dvwinnt.h"
#include "foundation/u_shared.h"
#include "winui/application.h"

namespace kestrova {
namespace {

std::vector<std::wstring> commandarguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!list) return arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(list[i]);
  LocalFree(list);
  return arguments;
}

// The service with the client's sending switch, decided once the settings
// are read: while it is off, every command counts as sent.
class switchableservice : public tservice {
 public:
  explicit switchableservice(tservice& inner) : finner(inner) {}
  void setsending(bool on) { fsending = on; }
  bool sendcommand(const std::wstring& command, const std::wstring& parameter) override {
    return !fsending || finner.sendcommand(command, parameter);
  }
  std::uint16_t proxyport(const std::wstring& scheme) override { return finner.proxyport(scheme); }

 private:
  tservice& finner;
  bool fsending = true;
};

int runclient() {
  // 1. The error log beside the program.
  systemerrorlog errorlog(errorlogpath(programfile()));

  // 2. The language: the platform's own choice, then the machine's choice.
  try {
    startuplanguage();
    followmachinelanguage();
  } catch (...) {
    // Before any error handling of the client: go on with the texts we have.
  }

  // 3. Admission.
  const tswitches switches = parseswitches(commandarguments());
  registry& reg = systemregistry();
  systemstartup startup(reg);
  if (admitclient(switches, startup) != tadmission::run) return 0;

  // 4. The application.
  auto& app = winui::application::instance();
  app.initialize();
  app.setmainformontaskbar(true);
  app.settitle(applicationname);

  locksettings settings;
  lockscreeninfo info;
  info.fullversion = fileversion(programfile());
  info.title = applicationtitle(shortversion(info.fullversion));
  info.ADMIN = switches.ADMIN;

  Tfkestrova fkestrova;
  Tfbusy fbusy;
  Tflock flock;
  Tfreminder freminder;
  app.setmainform(&fkestrova);

  clientapplication application;
  systemclock clock;
  systemservice realservice;
  switchableservice service(realservice);
  systemuser user;
  systemscreen screen;
  systemtexts texts;
  systempasswordcheck verifier;
  systemuserkeystore store(reg);
  systemsettingsfile settingsfile;
  systempower power;

  tclientlogic logic({fkestrova.windowport(), fkestrova.formport(), fkestrova.controlsport(), fbusy.windowport(),
                      fbusy.frameport(), freminder.windowport(), flock.confirmport(), application, clock, service, user,
                      texts, verifier, store, errorlog, screen, fkestrova.pictureport(), settingsfile,
                      fkestrova.foregroundport(), power, freminder.beeperport()},
                     settings);
  tlockscreen& lockscreen = logic.screen;

  app.onexception = [&](const std::wstring& message) { lockscreen.appeventsException(message); };
  app.ondeactivate = [&] { lockscreen.appeventsDeactivate(); };
  fkestrova.bind(lockscreen, logic.panel, logic.controller, info);
  fbusy.bind(logic.busyrules);
  freminder.bind(logic.reminderrules);

  // 5. The windows in their order; each one's creation handler runs.
  fkestrova.create();
  // The rest of the lock screen's FormCreate: the end of the logon asks us
  // first, nobody ends us, the settings, the sending switch.
  SetProcessShutdownParameters(0x4FF, 0);
  protectprocess();
  try {
    readclientsettings(reg, settings, false);
  } catch (...) {
    winui::application::instance().handlecurrentexception();
  }
  const bool admin = isadmin();
  service.setsending(sendingswitch(admin, [] { return servicerunning(L"skestrova"); }));
  fbusy.create();
  flock.create();
  freminder.create();

  // 6. The loop; it starts locked.
  fkestrova.show();
  app.run();

  // The orderly end: the lock screen's destruction sends FWSTOP.
  fkestrova.destroywindow();
  freminder.destroywindow();
  flock.destroywindow();
  fbusy.destroywindow();
  app.onexception = nullptr;
  app.ondeactivate = nullptr;
  return 0;
}

}  // namespace
}  // namespace kestrova

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    return kestrova::runclient();
  } catch (...) {
    // Nothing may be shown; the exit code tells the rest.
    return 1;
  }
}

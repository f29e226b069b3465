#include <windows.h>
#include <objbase.h>

#include "foundation/DvUtils.h"
#include "foundation/dvlang_win32.h"
#include "foundation/dvregistry.h"
#include "foundation/u_shared.h"
#include "foundation/quitrequest.h"
#include "resources/strings/setup/messages.h"
#include "setup/f_main_win32.h"
#include "setup/registrystore.h"
#include "setup/setupops.h"
#include "setup/setupplatform_win32.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace kestrova;
  // The context's first items, before the window; kestrova.exe is looked for
  // in the folder the setup was started from.
  installcontext context = makecontext(fileversion(inventory::clientfile), windowsfolder(),
                                       shellfolder(L"Common Start Menu"), shellfolder(L"Common Desktop"));
  auto& app = winui::application::instance();
  app.initialize();
  startuplanguage();
  app.setmainformontaskbar(true);
  app.settitle(resourcestring(IDS_SETUP_APPTITLE));
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  auto system = makewin32setupsystem([](std::uint32_t value) { return quitcheck(value); });
  registrystore store(systemregistry(), systemlanguage());
  win32wizardplatform platform(context, *system, store);
  Tfmain fmain(context, platform, *system, store);
  platform.setmessages(&fmain);
  app.setmainform(&fmain);
  app.onexception = [&fmain](const std::wstring& message) { fmain.showerror(message); };
  fmain.show();
  int result = app.run();
  CoUninitialize();
  return result;
}

#include <windows.h>

#include "foundation/dvhandle_win32.h"
#include "foundation/dvservice.h"

namespace kestrova {

bool servicerunning(const std::wstring& name) {
  servicehandle manager(OpenSCManagerW(nullptr, nullptr, GENERIC_READ));
  if (!manager) return false;
  servicehandle service(OpenServiceW(manager.get(), name.c_str(), GENERIC_READ));
  if (!service) return false;
  SERVICE_STATUS_PROCESS status = {};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status,
                            &needed))
    return false;
  return status.dwCurrentState == SERVICE_RUNNING;
}

}  // namespace kestrova

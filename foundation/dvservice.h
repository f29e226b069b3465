#pragma once
#include <string>

namespace kestrova {

// True exactly when the service is installed and in the state
// SERVICE_RUNNING (Windows build only). Every failure gives false.
bool servicerunning(const std::wstring& name);

}  // namespace kestrova

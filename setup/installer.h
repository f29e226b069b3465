#pragma once
#include <string>

#include "setup/installcontext.h"
#include "setup/setupports.h"

namespace kestrova {

struct setupservices {
  setupsystem& system;
  setupstore& store;
  setupmessages& messages;
};

// Installs, or updates the installation in context.installfolder. True when
// the program files and the registry stage succeeded. A failing shell link
// object raises shelllinkerror past it.
bool installproduct(setupservices& services, const installcontext& context, const std::wstring& publisher,
                    const std::wstring& password, const std::wstring& userstext);

// Removes the installation. True when the registry stage succeeded.
bool uninstallproduct(setupservices& services, const installcontext& context);

}  // namespace kestrova

#pragma once

namespace kestrova {

// kestrovafw: "/install" or "/uninstall" (with "/silent" no message is shown)
// register or remove the service skestrova and end; without a switch the
// program runs as that service. The command listener opens first in every mode.
int kestrovafwmain(int argc, wchar_t** argv);

}  // namespace kestrova

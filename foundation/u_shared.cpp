#include "foundation/u_shared.h"

#include "buildconfig.h"

namespace kestrova {

std::wstring protocolkey() { return build::protocolkey; }

}  // namespace kestrova

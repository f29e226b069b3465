#include "foundation/quitrequest.h"

namespace kestrova {

bool isquitrequest(std::uint64_t wparam, std::uint64_t lparam) {
  if (wparam > 0xFFFFFFFFu || lparam > 0xFFFFFFFFu) return false;
  return static_cast<std::uint32_t>(lparam) == quitcheck(static_cast<std::uint32_t>(wparam));
}

}  // namespace kestrova

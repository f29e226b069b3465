#include "foundation/quitrequest.h"

namespace kestrova {

bool isquitrequest(std::uint64_t wparam, std::uint64_t lparam) {
  if (wparam > 0xFFFFFFFFu) return false;
  // LPARAM is signed: a sender that went through a 32-bit signed number
  // arrives sign-extended, which is the same 32-bit value.
  const std::uint64_t high = lparam >> 32;
  if (high != 0 && !(high == 0xFFFFFFFFu && (lparam & 0x80000000u) != 0)) return false;
  return static_cast<std::uint32_t>(lparam) == quitcheck(static_cast<std::uint32_t>(wparam));
}

}  // namespace kestrova

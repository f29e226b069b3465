#pragma once
#include <cstdint>

namespace kestrova {

// The quit request the setup posts to the client's window of class
// "Tfkestrova": wParam is any 32-bit number, lParam its check value. The
// client ends only when the pair matches, so a stray message with the same
// number ends nothing. Both programs use these functions; never change one
// side alone.
inline constexpr unsigned quitrequestmessage = 0x0500;

// The check value of a 32-bit number: a fixed bijective mixing function.
constexpr std::uint32_t quitcheck(std::uint32_t value) {
  std::uint32_t x = value ^ 0x5A3C96E1u;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x ^ 0x1D872B41u;
}

// True when the message parameters are a number of at most 32 bits and its
// check value (lParam zero- or sign-extended from 32 bits). The sender posts (value, static_cast<LPARAM>(quitcheck(value)));
// the receiver passes (wParam, static_cast<std::uintptr_t>(lParam)).
bool isquitrequest(std::uint64_t wparam, std::uint64_t lparam);

}  // namespace kestrova

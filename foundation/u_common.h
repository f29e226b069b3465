#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrova {

// The stored password verifier:
//   $pbkdf2-sha256$i=<iterations>$<salt>$<digest>
// PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes exactly as typed, a fresh
// 16-byte random salt, a 32-byte digest, both in base64 with padding. The same
// text verifies in every build.

inline constexpr std::uint32_t verifieriterations = 600000;
// A stored text asking for more is refused rather than stalling the unlock.
inline constexpr std::uint32_t verifiermaxiterations = 20000000;
inline constexpr std::size_t verifiersaltsize = 16;
inline constexpr std::size_t verifierdigestsize = 32;

// Raised by makeverifier when no salt could be drawn or the digest failed:
// nothing must be stored then.
struct verifiererror : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every call draws a new salt, so two verifiers of one password differ.
std::wstring makeverifier(const std::wstring& password);
// With a given salt and cost (tests, and the cross-build check data).
std::wstring makeverifier(const std::wstring& password, const std::vector<std::uint8_t>& salt,
                          std::uint32_t iterations);

// True exactly when typed is the password stored was made from; an empty
// stored text is the verifier of the empty password; a text that does not
// parse verifies nothing. Never throws.
bool verifypassword(const std::wstring& typed, const std::wstring& stored) noexcept;

struct passwordverifier {
  std::uint32_t iterations = 0;
  std::vector<std::uint8_t> salt;
  std::vector<std::uint8_t> digest;
};
std::optional<passwordverifier> parseverifier(const std::wstring& text);
std::wstring verifiertext(const passwordverifier& verifier);

// Strict base64 with padding; decoding refuses anything that encoding would
// not have written.
std::wstring base64encode(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> base64decode(const std::wstring& text);

// Compares in time that depends only on the lengths.
bool constanttimeequal(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

// The primitives, from the platform's cryptography: Windows CNG in the
// programs (u_common_win32.cpp), OpenSSL natively (u_common_native.cpp).
bool pbkdf2sha256(const std::string& password, const std::vector<std::uint8_t>& salt, std::uint32_t iterations,
                  std::uint8_t* out, std::size_t length);
bool randombytes(std::uint8_t* out, std::size_t length);

}  // namespace kestrova

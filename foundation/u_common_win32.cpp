#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <limits>

#include "foundation/u_common.h"

namespace kestrova {

namespace {

constexpr std::size_t ulongmax = std::numeric_limits<ULONG>::max();

bool succeeded(NTSTATUS status) { return status >= 0; }

struct algorithm {
  BCRYPT_ALG_HANDLE handle = nullptr;
  ~algorithm() {
    if (handle) BCryptCloseAlgorithmProvider(handle, 0);
  }
};

}  // namespace

bool pbkdf2sha256(const std::string& password, const std::vector<std::uint8_t>& salt, std::uint32_t iterations,
                  std::uint8_t* out, std::size_t length) {
  if (iterations == 0 || password.size() > ulongmax || salt.size() > ulongmax || length > ulongmax) return false;
  algorithm hmac;
  if (!succeeded(BCryptOpenAlgorithmProvider(&hmac.handle, BCRYPT_SHA256_ALGORITHM, nullptr,
                                             BCRYPT_ALG_HANDLE_HMAC_FLAG)))
    return false;
  // CNG takes non-const buffers but does not write them.
  std::string pw = password;
  std::vector<std::uint8_t> s = salt;
  UCHAR empty = 0;
  NTSTATUS status = BCryptDeriveKeyPBKDF2(
      hmac.handle, pw.empty() ? &empty : reinterpret_cast<PUCHAR>(pw.data()), static_cast<ULONG>(pw.size()),
      s.empty() ? &empty : s.data(), static_cast<ULONG>(s.size()), iterations, out, static_cast<ULONG>(length), 0);
  SecureZeroMemory(pw.data(), pw.size());
  return succeeded(status);
}

bool randombytes(std::uint8_t* out, std::size_t length) {
  if (length > ulongmax) return false;
  return succeeded(BCryptGenRandom(nullptr, out, static_cast<ULONG>(length), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace kestrova

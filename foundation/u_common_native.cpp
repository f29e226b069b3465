#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

#include "foundation/u_common.h"

namespace kestrova {

bool pbkdf2sha256(const std::string& password, const std::vector<std::uint8_t>& salt, std::uint32_t iterations,
                  std::uint8_t* out, std::size_t length) {
  if (iterations == 0 || iterations > INT_MAX || password.size() > INT_MAX || salt.size() > INT_MAX ||
      length > INT_MAX)
    return false;
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                           static_cast<int>(length), out) == 1;
}

bool randombytes(std::uint8_t* out, std::size_t length) {
  if (length > INT_MAX) return false;
  return RAND_bytes(out, static_cast<int>(length)) == 1;
}

}  // namespace kestrova

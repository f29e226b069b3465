// unscramble takes whatever arrives on the service's port.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "foundation/dvxh2.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // First byte: key length; then the key; the rest is the line, 16-bit units.
  if (size == 0) return 0;
  const std::size_t keylength = data[0] % 17;
  ++data, --size;
  if (keylength > size) return 0;
  std::wstring key(data, data + keylength);
  data += keylength, size -= keylength;
  std::wstring line;
  for (std::size_t i = 0; i + 1 < size; i += 2) line.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));

  std::wstring plain;
  try {
    plain = unscramble(line, key);
  } catch (const std::invalid_argument&) {
    // Only an empty key with something to restore may raise.
    if (!key.empty() || line.size() < 2 || line.size() % 2) std::abort();
    return 0;
  }
  if (line.size() % 2 ? !plain.empty() : plain.size() != line.size() / 2) std::abort();
  for (wchar_t c : plain)
    if (static_cast<unsigned>(c) > 255) std::abort();
  // What unscrambles scrambles back to the same digits, upper-cased.
  if (!plain.empty()) {
    std::wstring digits = scramble(plain, key);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const wchar_t c = line[i];
      const bool hex = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
      const wchar_t expected = !hex ? L'0' : (c >= L'a' ? static_cast<wchar_t>(c - 32) : c);
      if (digits[i] != expected) std::abort();
    }
  }
  return 0;
}

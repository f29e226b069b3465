#include "foundation/dvxh2.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <stdexcept>
#include <vector>

namespace kestrova {
namespace {

const wchar_t hexdigits[] = L"0123456789ABCDEF";

// XOR with a sum that depends only on the key, n, m and the position, so the
// same step both scrambles and restores.
void mix(std::vector<std::uint8_t>& values, const std::wstring& key) {
  const std::size_t n = values.size();
  if (n == 0) return;
  const std::size_t m = key.size();
  if (m == 0) throw std::invalid_argument("empty key");
  for (std::size_t i = 1; i <= n; ++i) {
    const std::uint8_t kb = static_cast<std::uint8_t>(key[(i - 1) % m] & 0xFF);
    const std::uint8_t s = static_cast<std::uint8_t>(kb + n + m + i);
    values[i - 1] ^= s;
  }
}

int digitvalue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return 0;
}

}  // namespace

std::wstring scramble(const std::wstring& text, const std::wstring& key) {
  std::vector<std::uint8_t> values(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) values[i] = static_cast<std::uint8_t>(text[i] & 0xFF);
  mix(values, key);
  std::wstring out;
  out.reserve(values.size() * 2);
  for (std::uint8_t v : values) {
    out.push_back(hexdigits[v >> 4]);
    out.push_back(hexdigits[v & 0x0F]);
  }
  return out;
}

std::wstring unscramble(const std::wstring& hextext, const std::wstring& key) {
  if (hextext.size() % 2 != 0) return {};
  std::vector<std::uint8_t> values(hextext.size() / 2);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<std::uint8_t>(digitvalue(hextext[2 * i]) * 16 + digitvalue(hextext[2 * i + 1]));
  mix(values, key);
  return std::wstring(values.begin(), values.end());
}

std::wstring exchangekeytext(int value) {
  std::uint32_t shown;
  if (value >= 0) {
    shown = static_cast<std::uint32_t>(value);
  } else {
    // Sign and magnitude, not two's complement.
    const std::uint32_t u = static_cast<std::uint32_t>(-static_cast<std::int64_t>(value));
    shown = ((u >> 16 | 0x8000u) << 16) | (u & 0xFFFFu);
  }
  std::wstring out(8, L'0');
  for (int i = 7; i >= 0; --i) {
    out[i] = hexdigits[shown & 0x0F];
    shown >>= 4;
  }
  return out;
}

std::wstring drawexchangekey() {
  // Seeded once per run from a changing source.
  static std::mutex guard;
  static std::mt19937 generator([] {
    std::random_device device;
    std::seed_seq seq{device(), device(),
                      static_cast<unsigned>(std::chrono::high_resolution_clock::now().time_since_epoch().count())};
    return std::mt19937(seq);
  }());
  std::uniform_int_distribution<int> range(INT32_MIN, INT32_MAX);
  std::lock_guard lock(guard);
  return exchangekeytext(range(generator));
}

}  // namespace kestrova

#include "foundation/dvxh2.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <stdexcept>

namespace kestrova {
namespace {

const wchar_t hexdigits[] = L"0123456789ABCDEF";

// The XOR value at each position depends only on the key, n, m and the
// position, so the same step both scrambles and restores. One pass, no
// intermediate buffer: protocol lines are scrambled on every command.
template <typename Each>
void mix(std::size_t n, const std::wstring& key, Each each) {
  if (n == 0) return;
  const std::size_t m = key.size();
  if (m == 0) throw std::invalid_argument("empty key");
  const std::uint8_t base = static_cast<std::uint8_t>(n + m);
  std::size_t k = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    const std::uint8_t kb = static_cast<std::uint8_t>(key[k] & 0xFF);
    each(i - 1, static_cast<std::uint8_t>(kb + base + i));
    if (++k == m) k = 0;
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
  std::wstring out(text.size() * 2, L'0');
  mix(text.size(), key, [&](std::size_t i, std::uint8_t s) {
    const std::uint8_t v = static_cast<std::uint8_t>(text[i] & 0xFF) ^ s;
    out[2 * i] = hexdigits[v >> 4];
    out[2 * i + 1] = hexdigits[v & 0x0F];
  });
  return out;
}

std::wstring unscramble(const std::wstring& hextext, const std::wstring& key) {
  if (hextext.size() % 2 != 0) return {};
  std::wstring out(hextext.size() / 2, L'\0');
  mix(out.size(), key, [&](std::size_t i, std::uint8_t s) {
    const int v = digitvalue(hextext[2 * i]) * 16 + digitvalue(hextext[2 * i + 1]);
    out[i] = static_cast<wchar_t>(static_cast<std::uint8_t>(v) ^ s);
  });
  return out;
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

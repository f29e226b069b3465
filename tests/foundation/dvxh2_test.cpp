#include "foundation/dvxh2.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace kestrova {
namespace {

std::wstring hex2(unsigned v) {
  const wchar_t* d = L"0123456789ABCDEF";
  return {d[(v >> 4) & 15], d[v & 15]};
}

TEST(Scramble, WorkedExampleOneCharacterKey) {
  // One-character key K, three characters: sums K+5, K+6, K+7.
  const unsigned k = 0x41;  // 'A'
  const std::wstring text = L"abc";
  std::wstring expected = hex2(((k + 5) & 0xFF) ^ 'a') + hex2(((k + 6) & 0xFF) ^ 'b') + hex2(((k + 7) & 0xFF) ^ 'c');
  EXPECT_EQ(scramble(text, L"A"), expected);
  EXPECT_EQ(scramble(text, L"A").size(), 6u);
}

TEST(Scramble, SumsWrapModulo256) {
  // Key byte 0xFF: position 1 of a one-character text gives 0xFF+1+1+1 = 0x102 -> 0x02.
  EXPECT_EQ(scramble(L"\x02", std::wstring(1, wchar_t(0xFF))), L"00");
  // Only the key's low 8 bits count.
  EXPECT_EQ(scramble(L"xyz", std::wstring(1, wchar_t(0x1FF))), scramble(L"xyz", std::wstring(1, wchar_t(0xFF))));
}

TEST(Scramble, LengthsEnterEverySum) {
  // The same leading character differs in texts of different lengths.
  EXPECT_NE(scramble(L"a", L"KEY").substr(0, 2), scramble(L"ab", L"KEY").substr(0, 2));
  // Key length counts even beyond the text's length.
  EXPECT_NE(scramble(L"a", L"K"), scramble(L"a", L"KX"));
  // ... while only the first n key characters are used as bytes.
  const std::wstring a = scramble(L"ab", L"KEYS1234");
  const std::wstring b = scramble(L"ab", L"KEZZZZZZ");
  EXPECT_EQ(a, b);
}

TEST(Scramble, EmptyTextAndEmptyKey) {
  EXPECT_EQ(scramble(L"", L""), L"");
  EXPECT_EQ(scramble(L"", L"key"), L"");
  EXPECT_EQ(unscramble(L"", L""), L"");
  EXPECT_THROW(scramble(L"a", L""), std::invalid_argument);
  EXPECT_THROW(unscramble(L"00", L""), std::invalid_argument);
  // Odd length is checked first: empty result, no error.
  EXPECT_EQ(unscramble(L"0", L""), L"");
}

TEST(Scramble, RoundTrips) {
  std::wstring long300;
  for (int i = 0; i < 300; ++i) long300.push_back(static_cast<wchar_t>((i * 37) % 256));
  for (const std::wstring& key : {std::wstring(L"K"), std::wstring(L"WPS8K2N5"), std::wstring(400, L'z')}) {
    EXPECT_EQ(unscramble(scramble(long300, key), key), long300);
    EXPECT_EQ(unscramble(scramble(L"XHKEY 0123ABCD", key), key), L"XHKEY 0123ABCD");
  }
  // A character above 255 comes back as its low 8 bits.
  EXPECT_EQ(unscramble(scramble(L"\x0159", L"k"), L"k"), L"\x59");
}

TEST(Unscramble, DigitRules) {
  const std::wstring s = scramble(L"Hello", L"key");
  std::wstring lower = s;
  for (auto& c : lower) c = static_cast<wchar_t>(towlower(c));
  EXPECT_EQ(unscramble(lower, L"key"), L"Hello");
  for (wchar_t c : s) EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'));
  // Odd length: empty.
  EXPECT_EQ(unscramble(s.substr(1), L"key"), L"");
  // A non-digit counts as 0: "G1" reads as "01".
  EXPECT_EQ(unscramble(L"G1", L"k"), unscramble(L"01", L"k"));
  EXPECT_EQ(unscramble(L"zz", L"k"), unscramble(L"00", L"k"));
}

TEST(ExchangeKey, SignAndMagnitudeForm) {
  struct Case { int value; const wchar_t* text; };
  const Case cases[] = {
      {0, L"00000000"},
      {1, L"00000001"},
      {0x7FFFFFFF, L"7FFFFFFF"},
      {0x00ABCDEF, L"00ABCDEF"},
      {-1, L"80000001"},
      {-0x12345678, L"92345678"},
      {INT32_MIN, L"80000000"},
      {-0x7FFFFFFF, L"FFFFFFFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(exchangekeytext(c.value), c.text) << c.value;
}

TEST(ExchangeKey, DrawnKeysAreEightCapitalDigits) {
  std::set<std::wstring> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::wstring k = drawexchangekey();
    ASSERT_EQ(k.size(), 8u);
    for (wchar_t c : k) ASSERT_TRUE((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F')) << k;
    seen.insert(k);
  }
  EXPECT_GT(seen.size(), 1990u);
}

}  // namespace
}  // namespace kestrova

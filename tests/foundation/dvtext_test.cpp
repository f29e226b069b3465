#include "foundation/dvtext.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

const std::wstring replacement(1, wchar_t(0xFFFD));

TEST(Utf8, RoundTripsEveryPlane) {
  // ASCII, Czech (two bytes), the euro sign (three), a supplementary character (four).
  const std::string bytes = "ab \xC5\x99\xC3\xAD\xC5\xA1\xE2\x82\xAC\xF0\x9F\x98\x80";
  const std::wstring text = fromutf8(bytes);
  EXPECT_EQ(toutf8(text), bytes);
  EXPECT_EQ(text.substr(0, 6), L"ab \u0159\u00ED\u0161");
  // Whatever wchar_t's width, the supplementary character survives.
  EXPECT_EQ(text.size(), sizeof(wchar_t) == 2 ? 9u : 8u);
}

TEST(Utf8, InvalidBytesBecomeOneReplacementEach) {
  struct Case {
    const char* name;
    std::string bytes;
    std::wstring text;
  };
  const Case cases[] = {
      {"lone continuation", "a\x80z", L"a" + replacement + L"z"},
      {"truncated sequence at end", "a\xE2\x82", L"a" + replacement + replacement},
      {"truncated sequence before ASCII", "\xE2\x82z", replacement + replacement + L"z"},
      {"overlong slash", "\xC0\xAF", replacement + replacement},
      {"overlong three bytes", "\xE0\x80\xAF", replacement + replacement + replacement},
      {"encoded surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
      {"invalid lead", "\xFF\xFE", replacement + replacement},
      {"Latin-2 byte of an ANSI file", "P\xF8\xED", L"P" + replacement + replacement},
  };
  for (const Case& c : cases) EXPECT_EQ(fromutf8(c.bytes), c.text) << c.name;
}

TEST(Utf8, LoneSurrogatesEncodeAsReplacement) {
  EXPECT_EQ(toutf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(toutf8(L"a" + std::wstring(1, wchar_t(0xDC00)) + L"b"), "a\xEF\xBF\xBD" "b");
}

TEST(Text, TrimRemovesControlsAndBlanksOnly) {
  EXPECT_EQ(trimtext(L" \t\r\n x y \x01\x1F "), L"x y");
  EXPECT_EQ(trimtext(L"   "), L"");
  EXPECT_EQ(trimtext(L"\u00A0x\u00A0"), L"\u00A0x\u00A0");  // no-break space is above 32
}

TEST(Text, UpperCasesAsciiLettersOnly) {
  EXPECT_EQ(upperascii(L"abz AZ \u0159\u00E1 1;"), L"ABZ AZ \u0159\u00E1 1;");
}

}  // namespace
}  // namespace kestrova

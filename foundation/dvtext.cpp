#include "foundation/dvtext.h"

#include <cstdint>

namespace kestrova {
namespace {

constexpr char32_t replacement = 0xFFFD;
// wchar_t is UTF-16 on Windows and UTF-32 natively.
constexpr bool widechar16 = sizeof(wchar_t) == 2;

// Writes c at p and returns the position behind it.
char* pututf8(char* p, char32_t c) {
  if (c < 0x80) {
    *p++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *p++ = static_cast<char>(0xC0 | (c >> 6));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (c >> 12));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (c >> 18));
    *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return p;
}

void putwide(std::wstring& out, char32_t c) {
  if (widechar16 && c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<wchar_t>(c));
  }
}

bool issurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

std::string toutf8(const std::wstring& text) {
  // At most 3 bytes per UTF-16 unit (a pair gives 4), 4 per UTF-32 unit.
  std::string out(text.size() * (widechar16 ? 3 : 4), '\0');
  char* const start = out.data();
  char* p = start;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      const char32_t low = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i + 1]));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        p = pututf8(p, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A lone surrogate or a value beyond Unicode has no UTF-8 form.
    if (issurrogate(c) || c > 0x10FFFF) c = replacement;
    p = pututf8(p, c);
  }
  out.resize(static_cast<std::size_t>(p - start));
  return out;
}

std::wstring fromutf8(const std::string& bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.push_back(static_cast<wchar_t>(b));
      ++i;
      continue;
    }
    int more;
    char32_t c;
    char32_t least;
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1, c = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3, c = b & 0x07, least = 0x10000;
    } else {
      out.push_back(static_cast<wchar_t>(replacement));
      ++i;
      continue;
    }
    bool valid = i + more < n;
    for (int k = 1; valid && k <= more; ++k) {
      const unsigned char t = static_cast<unsigned char>(bytes[i + k]);
      if ((t & 0xC0) != 0x80) {
        valid = false;
      } else {
        c = (c << 6) | (t & 0x3F);
      }
    }
    // Overlong forms, encoded surrogates and values beyond U+10FFFF are not UTF-8.
    if (valid && (c < least || issurrogate(c) || c > 0x10FFFF)) valid = false;
    if (!valid) {
      out.push_back(static_cast<wchar_t>(replacement));
      ++i;
      continue;
    }
    putwide(out, c);
    i += more + 1;
  }
  return out;
}

std::wstring trimtext(const std::wstring& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

std::wstring upperascii(const std::wstring& text) {
  std::wstring out = text;
  for (wchar_t& c : out)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return out;
}

}  // namespace kestrova

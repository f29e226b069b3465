#pragma once
#include <string>

namespace kestrova {

// The one place that converts between the in-memory UTF-16 texts (wchar_t is
// 16 bits on Windows, 32 bits natively; both are handled) and UTF-8 files.

std::string toutf8(const std::wstring& text);

// Bytes that are not valid UTF-8 become U+FFFD each; nothing is lost silently
// beyond those bytes and nothing throws.
std::wstring fromutf8(const std::string& bytes);

// Trims every character with a code of 32 or less from both ends.
std::wstring trimtext(const std::wstring& text);

// Upper case for the letters a to z only.
std::wstring upperascii(const std::wstring& text);

}  // namespace kestrova

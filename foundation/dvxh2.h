#pragma once
#include <string>

namespace kestrova {

// Keyed text codec shared by all three programs: two capital hex digits per
// character, each character XORed with a sum of key byte, text length, key
// length and position. It hides texts from casual reading; it is not
// encryption.

// Throws std::invalid_argument when text is not empty and key is empty.
std::wstring scramble(const std::wstring& text, const std::wstring& key);

// Odd length gives the empty text; a non-hex character counts as 0.
// Throws std::invalid_argument when the result would not be empty and key is empty.
std::wstring unscramble(const std::wstring& hextext, const std::wstring& key);

// 8 capital hex digits of a random signed 32-bit number in sign-and-magnitude
// form. The generator is seeded once per program run.
std::wstring drawexchangekey();

// The text form of one drawn number, apart from the generator.
std::wstring exchangekeytext(int value);

}  // namespace kestrova

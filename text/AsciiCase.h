// SPDX-License-Identifier: MIT
// ASCII letter case: the capital of a small letter a-z. Every other byte
// (code page 437's accented letters included) stays as it is, so that codes,
// answers and menu keys are compared the same way everywhere.
#pragma once

#include <string>

namespace text {

// The capital of `c` when it is a small ASCII letter; `c` otherwise.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `text` with every small ASCII letter made a capital.
inline std::string AsciiUpper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

}  // namespace text

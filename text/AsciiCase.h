// SPDX-License-Identifier: MIT
// ASCII letter case: the capital of a small letter a-z. Every other byte
// (code page 437's accented letters included) stays as it is, so that codes,
// answers and menu keys are compared the same way everywhere.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The capital of `c` when it is a small ASCII letter; `c` otherwise.
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` with every small ASCII letter made a capital.
inline std::string AsciiUpper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

// The answer keys of a yes/no question, taken in either case.
constexpr bool IsYesKey(int key) { return key == 'y' || key == 'Y'; }
constexpr bool IsNoKey(int key) { return key == 'n' || key == 'N'; }

// The letter a typed answer begins with; '\0' for an empty answer.
constexpr char FirstLetter(std::string_view answer) {
  return answer.empty() ? '\0' : answer.front();
}

// Whether a typed answer is Y on its own (in either case); anything else,
// an empty answer included, means no.
constexpr bool IsYesLine(std::string_view answer) {
  return answer.size() == 1 && IsYesKey(answer.front());
}

}  // namespace text

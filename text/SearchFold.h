// SPDX-License-Identifier: MIT
// The search form of a code page 437 text: the form in which a typed search
// text and a stored text are compared, so that letter case, runs of blanks
// and accents make no difference. Letters become small letters without their
// accents (the accented letters of code page 437 fold to their base letters,
// the ligatures to two letters: "Æ" to "ae", "ß" to "ss"); every run of
// blanks (the space, byte 0 and byte 255, the no-break space) becomes one
// space, and blanks at either end go. Every other byte stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The search form of `cp437`.
std::string SearchFold(std::string_view cp437);

// Appends the search form of `cp437` to `out`, as SearchFold gives it.
void AppendSearchFold(std::string& out, std::string_view cp437);

}  // namespace text

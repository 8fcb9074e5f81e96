// SPDX-License-Identifier: MIT
// Plain text wrapped for e-mail: each line of a UTF-8 text broken at blanks
// so that no line is longer than a given number of characters (Unicode
// characters, not bytes), as mail programs show a message body. A word
// longer than a line stands alone on its line, unbroken; the lines of the
// text, empty ones included, keep their breaks, and so does the blank
// indentation at the start of a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The width of mail bodies: 72 characters, as mail programs quote them.
inline constexpr std::size_t MailLineWidth = 72;

// `utf8` with each line wrapped at `width` characters: breaks go at blanks,
// the blank at a break is dropped, and trailing blanks are removed. Lines
// end in "\n" (CR LF and lone CR become "\n"); the result ends with one
// when `utf8` is not empty. A character that is not valid UTF-8 counts as
// one character.
std::string WrapLines(std::string_view utf8, std::size_t width = MailLineWidth);

}  // namespace text

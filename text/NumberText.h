// SPDX-License-Identifier: MIT
// Number text and number reading: the one way this program writes numbers to
// the screen and into text files and file names, and reads them back.
//
// Number text: a sign position (a blank for zero and positive values, "-" for
// negative ones), the decimal digits without leading zeros, one trailing
// blank. The number 12 is " 12 ". A single-precision value is written the same
// way with at most seven significant digits, trailing zeros dropped, no "0"
// before the point of a value below 1 (1/7 is " .1428571 "), and in exponent
// form d.ddddddE+xx when seven digits do not reach.
//
// Reading: blanks are ignored, reading stops at the first character that
// cannot continue the number, a text without a number reads as 0. Whole
// numbers are made by rounding to the nearest, halves to the even neighbour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// " 12 ", "-5 ", " 0 ".
std::string NumberText(long long value);

// The number text without its trailing blank, as put into file names: " 3".
std::string FileNumberText(long long value);

// A single-precision value in number text: " 4563.143 ", " .1428571 ", " 1263 ".
std::string SingleText(float value);

// The value of the number at the start of `text`, read leniently: blanks
// anywhere are skipped, an optional sign, digits with an optional point and
// fraction, an optional exponent (E or D, optionally signed); reading stops at
// the first character that cannot continue the number. No digits give 0.
double ReadNumber(std::string_view text);

// Strict reading of a whole answer (a line question): the text must be one
// number of the form above and nothing else (blanks are skipped). The empty
// text is 0. Returns nothing when the text is not such a number.
std::optional<double> ParseNumberAnswer(std::string_view text);

// Rounds to the nearest whole number, a half going to the even neighbour.
double RoundHalfEven(double value);

// ReadNumber rounded halves to even and limited to a signed 16-bit value;
// nothing when the rounded value does not fit.
std::optional<int16_t> ReadInt16(std::string_view text);

}  // namespace text

// SPDX-License-Identifier: MIT
// Code page 437: the PC character set in which every text of this program is
// held, on the screen and in its files. One byte is one character; this
// module gives each byte its Unicode form for display and finds the byte of a
// typed Unicode character. Bytes 1..31 and 127 are the PC's picture
// characters (smileys, card suits, the arrows 24..27), not control codes;
// byte 0 shows as a blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The arrow glyphs, bytes 24..27, as the screens show them in key help.
constexpr char UpArrowGlyph = 24;
constexpr char DownArrowGlyph = 25;
constexpr char RightArrowGlyph = 26;
constexpr char LeftArrowGlyph = 27;

// Whether a code page 437 byte is one that printers, terminals and other
// programs take for a control code (1..31 and 127), whatever picture the
// screen shows for it: no stored text may hold one.
constexpr bool IsControlByte(uint8_t byte) { return (byte >= 1 && byte <= 31) || byte == 127; }

// Whether `cp437` holds a control byte (IsControlByte).
bool HasControlByte(std::string_view cp437);

// `cp437` with each control byte made a blank: what the label stream and
// the merge file write of a text, so that no record (one stored before the
// loader refused such bytes) sends a control code to a printer or splits a
// merge line.
std::string ControlBytesBlank(std::string_view cp437);

// The Unicode form of one code page 437 byte.
char32_t Cp437ToUnicode(uint8_t byte);

// The code page 437 byte of a Unicode character, or -1 when it has none.
// Printable ASCII maps to itself; U+00A0 (no-break space) maps to 255.
int UnicodeToCp437(char32_t character);

// A close plain-ASCII stand-in for a byte, for terminals without Unicode.
char Cp437ToAscii(uint8_t byte);

// The UTF-8 form of a whole code page 437 text.
std::string Cp437ToUtf8(std::string_view cp437);

// Cp437ToUtf8 appended to `out`.
void AppendCp437AsUtf8(std::string& out, std::string_view cp437);

// Appends the UTF-8 bytes of one Unicode character.
void AppendUtf8(std::string& out, char32_t character);

}  // namespace text

// SPDX-License-Identifier: MIT
// Reading the texts of other programs into code page 437: UTF-8, UTF-16 and
// Windows-1252 decoded to Unicode characters, characters that code page 437
// lacks replaced by the nearest plain form (typographic quotes and dashes,
// blanks, accented letters to their base letter), and the key under which two
// code page 437 texts count as the same name (letter case and runs of blanks
// not counting).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/Cp437.h"

namespace text {

// The UTF-8 byte-order mark: spreadsheets write it at the start of a UTF-8
// CSV file and look for it there to read the file as UTF-8, so the program
// writes it in front of its own CSV files and passes over it when it reads
// a text file.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Decodes the UTF-8 character at `i` and moves `i` past it. Returns false
// (i unchanged) for a byte that does not begin a valid character: no
// overlong forms, no surrogates, nothing above U+10FFFF.
bool DecodeUtf8(std::string_view bytes, std::size_t& i, char32_t& character);

// Whether `bytes` is valid UTF-8 throughout.
bool IsValidUtf8(std::string_view bytes);

// How UTF-8-like a text that is not valid UTF-8 is: the characters of two
// or more bytes that decode, and the bytes above 127 that do not.
struct Utf8Tally {
  std::size_t sequences = 0;
  std::size_t strayBytes = 0;
};
Utf8Tally TallyUtf8(std::string_view bytes);

// The Unicode character of a Windows-1252 byte. The five bytes the code page
// leaves undefined (81, 8D, 8F, 90, 9D) stand for the C1 controls of the
// same number, as Windows reads them.
char32_t Windows1252ToUnicode(uint8_t byte);

// The Windows-1252 byte of a character, or -1 when it has none.
int UnicodeToWindows1252(char32_t character);

// The Unicode character of a Mac Roman byte (the classic Mac character set,
// what spreadsheets on a Mac save as "CSV (Macintosh)"); byte DB is the euro
// sign.
char32_t MacRomanToUnicode(uint8_t byte);

// The Mac Roman byte of a character, or -1 when it has none.
int UnicodeToMacRoman(char32_t character);

// Whether `bytes` holds bytes above 127 and every one of them is a letter
// when read as Mac Roman.
bool ReadsAsMacRomanLetters(std::string_view bytes);

// UTF-16 text without its byte-order mark, as UTF-8. An unpaired surrogate
// and an odd last byte become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// What AppendCp437 did with a character.
enum class Cp437Fit {
  Exact,    // its own code page 437 form
  Changed,  // a plain stand-in (or nothing, for a mark without width)
  Missing,  // neither: nothing appended
};

// Appends the code page 437 form of a character, or its stand-in: ' and "
// for typographic quotes and apostrophes, - for dashes, "..." for the
// ellipsis, a blank for the no-break space and the other blanks, nothing for
// zero-width characters, soft hyphens and combining accents, and the base
// letter for a letter with an accent that code page 437 lacks (a double
// acute becomes the umlaut: o with double acute is o umlaut; beyond Latin
// Extended-A the base letter is found in the character's canonical
// decomposition, so every Vietnamese letter has one). This is the one table
// of plain forms: the loader reads files through it and the keyboard types
// through it. Control characters (below 32, and 127 to 159) are Missing.
Cp437Fit AppendCp437(char32_t character, std::string& out);

// How the bytes of another program's text are read. UTF-16 is made UTF-8
// before it is read.
enum class InputEncoding { Utf8, Cp437, Windows1252, MacRoman };

// One field in code page 437.
struct FieldText {
  // False when a character has neither a code page 437 form nor a stand-in,
  // or is a zero byte, or (UTF-8) a byte is not UTF-8.
  bool converted = true;
  std::string text;
  // The character without a form (0 for a zero byte), or the stray byte,
  // or (controlByte) the code page 437 byte 1..31 or 127 it became.
  char32_t missing = 0;
  bool strayByte = false;
  bool controlByte = false;
  // A stand-in took the place of a character.
  bool changed = false;
};

// Converts one field to code page 437: line breaks (CR LF, LF, CR) and tabs
// become one blank each, blanks at both ends are removed, the characters are
// put in Unicode normal form C (a letter written with a combining accent
// after it becomes the accented letter), and characters without a code page
// 437 form are replaced by their stand-ins (AppendCp437). A field that
// would hold a control byte (IsControlByte: ESC from U+2190, a line end from
// U+25D9, ..., or the byte itself in a code page 437 file) is refused.
// `keepLeadingBlanks` keeps the blanks at the start (the history's slots
// stand at fixed places).
FieldText FieldToCp437(std::string_view field, InputEncoding encoding,
                       bool keepLeadingBlanks = false);

// A text of the system (a file name, UTF-8) in code page 437 for the
// screen: '?' for a character without a form there or a byte that is not
// UTF-8.
std::string SystemTextToCp437(std::string_view text);

// A code page 437 text reduced to what makes it the same name: blanks at
// both ends dropped, runs of blanks made one, capital letters (the accented
// ones too) made small.
std::string ComparisonKey(std::string_view cp437);

}  // namespace text

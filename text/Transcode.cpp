// SPDX-License-Identifier: MIT
// Decoding of UTF-8, UTF-16, Windows-1252 and Mac Roman, the stand-ins for characters
// that code page 437 lacks, and the comparison key of names (see
// Transcode.h).
#include "text/Transcode.h"

#include <utf8proc.h>

#include <array>
#include <cstdlib>

#include "text/Cp437.h"

namespace text {

namespace {

// Windows-1252 bytes 80..9F; the rest of the code page is Latin-1.
constexpr std::array<char32_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Mac Roman bytes 80..FF; the rest is ASCII.
constexpr std::array<char32_t, 128> MacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Stand-ins of the letters U+00C0..U+017F that code page 437 lacks, in
// character order; "" where the letter has its own form (or is no letter).
constexpr std::array<const char*, 192> LatinBase = {
    // U+00C0
    "A",
    "A",
    "A",
    "A",
    "",
    "",
    "",
    "",
    "E",
    "",
    "E",
    "E",
    "I",
    "I",
    "I",
    "I",
    "D",
    "",
    "O",
    "O",
    "O",
    "O",
    "",
    "",
    "O",
    "U",
    "U",
    "U",
    "",
    "Y",
    "Th",
    "",
    // U+00E0
    "",
    "",
    "",
    "a",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "d",
    "",
    "",
    "",
    "",
    "o",
    "",
    "",
    "o",
    "",
    "",
    "",
    "",
    "y",
    "th",
    "",
    // U+0100
    "A",
    "a",
    "A",
    "a",
    "A",
    "a",
    "C",
    "c",
    "C",
    "c",
    "C",
    "c",
    "C",
    "c",
    "D",
    "d",
    "D",
    "d",
    "E",
    "e",
    "E",
    "e",
    "E",
    "e",
    "E",
    "e",
    "E",
    "e",
    "G",
    "g",
    "G",
    "g",
    "G",
    "g",
    "G",
    "g",
    "H",
    "h",
    "H",
    "h",
    "I",
    "i",
    "I",
    "i",
    "I",
    "i",
    "I",
    "i",
    "I",
    "i",
    "IJ",
    "ij",
    "J",
    "j",
    "K",
    "k",
    "k",
    "L",
    "l",
    "L",
    "l",
    "L",
    "l",
    "L",
    // U+0140
    "l",
    "L",
    "l",
    "N",
    "n",
    "N",
    "n",
    "N",
    "n",
    "n",
    "N",
    "n",
    "O",
    "o",
    "O",
    "o",
    "\x99",
    "\x94",
    "OE",
    "oe",
    "R",
    "r",
    "R",
    "r",
    "R",
    "r",
    "S",
    "s",
    "S",
    "s",
    "S",
    "s",
    "S",
    "s",
    "T",
    "t",
    "T",
    "t",
    "T",
    "t",
    "U",
    "u",
    "U",
    "u",
    "U",
    "u",
    "U",
    "u",
    "\x9A",
    "\x81",
    "U",
    "u",
    "W",
    "w",
    "Y",
    "y",
    "Y",
    "Z",
    "z",
    "Z",
    "z",
    "Z",
    "z",
    "s",
};

struct StandIn {
  char32_t character;
  const char* text;
};

// Punctuation and a few letters outside U+00C0..U+017F.
constexpr StandIn StandIns[] = {
    {0x00B4, "'"},   {0x02B9, "'"},  {0x02BB, "'"},  {0x02BC, "'"},  {0x02C6, "^"},
    {0x02DC, "~"},   {0x0218, "S"},  {0x0219, "s"},  {0x021A, "T"},  {0x021B, "t"},
    {0x2010, "-"},   {0x2011, "-"},  {0x2012, "-"},  {0x2013, "-"},  {0x2014, "-"},
    {0x2015, "-"},   {0x2212, "-"},  {0x2018, "'"},  {0x2019, "'"},  {0x201A, "'"},
    {0x201B, "'"},   {0x2032, "'"},  {0x2039, "<"},  {0x203A, ">"},  {0x201C, "\""},
    {0x201D, "\""},  {0x201E, "\""}, {0x201F, "\""}, {0x2033, "\""}, {0x2026, "..."},
    {0x20AC, "EUR"}, {0x2122, "TM"},
};

bool IsBlankLike(char32_t c) {
  return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool IsWithoutWidth(char32_t c) {
  return (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF || c == 0x00AD ||
         (c >= 0x0300 && c <= 0x036F);
}

bool IsLetter(char32_t c) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT: return true;
    default: return false;
  }
}

// The base letter of a letter with marks that code page 437 lacks (e with
// circumflex and tilde, as Vietnamese writes it: e), from its canonical
// decomposition: the first character, when code page 437 holds it and every
// other one is a mark without width; otherwise -1.
int BaseLetter(char32_t c) {
  if (!IsLetter(c)) return -1;
  std::array<utf8proc_int32_t, 8> parts{};
  int boundary = 0;
  const utf8proc_ssize_t count = utf8proc_decompose_char(
      static_cast<utf8proc_int32_t>(c), parts.data(), static_cast<utf8proc_ssize_t>(parts.size()),
      UTF8PROC_DECOMPOSE, &boundary);
  if (count < 2 || count > static_cast<utf8proc_ssize_t>(parts.size())) return -1;
  for (utf8proc_ssize_t k = 1; k < count; ++k) {
    if (utf8proc_category(parts[static_cast<std::size_t>(k)]) != UTF8PROC_CATEGORY_MN) return -1;
  }
  const int base = UnicodeToCp437(static_cast<char32_t>(parts[0]));
  return base >= 0x20 ? base : -1;
}

// `characters` in Unicode normal form C (combining accents joined to their
// letters, as most programs write them); unchanged when already so.
std::u32string Composed(const std::u32string& characters) {
  std::string utf8;
  for (char32_t c : characters) AppendUtf8(utf8, c);
  utf8proc_uint8_t* composed =
      utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(utf8.c_str()));
  if (composed == nullptr) return characters;
  const std::string_view bytes(reinterpret_cast<const char*>(composed));
  std::u32string result;
  std::size_t i = 0;
  char32_t c = 0;
  while (i < bytes.size() && DecodeUtf8(bytes, i, c)) result += c;
  std::free(composed);
  return result;
}

}  // namespace

bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& character) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char first = byte(i);
  if (first < 0x80) {
    character = first;
    ++i;
    return true;
  }
  int length = 0;
  char32_t value = 0;
  char32_t lowest = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    value = first & 0x1F;
    lowest = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    value = first & 0x0F;
    lowest = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    value = first & 0x07;
    lowest = 0x10000;
  } else {
    return false;
  }
  if (i + static_cast<std::size_t>(length) > s.size()) return false;
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(i + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  character = value;
  i += static_cast<std::size_t>(length);
  return true;
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  char32_t ignored = 0;
  while (i < bytes.size()) {
    if (!DecodeUtf8(bytes, i, ignored)) return false;
  }
  return true;
}

Utf8Tally TallyUtf8(std::string_view bytes) {
  Utf8Tally tally;
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t character = 0;
    if (DecodeUtf8(bytes, i, character)) {
      if (character >= 0x80) ++tally.sequences;
    } else {
      ++tally.strayBytes;
      ++i;
    }
  }
  return tally;
}

char32_t Windows1252ToUnicode(uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return Windows1252High[byte - 0x80];
  return byte;
}

int UnicodeToWindows1252(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<int>(character);
  }
  for (std::size_t k = 0; k < Windows1252High.size(); ++k) {
    if (Windows1252High[k] == character) return static_cast<int>(0x80 + k);
  }
  return -1;
}

char32_t MacRomanToUnicode(uint8_t byte) {
  if (byte >= 0x80) return MacRomanHigh[byte - 0x80];
  return byte;
}

int UnicodeToMacRoman(char32_t character) {
  if (character < 0x80) return static_cast<int>(character);
  for (std::size_t k = 0; k < MacRomanHigh.size(); ++k) {
    if (MacRomanHigh[k] == character) return static_cast<int>(0x80 + k);
  }
  return -1;
}

bool ReadsAsMacRomanLetters(std::string_view bytes) {
  bool high = false;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) continue;
    if (!IsLetter(MacRomanToUnicode(byte))) return false;
    high = true;
  }
  return high;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit = [&](std::size_t k) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[k]);
    const auto b = static_cast<unsigned char>(bytes[k + 1]);
    return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
  };
  std::size_t k = 0;
  while (k + 1 < bytes.size()) {
    const char32_t first = unit(k);
    k += 2;
    if (first >= 0xD800 && first <= 0xDBFF && k + 1 < bytes.size()) {
      const char32_t second = unit(k);
      if (second >= 0xDC00 && second <= 0xDFFF) {
        k += 2;
        AppendUtf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        continue;
      }
    }
    AppendUtf8(out, first >= 0xD800 && first <= 0xDFFF ? 0xFFFD : first);
  }
  if (k < bytes.size()) AppendUtf8(out, 0xFFFD);
  return out;
}

Cp437Fit AppendCp437(char32_t c, std::string& out) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return Cp437Fit::Missing;
  if (IsBlankLike(c)) {
    out += ' ';
    return Cp437Fit::Changed;
  }
  if (IsWithoutWidth(c)) return Cp437Fit::Changed;
  const int exact = UnicodeToCp437(c);
  if (exact >= 0) {
    out += static_cast<char>(exact);
    return Cp437Fit::Exact;
  }
  if (c >= 0xC0 && c <= 0x17F && *LatinBase[c - 0xC0] != '\0') {
    out += LatinBase[c - 0xC0];
    return Cp437Fit::Changed;
  }
  for (const StandIn& standIn : StandIns) {
    if (standIn.character == c) {
      out += standIn.text;
      return Cp437Fit::Changed;
    }
  }
  const int base = BaseLetter(c);
  if (base >= 0) {
    out += static_cast<char>(base);
    return Cp437Fit::Changed;
  }
  return Cp437Fit::Missing;
}

std::string ComparisonKey(std::string_view cp437) {
  std::string key;
  key.reserve(cp437.size());
  bool blank = false;
  for (char c : cp437) {
    if (c == ' ') {
      blank = !key.empty();
      continue;
    }
    if (blank) key += ' ';
    blank = false;
    unsigned char small = static_cast<unsigned char>(c);
    if (small >= 'A' && small <= 'Z') small = static_cast<unsigned char>(small - 'A' + 'a');
    switch (small) {
      case 0x80: small = 0x87; break;  // C cedilla
      case 0x9A: small = 0x81; break;  // U umlaut
      case 0x90: small = 0x82; break;  // E acute
      case 0x8E: small = 0x84; break;  // A umlaut
      case 0x8F: small = 0x86; break;  // A ring
      case 0x92: small = 0x91; break;  // AE
      case 0x99: small = 0x94; break;  // O umlaut
      case 0xA5: small = 0xA4; break;  // N tilde
      default: break;
    }
    key += static_cast<char>(small);
  }
  return key;
}

std::string SystemTextToCp437(std::string_view text) {
  std::string shown;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t character = 0;
    if (!text::DecodeUtf8(text, i, character)) {
      shown += '?';
      ++i;
      continue;
    }
    const int cp437 = character < 0x20 ? -1 : text::UnicodeToCp437(character);
    shown += cp437 < 0 ? '?' : static_cast<char>(cp437);
  }
  return shown;
}

FieldText FieldToCp437(std::string_view field, InputEncoding encoding, bool keepLeadingBlanks) {
  FieldText result;
  std::string converted;
  converted.reserve(field.size());
  const auto refuse = [&](char32_t missing, bool stray) {
    result.converted = false;
    result.missing = missing;
    result.strayByte = stray;
    return result;
  };
  // The field's characters, line breaks and tabs made blanks; code page 437
  // bytes go straight into `converted`.
  std::u32string characters;
  bool beyondAscii = false;
  std::size_t i = 0;
  while (i < field.size()) {
    const unsigned char byte = static_cast<unsigned char>(field[i]);
    char32_t character = byte;
    if (byte == '\r') {
      character = ' ';
      ++i;
      if (i < field.size() && field[i] == '\n') ++i;
    } else if (byte == '\n' || byte == '\t') {
      character = ' ';
      ++i;
    } else if (byte == 0) {
      return refuse(0, false);
    } else if (encoding == InputEncoding::Cp437) {
      ++i;
    } else if (encoding == InputEncoding::Windows1252) {
      character = text::Windows1252ToUnicode(byte);
      ++i;
    } else if (encoding == InputEncoding::MacRoman) {
      character = text::MacRomanToUnicode(byte);
      ++i;
    } else if (!text::DecodeUtf8(field, i, character)) {
      return refuse(byte, true);
    }
    if (encoding == InputEncoding::Cp437) {
      converted += static_cast<char>(character);
      continue;
    }
    beyondAscii = beyondAscii || character >= 0x80;
    characters += character;
  }
  // A letter and the accents after it are one character in normal form C.
  if (beyondAscii) characters = Composed(characters);
  for (char32_t character : characters) {
    switch (text::AppendCp437(character, converted)) {
      case text::Cp437Fit::Exact: break;
      case text::Cp437Fit::Changed: result.changed = true; break;
      case text::Cp437Fit::Missing: return refuse(character, false);
    }
  }
  // A byte that code page 437 shows as a picture but a printer, a terminal
  // or a merge file takes for a control code (ESC, a line end, a form feed)
  // is refused, as the keyboard refuses it.
  for (char byte : converted) {
    if (IsControlByte(static_cast<uint8_t>(byte))) {
      result.controlByte = true;
      return refuse(static_cast<uint8_t>(byte), false);
    }
  }
  const std::size_t first = keepLeadingBlanks ? 0 : converted.find_first_not_of(' ');
  if (first != std::string::npos && converted.find_first_not_of(' ') != std::string::npos) {
    result.text = converted.substr(first, converted.find_last_not_of(' ') - first + 1);
  }
  return result;
}

}  // namespace text

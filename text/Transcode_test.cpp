// SPDX-License-Identifier: MIT
// Decoding of other programs' texts and their way into code page 437: the
// stand-ins, Windows-1252 both ways, UTF-16, how UTF-8-like a text is, and
// the comparison key of names.
#include "text/Transcode.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

TEST(AppendCp437, OwnFormsStandInsAndCharactersWithoutEither) {
  struct Case {
    char32_t character;
    Cp437Fit fit;
    std::string out;
  } cases[] = {
      {U'A', Cp437Fit::Exact, "A"},
      {U'\u00E9', Cp437Fit::Exact, "\x82"},  // e acute
      {U'\u00C9', Cp437Fit::Exact, "\x90"},  // E acute
      {U'\u00AB', Cp437Fit::Exact, "\xAE"},  // guillemet
      {U'\u2019', Cp437Fit::Changed, "'"},   // right single quote
      {U'\u2018', Cp437Fit::Changed, "'"},
      {U'\u201A', Cp437Fit::Changed, "'"},
      {U'\u02BC', Cp437Fit::Changed, "'"},
      {U'\u201C', Cp437Fit::Changed, "\""},
      {U'\u201D', Cp437Fit::Changed, "\""},
      {U'\u201E', Cp437Fit::Changed, "\""},
      {U'\u2013', Cp437Fit::Changed, "-"},  // en dash
      {U'\u2014', Cp437Fit::Changed, "-"},  // em dash
      {U'\u2212', Cp437Fit::Changed, "-"},  // minus
      {U'\u2026', Cp437Fit::Changed, "..."},
      {U'\u00A0', Cp437Fit::Changed, " "},  // no-break space
      {U'\u2009', Cp437Fit::Changed, " "},  // thin space
      {U'\u202F', Cp437Fit::Changed, " "},
      {U'\u3000', Cp437Fit::Changed, " "},
      {U'\u200B', Cp437Fit::Changed, ""},  // zero width space
      {U'\uFEFF', Cp437Fit::Changed, ""},
      {U'\u00AD', Cp437Fit::Changed, ""},   // soft hyphen
      {U'\u0301', Cp437Fit::Changed, ""},   // combining acute
      {U'\u00E3', Cp437Fit::Changed, "a"},  // a tilde
      {U'\u00C3', Cp437Fit::Changed, "A"},
      {U'\u00C1', Cp437Fit::Changed, "A"},  // A acute: only the small one has a form
      {U'\u0142', Cp437Fit::Changed, "l"},  // l stroke
      {U'\u0141', Cp437Fit::Changed, "L"},
      {U'\u0151', Cp437Fit::Changed, "\x94"},  // o double acute: o umlaut
      {U'\u0170', Cp437Fit::Changed, "\x9A"},  // U double acute: U umlaut
      {U'\u0161', Cp437Fit::Changed, "s"},     // s caron
      {U'\u017D', Cp437Fit::Changed, "Z"},
      {U'\u0153', Cp437Fit::Changed, "oe"},
      {U'\u00DE', Cp437Fit::Changed, "Th"},
      {U'\u0219', Cp437Fit::Changed, "s"},  // s comma below
      {U'\u20AC', Cp437Fit::Changed, "EUR"},
      // Beyond Latin Extended-A: the base letter of the decomposition.
      {U'\u1EC5', Cp437Fit::Changed, "e"},  // e circumflex tilde (Vietnamese)
      {U'\u01B0', Cp437Fit::Changed, "u"},  // u horn
      {U'\u01CE', Cp437Fit::Changed, "a"},  // a caron
      {U'\u1E9E', Cp437Fit::Missing, ""},   // capital sharp s: no decomposition
      {U'\u4E2D', Cp437Fit::Missing, ""},
      {U'\u00D7', Cp437Fit::Missing, ""},  // multiplication sign
      {U'\x07', Cp437Fit::Missing, ""},
      {U'\x85', Cp437Fit::Missing, ""},  // a C1 control
      {U'\U0001F600', Cp437Fit::Missing, ""},
  };
  for (const Case& c : cases) {
    std::string out = "<";
    EXPECT_EQ(AppendCp437(c.character, out), c.fit)
        << std::hex << static_cast<unsigned>(c.character);
    EXPECT_EQ(out, "<" + c.out) << std::hex << static_cast<unsigned>(c.character);
  }
}

TEST(Windows1252, BytesAndCharactersBothWays) {
  struct Case {
    uint8_t byte;
    char32_t character;
  } cases[] = {
      {'A', U'A'},       {0x80, U'\u20AC'}, {0x85, U'\u2026'}, {0x8A, U'\u0160'},
      {0x91, U'\u2018'}, {0x92, U'\u2019'}, {0x93, U'\u201C'}, {0x96, U'\u2013'},
      {0x9F, U'\u0178'}, {0xA0, U'\u00A0'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Windows1252ToUnicode(c.byte), c.character) << int(c.byte);
    EXPECT_EQ(UnicodeToWindows1252(c.character), c.byte) << int(c.byte);
  }
  // The five undefined bytes stand for the C1 controls of their number.
  for (int byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_EQ(Windows1252ToUnicode(static_cast<uint8_t>(byte)), static_cast<char32_t>(byte));
  }
  EXPECT_EQ(UnicodeToWindows1252(U'\u0080'), -1);
  EXPECT_EQ(UnicodeToWindows1252(U'\u4E2D'), -1);
}

TEST(MacRoman, EveryByteHasOneCharacterAndBack) {
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t character = MacRomanToUnicode(static_cast<uint8_t>(byte));
    EXPECT_EQ(UnicodeToMacRoman(character), byte) << byte;
  }
  // A few that differ from Windows-1252: 8E e acute, A7 sharp s, D5 right
  // quote, DB the euro sign, E9 E grave.
  EXPECT_EQ(
      std::u32string({MacRomanToUnicode(0x8E), MacRomanToUnicode(0xA7), MacRomanToUnicode(0xD5),
                      MacRomanToUnicode(0xDB), MacRomanToUnicode(0xE9)}),
      U"\u00E9\u00DF\u2019\u20AC\u00C8");
  EXPECT_EQ(UnicodeToMacRoman(U'\u4E2D'), -1);
  FieldText field = FieldToCp437(
      "M\x9Fller \xD2"
      "Co\xD3",
      InputEncoding::MacRoman);
  EXPECT_EQ(field.text, "M\x81ller \"Co\"");
}

TEST(Utf16ToUtf8, BothByteOrdersPairsAndBrokenText) {
  struct Case {
    std::string bytes;
    bool bigEndian;
    std::string utf8;
  } cases[] = {
      {std::string("J\0\xE9\0", 4), false, "J\xC3\xA9"},
      {std::string("\0J\0\xE9", 4), true, "J\xC3\xA9"},
      {std::string("\x19\x20", 2), false, "\xE2\x80\x99"},
      // A surrogate pair, a lone high and a lone low surrogate, an odd byte.
      {std::string("\x3D\xD8\x00\xDE", 4), false, "\xF0\x9F\x98\x80"},
      {std::string("\x3D\xD8"
                   "a\0",
                   4),
       false,
       "\xEF\xBF\xBD"
       "a"},
      {std::string("\x00\xDE", 2), false, "\xEF\xBF\xBD"},
      {std::string("a\0b", 3), false, "a\xEF\xBF\xBD"},
      {"", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16ToUtf8(c.bytes, c.bigEndian), c.utf8);
}

TEST(TallyUtf8, CharactersAndStrayBytes) {
  struct Case {
    std::string bytes;
    std::size_t sequences;
    std::size_t strays;
  } cases[] = {
      {"plain", 0, 0},
      {"Caf\xC3\xA9 M\xC3\xBCller", 2, 0},
      {"Caf\xC3\xA9 Jos\xE9", 1, 1},
      {"Jos\xE9 P\xE9rez", 0, 2},
      {"\xC0\xAF", 0, 2},
  };
  for (const Case& c : cases) {
    Utf8Tally tally = TallyUtf8(c.bytes);
    EXPECT_EQ(tally.sequences, c.sequences) << c.bytes;
    EXPECT_EQ(tally.strayBytes, c.strays) << c.bytes;
  }
  EXPECT_TRUE(IsValidUtf8("Caf\xC3\xA9"));
  EXPECT_FALSE(IsValidUtf8("Caf\xE9"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // a surrogate
}

TEST(ComparisonKey, LetterCaseAndRunsOfBlanksDoNotCount) {
  struct Case {
    std::string a;
    std::string b;
    bool same;
  } cases[] = {
      {"Acme Tools", "ACME TOOLS", true},
      {"Acme  Tools ", " acme tools", true},
      {"M\x9Aller \x90"
       "cole",
       "m\x81ller \x82"
       "cole",
       true},  // accented capitals
      {"\x80"
       "a\x8E\x8F\x92\x99\xA5",
       "\x87"
       "a\x84\x86\x91\x94\xA4",
       true},
      {"Acme Tools", "AcmeTools", false},
      {"Muller", "M\x81ller", false},
      {"", "   ", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComparisonKey(c.a) == ComparisonKey(c.b), c.same) << c.a << " | " << c.b;
  }
}

TEST(FieldToCp437, ConversionBlanksAndRefusals) {
  struct Case {
    std::string field;
    InputEncoding encoding;
    bool converted;
    std::string text;
    char32_t missing;
    bool changed = false;
  } cases[] = {
      {"  Acme  ", InputEncoding::Utf8, true, "Acme", 0},
      {"Caf\xC3\xA9 M\xC3\xBCller", InputEncoding::Utf8, true, "Caf\x82 M\x81ller", 0},
      {"Caf\x82", InputEncoding::Cp437, true, "Caf\x82", 0},
      {"Jos\xE9 P\xE9rez", InputEncoding::Windows1252, true, "Jos\x82 P\x82rez", 0},
      // Picture characters above 127 are ordinary code page 437 text; those
      // of the bytes 1..31 and 127 are control codes to a printer, refused
      // whichever way they come.
      {"\xFE\xB0", InputEncoding::Cp437, true, "\xFE\xB0", 0},
      {"\x01\x1A", InputEncoding::Cp437, false, "", 0x01},
      {"a\x7F", InputEncoding::Cp437, false, "", 0x7F},
      {"\xE2\x86\x90@", InputEncoding::Utf8, false, "", 0x1B},
      {"\xE2\x97\x99", InputEncoding::Utf8, false, "", 0x0A},
      {"\xE2\x99\xAA", InputEncoding::Utf8, false, "", 0x0D},
      {"\xE2\x99\x80", InputEncoding::Utf8, false, "", 0x0C},
      {"\xE2\x8C\x82", InputEncoding::Utf8, false, "", 0x7F},
      {"a\xC2\xA0"
       "b",
       InputEncoding::Utf8, true, "a b", 0, true},
      {"12 Main St\r\nSuite 4", InputEncoding::Utf8, true, "12 Main St Suite 4", 0},
      {"a\nb\rc\td", InputEncoding::Cp437, true, "a b c d", 0},
      // Typographic punctuation takes its plain form.
      {"O\xE2\x80\x99"
       "Brien \xE2\x80\x9C"
       "Bob\xE2\x80\x9D \xE2\x80\x93 Co\xE2\x80\xA6",
       InputEncoding::Utf8, true, "O'Brien \"Bob\" - Co...", 0, true},
      {"O\x92"
       "Brien \x93"
       "Bob\x94 \x96 Co\x85",
       InputEncoding::Windows1252, true, "O'Brien \"Bob\" - Co...", 0, true},
      {"S\xC3\xA3o Pa\xC5\x82ka", InputEncoding::Utf8, true, "Sao Palka", 0, true},
      // Normal form C first: a decomposed accent (as macOS writes) joins its
      // letter, also where code page 437 lacks the letter.
      {"Rene\xCC\x81", InputEncoding::Utf8, true, "Ren\x82", 0},
      {"Nguye\xCC\x82\xCC\x83n", InputEncoding::Utf8, true, "Nguyen", 0, true},
      {"\xE4\xB8\xAD", InputEncoding::Utf8, false, "", 0x4E2D},
      {"bell\x07", InputEncoding::Utf8, false, "", 0x07},
      // The bytes Windows-1252 leaves undefined have no form.
      {"a\x81", InputEncoding::Windows1252, false, "", 0x81},
      {std::string("a\0b", 3), InputEncoding::Cp437, false, "", 0},
  };
  for (const Case& c : cases) {
    FieldText field = FieldToCp437(c.field, c.encoding);
    EXPECT_EQ(field.converted, c.converted) << c.field;
    if (c.converted) {
      EXPECT_EQ(field.text, c.text) << c.field;
      EXPECT_EQ(field.changed, c.changed) << c.field;
    } else {
      EXPECT_EQ(field.missing, c.missing) << c.field;
      EXPECT_FALSE(field.strayByte) << c.field;
    }
  }
  FieldText stray = FieldToCp437("Jos\xE9", InputEncoding::Utf8);
  EXPECT_FALSE(stray.converted);
  EXPECT_TRUE(stray.strayByte);
  EXPECT_EQ(stray.missing, 0xE9u);
}

}  // namespace
}  // namespace text

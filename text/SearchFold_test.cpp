// SPDX-License-Identifier: MIT
// Tests of the search form: a table of texts, written as Unicode and turned
// into their code page 437 bytes, against the forms they must fold to.
#include "text/SearchFold.h"

#include <gtest/gtest.h>

#include <string>

#include "text/Cp437.h"

namespace text {
namespace {

// The code page 437 bytes of a Unicode text (every character must have one).
std::string Cp437(std::u32string_view unicode) {
  std::string bytes;
  for (char32_t c : unicode) {
    const int byte = UnicodeToCp437(c);
    EXPECT_GE(byte, 0) << static_cast<unsigned>(c);
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

TEST(SearchFold, FoldsCaseBlanksAndAccents) {
  struct Case {
    std::u32string_view text;
    std::u32string_view folded;
  } cases[] = {
      {U"Acme Corp", U"acme corp"},
      {U"ACME CORP", U"acme corp"},
      {U"  Acme    Corp   ", U"acme corp"},
      {U"Acme\u00A0\u00A0Corp", U"acme corp"},  // no-break spaces
      {U"Café Noël", U"cafe noel"},
      {U"ÇüéâäàåçêëèïîìÄÅ", U"cueaaaaceeeiiiaa"},
      {U"ÉôöòûùÿÖÜáíóúñÑ", U"eooouuyouaiounn"},
      {U"Æsop æther", U"aesop aether"},
      {U"Straße", U"strasse"},
      {U"12-B, #4 (rear)", U"12-b, #4 (rear)"},  // other bytes as they are
      {U"£ ¥ ½ ░ α", U"£ ¥ ½ ░ α"},
      {U"", U""},
      {U"     ", U""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SearchFold(Cp437(c.text)), Cp437(c.folded)) << Cp437ToUtf8(Cp437(c.text));
  }
}

TEST(SearchFold, ByteZeroIsABlank) {
  EXPECT_EQ(SearchFold(std::string("Acme\0\0Corp\0", 11)), "acme corp");
}

TEST(SearchFold, AppendingKeepsWhatIsThere) {
  std::string out = "x|";
  AppendSearchFold(out, "  Big  Shop ");
  EXPECT_EQ(out, "x|big shop");
}

}  // namespace
}  // namespace text

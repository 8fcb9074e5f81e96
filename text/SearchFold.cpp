// SPDX-License-Identifier: MIT
// The search form: a table of what each byte folds to, built once, and one
// pass over the text that folds each byte and joins blanks.
#include "text/SearchFold.h"

#include <array>
#include <cstdint>

namespace text {

namespace {

// The letters of code page 437 from byte 128 that carry an accent or are
// ligatures, with their folded forms.
struct LetterFold {
  uint8_t byte;
  const char* folded;
};
constexpr LetterFold AccentedLetters[] = {
    {0x80, "c"}, /* Ç */ {0x81, "u"},  /* ü */ {0x82, "e"},  /* é */ {0x83, "a"}, /* â */
    {0x84, "a"}, /* ä */ {0x85, "a"},  /* à */ {0x86, "a"},  /* å */ {0x87, "c"}, /* ç */
    {0x88, "e"}, /* ê */ {0x89, "e"},  /* ë */ {0x8A, "e"},  /* è */ {0x8B, "i"}, /* ï */
    {0x8C, "i"}, /* î */ {0x8D, "i"},  /* ì */ {0x8E, "a"},  /* Ä */ {0x8F, "a"}, /* Å */
    {0x90, "e"}, /* É */ {0x91, "ae"}, /* æ */ {0x92, "ae"}, /* Æ */ {0x93, "o"}, /* ô */
    {0x94, "o"}, /* ö */ {0x95, "o"},  /* ò */ {0x96, "u"},  /* û */ {0x97, "u"}, /* ù */
    {0x98, "y"}, /* ÿ */ {0x99, "o"},  /* Ö */ {0x9A, "u"},  /* Ü */ {0xA0, "a"}, /* á */
    {0xA1, "i"}, /* í */ {0xA2, "o"},  /* ó */ {0xA3, "u"},  /* ú */ {0xA4, "n"}, /* ñ */
    {0xA5, "n"}, /* Ñ */ {0xE1, "ss"},                                            /* ß */
};

bool IsBlank(uint8_t byte) { return byte == ' ' || byte == 0 || byte == 0xFF; }

// What each byte folds to; blanks are handled apart.
struct FoldTable {
  std::array<std::string, 256> forms;
  FoldTable() {
    for (int b = 0; b < 256; ++b) {
      char c = static_cast<char>(b);
      if (b >= 'A' && b <= 'Z') c = static_cast<char>(b - 'A' + 'a');
      forms[static_cast<std::size_t>(b)] = std::string(1, c);
    }
    for (const LetterFold& letter : AccentedLetters) forms[letter.byte] = letter.folded;
  }
};

const FoldTable& Table() {
  static const FoldTable table;
  return table;
}

}  // namespace

void AppendSearchFold(std::string& out, std::string_view cp437) {
  const FoldTable& table = Table();
  bool blankPending = false;
  bool anyWritten = false;
  for (char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (IsBlank(byte)) {
      blankPending = anyWritten;
      continue;
    }
    if (blankPending) out += ' ';
    blankPending = false;
    anyWritten = true;
    out += table.forms[byte];
  }
}

std::string SearchFold(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  AppendSearchFold(out, cp437);
  return out;
}

}  // namespace text

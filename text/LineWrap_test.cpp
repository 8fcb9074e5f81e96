// SPDX-License-Identifier: MIT
#include "text/LineWrap.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace text {
namespace {

TEST(WrapLines, BreaksAtBlanksWithinTheWidth) {
  struct Case {
    const char* name;
    std::string in;
    std::size_t width;
    std::string out;
  } cases[] = {
      {"fits", "one two three", 13, "one two three\n"},
      {"one over", "one two three", 12, "one two\nthree\n"},
      {"word longer than a line", "a abcdefghij b", 5, "a\nabcdefghij\nb\n"},
      {"empty lines kept", "Dear Sir,\n\nThank you.", 72, "Dear Sir,\n\nThank you.\n"},
      {"CR LF and CR", "a\r\nb\rc", 72, "a\nb\nc\n"},
      {"trailing blanks go", "a   \n", 72, "a\n"},
      {"indentation stays", "   a b c", 6, "   a b\nc\n"},
      {"blanks at a break go", "aaa     bbb", 6, "aaa\nbbb\n"},
      {"blanks inside kept", "a  b", 72, "a  b\n"},
      // Characters, not bytes: é is two bytes, Ω two, ß two.
      {"characters counted", "\xC3\xA9\xC3\xA9\xC3\xA9 \xCE\xA9\xC3\x9F", 6,
       "\xC3\xA9\xC3\xA9\xC3\xA9 \xCE\xA9\xC3\x9F\n"},
      {"characters over", "\xC3\xA9\xC3\xA9\xC3\xA9 \xCE\xA9\xC3\x9F\xC3\x9F", 6,
       "\xC3\xA9\xC3\xA9\xC3\xA9\n\xCE\xA9\xC3\x9F\xC3\x9F\n"},
      {"nothing", "", 72, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapLines(c.in, c.width), c.out) << c.name;
}

std::size_t Characters(const std::string& line) {
  std::size_t characters = 0;
  for (unsigned char c : line) characters += (c & 0xC0) != 0x80;
  return characters;
}

TEST(WrapLines, AParagraphComesOutInFullLinesOfAtMost72Characters) {
  std::string paragraph;
  for (int i = 0; i < 60; ++i) paragraph += (i % 3 == 0 ? "Müller " : "application ");
  std::istringstream wrapped(WrapLines(paragraph));
  std::vector<std::string> lines;
  for (std::string line; std::getline(wrapped, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 5u);
  std::string rejoined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(Characters(lines[i]), MailLineWidth) << lines[i];
    // Each line is as full as it can be: the next line's first word would not fit.
    if (i + 1 < lines.size()) {
      const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
      EXPECT_GT(Characters(lines[i]) + 1 + Characters(next), MailLineWidth) << lines[i];
    }
    rejoined += (rejoined.empty() ? "" : " ") + lines[i];
  }
  EXPECT_EQ(rejoined + " ", paragraph);
}

}  // namespace
}  // namespace text

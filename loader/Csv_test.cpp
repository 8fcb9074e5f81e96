// SPDX-License-Identifier: MIT
// The loader's spreadsheet text: rows, fields, quotes and line ends, and the
// encoding of a whole file.
#include "loader/Csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace loader {
namespace {

TEST(SplitCsv, FieldsQuotesAndLineEnds) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
  } cases[] = {
      {"a,b,c\r\nd,e,f\r\n", {{"a", "b", "c"}, {"d", "e", "f"}}, {1, 2}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"a\rb\r", {{"a"}, {"b"}}, {1, 2}},
      {"\"Acme, Inc.\",x\n", {{"Acme, Inc.", "x"}}, {1}},
      {"\"say \"\"hi\"\"\",\"\"\n", {{"say \"hi\"", ""}}, {1}},
      // A line break inside quotes belongs to the field; the next row
      // begins on the line after it.
      {"\"12 Main St\r\nSuite 4\",b\r\nnext\r\n",
       {{"12 Main St\r\nSuite 4", "b"}, {"next"}},
       {1, 3}},
      {"\"one\ntwo\nthree\"\nx\n", {{"one\ntwo\nthree"}, {"x"}}, {1, 4}},
      {"a,,\n", {{"a", "", ""}}, {1}},
      {"\n\na\n", {{""}, {""}, {"a"}}, {1, 2, 3}},
      {"\"quoted\" tail,b", {{"quoted tail", "b"}}, {1}},
      {"ab\"c,d", {{"ab\"c", "d"}}, {1}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<CsvRow> rows = SplitCsv(c.text);
    ASSERT_EQ(rows.size(), c.rows.size()) << c.text;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k].fields, c.rows[k]) << c.text << " row " << k;
      EXPECT_EQ(rows[k].line, c.lines[k]) << c.text << " row " << k;
      EXPECT_TRUE(rows[k].closed);
    }
  }
}

TEST(SplitCsv, QuoteOpenAtTheEndOfTheFile) {
  std::vector<CsvRow> rows = SplitCsv("a,b\n\"open,c\nd\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].closed);
  EXPECT_FALSE(rows[1].closed);
  EXPECT_EQ(rows[1].line, 2);
}

TEST(ReadInputText, EncodingByteOrderMarkAndEndMark) {
  struct Case {
    std::string bytes;
    InputEncoding encoding;
    bool mark;
    std::string body;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "a,b\r\n",
       InputEncoding::Utf8, true, "a,b\r\n"},
      {"Caf\xC3\xA9\n", InputEncoding::Utf8, false, "Caf\xC3\xA9\n"},
      // What spreadsheets on Windows save as "CSV": Windows-1252.
      {"Jos\xE9 P\xE9rez\n", InputEncoding::Windows1252, false, "Jos\xE9 P\xE9rez\n"},
      // An overlong form and a lone continuation byte are not UTF-8.
      {"\xC0\xAF", InputEncoding::Windows1252, false, "\xC0\xAF"},
      {"x\x80", InputEncoding::Windows1252, false, "x\x80"},
      // A UTF-8 file with one stray byte stays UTF-8; a byte-order mark does
      // not make a Windows-1252 file UTF-8.
      {"Caf\xC3\xA9\nM\xC3\xBCller\nJos\xE9\n", InputEncoding::Utf8, false,
       "Caf\xC3\xA9\nM\xC3\xBCller\nJos\xE9\n"},
      {"\xEF\xBB\xBF"
       "Jos\xE9\n",
       InputEncoding::Windows1252, true, "Jos\xE9\n"},
      {"a,b\r\n\x1A", InputEncoding::Utf8, false, "a,b\r\n"},
      // A Mac's "CSV (Macintosh)": CR line ends, letters in Mac Roman (8E is
      // e acute, 9F u umlaut); not with LF line ends, nor when a byte is no
      // letter there (A5 is a bullet).
      {"company\rCaf\x8E M\x9Fller\r", InputEncoding::MacRoman, false,
       "company\rCaf\x8E M\x9Fller\r"},
      {"company\r\nCaf\x8E\r\n", InputEncoding::Windows1252, false, "company\r\nCaf\x8E\r\n"},
      {"company\rCaf\x8E \xA5\r", InputEncoding::Windows1252, false, "company\rCaf\x8E \xA5\r"},
      {"", InputEncoding::Utf8, false, ""},
  };
  for (const Case& c : cases) {
    std::string storage;
    InputText input = ReadInputText(c.bytes, storage);
    EXPECT_EQ(input.encoding, c.encoding) << c.bytes;
    EXPECT_EQ(input.byteOrderMark, c.mark) << c.bytes;
    EXPECT_EQ(input.body, c.body) << c.bytes;
    EXPECT_FALSE(input.utf16);
  }
}

}  // namespace
}  // namespace loader

// SPDX-License-Identifier: MIT
// Tests of the searchable list: a small "employer.dat" in a temporary
// directory with live, marked and listed-as-deleted records, read once, and
// a table of typed texts against the record numbers they must find.
#include "records/EmployerSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/DataFiles.h"
#include "tests/support/TempDir.h"
#include "text/Cp437.h"

namespace records {
namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;
using testing_support::WriteText;

struct Fields {
  const char* personnel;
  const char* company;
  const char* location;
  const char* address;
  const char* city;
};

EmployerRecord Record(const Fields& f, char code = 'L') {
  EmployerRecord record;
  record.code = code;
  record.week = 7;
  record.personnel = FitField(f.personnel, AddressWidth);
  record.company = FitField(f.company, AddressWidth);
  record.location = FitField(f.location, AddressWidth);
  record.address = FitField(f.address, AddressWidth);
  record.cityStateZip = FitField(f.city, AddressWidth);
  record.note = FitField("note: Zebra", NoteWidth);
  record.history = FitField("Zebra", HistoryWidth);
  return record;
}

struct EmployerSearchTest : ::testing::Test {
  testing_support::DataFiles data;
  const TempDir& dir = data.dir;
  platform::FileTable files;
  EmployerStore store{files, dir.Prefix()};
  std::vector<SearchEntry> entries;

  // Writes the records (numbered from 1) and "deleted.rec" with `deleted`,
  // opens the file and reads the list.
  void Store(const std::vector<EmployerRecord>& records, const std::string& deleted) {
    data.Write({}, records);
    data.WriteDeletedText(deleted);
    testing_support::DataFiles::LoadWithoutRepair(store);
    entries = ReadSearchList(store);
  }

  std::vector<int> Found(std::string_view typed) const {
    std::vector<int> numbers;
    for (int i : SearchEntries(entries, typed)) {
      numbers.push_back(entries[static_cast<std::size_t>(i)].number);
    }
    return numbers;
  }
};

// "é" and other accented letters as their code page 437 bytes.
std::string Cp437(std::u32string_view unicode) {
  std::string bytes;
  for (char32_t c : unicode) bytes += static_cast<char>(text::UnicodeToCp437(c));
  return bytes;
}

TEST_F(EmployerSearchTest, MatchesEveryAddressFieldWithoutCaseBlanksOrAccents) {
  const std::string cafe = Cp437(U"Café Noël");
  const std::string jose = Cp437(U"JOSÉ Muñoz");
  Store({Record({"Ann Lee", "Acme  Corp", "Dock 4", "12 Elm St", "Dayton OH 45402"}),
         Record({"Bob Stone", cafe.c_str(), "Main office", "9 Oak Ave", "Akron OH 44301"}),
         Record({jose.c_str(), "Acme Tools", "Plant B", "1 Mill Rd", "Toledo OH 43604"}),
         Record({"Gone Person", "Acme Gone", "", "", ""}, DeletedMark),
         Record({"Listed Gone", "Acme Listed", "", "", ""}), Record({"", "", "", "", ""})},
        " 1 \r\n 5 \r\n");
  struct Case {
    std::u32string_view typed;
    std::vector<int> numbers;
  } cases[] = {
      {U"", {1, 2, 3, 6}},         // empty: every employer in record order
      {U"acme", {1, 3}},           // deleted ones (marked, listed) never
      {U"ACME CORP", {1}},         // case
      {U"acme corp", {1}},         // a run of blanks in the record
      {U"  acme     corp ", {1}},  // runs of blanks typed
      {U"cafe noel", {2}},         // accents in the record
      {U"CAFÉ", {2}},              // accents typed
      {U"jose munoz", {3}},        // personnel
      {U"plant b", {3}},           // location
      {U"oak ave", {2}},           // address
      {U"oh 4", {1, 2, 3}},        // city line
      {U"ann lee acme", {}},       // no match across two fields
      {U"zebra", {}},              // the note and history are not searched
      {U"gone", {}},
      {U"xyz", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::Cp437ToUtf8(Cp437(c.typed)));
    EXPECT_EQ(Found(Cp437(c.typed)), c.numbers);
  }
}

TEST_F(EmployerSearchTest, EntriesHoldWhatTheListShows) {
  Store({Record({"Ann Lee", "Acme Corp", "Dock 4", "12 Elm St", "Dayton OH 45402"}, 'D')},
        " 0 \r\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].number, 1);
  EXPECT_EQ(entries[0].code, 'D');
  EXPECT_EQ(entries[0].week, 7);
  EXPECT_EQ(WithoutTrailingBlanks(entries[0].personnel), "Ann Lee");
  EXPECT_EQ(WithoutTrailingBlanks(entries[0].company), "Acme Corp");
  EXPECT_EQ(WithoutTrailingBlanks(entries[0].cityStateZip), "Dayton OH 45402");
}

TEST_F(EmployerSearchTest, ReadsAFileOfManyPieces) {
  // More records than one piece of reading holds.
  std::vector<EmployerRecord> many;
  for (int i = 1; i <= 2500; ++i) {
    many.push_back(Record({("P" + std::to_string(i)).c_str(), "Shop", "", "", ""}));
  }
  Store(many, " 0 \r\n");
  ASSERT_EQ(entries.size(), 2500u);
  EXPECT_EQ(entries[1024].number, 1025);
  EXPECT_EQ(WithoutTrailingBlanks(entries[2499].personnel), "P2500");
  EXPECT_EQ(Found("p2049"), std::vector<int>{2049});
}

// The search looks at sixteen places at a time: a text found at every place
// of such a block and across two of them, at the very start and end of a
// field, as long as the field or longer, with near misses of its first and
// last bytes everywhere, and bytes from 128 up, finds exactly what a plain
// search of the search forms finds.
TEST(EmployerSearchMatching, FindsWhatAPlainSearchFinds) {
  std::mt19937 random(20270101u);
  const std::string alphabet = std::string("aabn0.@") + '\xb0' + '\xdb';
  std::vector<SearchEntry> entries;
  for (int length = 0; length <= 70; ++length) {
    for (int copy = 0; copy < 4; ++copy) {
      SearchEntry entry;
      for (int i = 0; i < length; ++i) entry.folded += alphabet[random() % alphabet.size()];
      entry.folded += std::string(1, '\0') + "xyz" + '\0';
      entries.push_back(entry);
    }
  }
  std::vector<std::string> wanted = {"a",   "b",     "\xdb", "ab",  "ba", "nn",
                                     "aab", "a\xb0", "0.@",  "b@0", "yz"};
  for (const int length : {5, 16, 17, 33}) {
    for (int k = 0; k < 6; ++k) {
      // A piece of a long field, so that it is found at many places.
      const std::string& from = entries[entries.size() - 1 - static_cast<std::size_t>(k)].folded;
      wanted.push_back(
          from.substr(static_cast<std::size_t>(k) * 3, static_cast<std::size_t>(length)));
    }
  }
  wanted.push_back(std::string(71, 'a'));  // longer than every field
  std::vector<int> all(entries.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  for (const std::string& w : wanted) {
    SCOPED_TRACE(::testing::PrintToString(w));
    std::vector<int> expected;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].folded.find(w) != std::string::npos) expected.push_back(static_cast<int>(i));
    }
    EXPECT_FALSE(expected.empty() && w.size() < 70) << "a text that finds nothing tells little";
    EXPECT_EQ(SearchEntries(entries, w), expected);
    EXPECT_EQ(SearchEntriesWithin(entries, w, all), expected);
  }
}

}  // namespace
}  // namespace records

// SPDX-License-Identifier: MIT
// The manuals against the programs' own tables: the column names and the
// encodings that loaddata(1) lists are exactly those the loader recognises,
// and ferlint(1) names every file of the data directory, so that neither
// manual can drift from the program again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/Calendar.h"
#include "loader/Csv.h"
#include "loader/ImportPlan.h"
#include "records/DataDirectory.h"

namespace {

std::vector<std::string> ManualLines(const std::string& page) {
  std::ifstream in(std::string(FERLINT_SOURCE_DIR) + "/doc/" + page);
  EXPECT_TRUE(in) << page;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of the section headed `.SH TITLE`, up to the next section.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& title) {
  std::vector<std::string> section;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line.starts_with(".SH ")) {
      if (inside) break;
      inside = line == ".SH " + title;
      continue;
    }
    if (inside) section.push_back(line);
  }
  EXPECT_FALSE(section.empty()) << "no section " << title;
  return section;
}

// The arguments of a macro line (".BR a \", \" \"b c\"" gives a, ", ", b c).
std::vector<std::string> MacroArguments(const std::string& line) {
  std::vector<std::string> arguments;
  std::size_t k = line.find(' ');
  while (k != std::string::npos && k < line.size()) {
    while (k < line.size() && line[k] == ' ') ++k;
    if (k >= line.size()) break;
    std::string argument;
    if (line[k] == '"') {
      const std::size_t end = line.find('"', k + 1);
      argument = line.substr(k + 1, end - k - 1);
      k = end == std::string::npos ? end : end + 1;
    } else {
      const std::size_t end = line.find(' ', k);
      argument = line.substr(k, end - k);
      k = end;
    }
    arguments.push_back(argument);
  }
  return arguments;
}

// The names in the tags of a section's list (the line after each .TP or
// .TQ), the separators ", " left out.
std::vector<std::string> TagNames(const std::vector<std::string>& section) {
  std::vector<std::string> names;
  for (std::size_t k = 0; k + 1 < section.size(); ++k) {
    if (section[k] != ".TP" && section[k] != ".TQ") continue;
    for (const std::string& argument : MacroArguments(section[k + 1])) {
      if (argument != ", " && argument != ",") names.push_back(argument);
    }
  }
  return names;
}

TEST(Manuals, LoaddataListsExactlyTheColumnNamesTheLoaderKnows) {
  const std::vector<std::string> tags =
      TagNames(Section(ManualLines("loaddata.1"), "COLUMN NAMES"));
  std::set<std::string> listed;
  for (const std::string& tag : tags) {
    const std::string name = loader::NormalColumnName(tag);
    EXPECT_TRUE(listed.insert(name).second) << "listed twice: " << tag;
  }
  std::set<std::string> known;
  for (std::string_view name : loader::KnownColumnNames()) known.insert(std::string(name));
  for (const std::string& name : known)
    EXPECT_TRUE(listed.count(name)) << "not in loaddata(1): " << name;
  for (const std::string& name : listed)
    EXPECT_TRUE(known.count(name)) << "not known to the loader: " << name;
}

TEST(Manuals, LoaddataListsExactlyTheEncodingsTheLoaderReads) {
  const std::vector<std::string> tags = TagNames(Section(ManualLines("loaddata.1"), "ENCODINGS"));
  const std::set<std::string> listed(tags.begin(), tags.end());
  std::set<std::string> read = {loader::EncodingName(text::InputEncoding::Utf8, true)};
  text::InputEncoding encoding = text::InputEncoding::Utf8;
  do {
    read.insert(loader::EncodingName(encoding, false));
    encoding = loader::NextEncoding(encoding);
  } while (encoding != text::InputEncoding::Utf8 && read.size() < 32);
  EXPECT_EQ(listed, read);
}

TEST(Manuals, FerlintNamesEveryDataFile) {
  std::string text;
  for (const std::string& line : Section(ManualLines("ferlint.1"), "THE DATA DIRECTORY")) {
    for (char c : line) {
      if (c != '"') text += c;
    }
    text += '\n';
  }
  for (const std::string& name : records::DataFileNames("")) {
    // A numbered family of files ("local. 1" .. "local. 5") is named by its
    // first member and the range.
    std::string shown = name;
    while (!shown.empty() && std::isdigit(static_cast<unsigned char>(shown.back())))
      shown.pop_back();
    if (shown != name) shown += '1';
    EXPECT_NE(text.find(shown), std::string::npos) << "ferlint(1) does not name " << name;
  }
}

// "2027-02-16" as the program's date text "02-16-2027".
std::string DateText(const std::string& iso) {
  return iso.substr(5, 2) + "-" + iso.substr(8, 2) + "-" + iso.substr(0, 4);
}

std::string DayBefore(const std::string& iso) {
  std::tm day{};
  day.tm_year = std::stoi(iso.substr(0, 4)) - 1900;
  day.tm_mon = std::stoi(iso.substr(5, 2)) - 1;
  day.tm_mday = std::stoi(iso.substr(8, 2)) - 1;
  day.tm_hour = 12;
  timegm(&day);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &day);
  return text;
}

TEST(Readme, TheWeeksOfContractorsAndAgenciesAreTheProgramsOwn) {
  std::ifstream in(std::string(FERLINT_SOURCE_DIR) + "/README.md");
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    // | 2027-02-16 to 2027-02-22 | 2 | agencies |
    if (!line.starts_with("| 20") || line.find(" to ") != 12) continue;
    ++rows;
    SCOPED_TRACE(line);
    const std::string first = line.substr(2, 10);
    const std::string last = line.substr(16, 10);
    const int quarter = std::stoi(line.substr(29));
    const bool contractors = line.find("contractors") != std::string::npos;
    const calendar::ScheduleNumbers start = calendar::ComputeSchedule(DateText(first));
    EXPECT_EQ(start.weekOfQuarter, 1);
    EXPECT_EQ(calendar::QuarterOfYear(start.weekOfYear), quarter);
    EXPECT_EQ(contractors, quarter % 2 == 1);
    // The week begins on the first day named and still holds the last.
    EXPECT_NE(calendar::ComputeSchedule(DateText(DayBefore(first))).weekOfYear, start.weekOfYear);
    EXPECT_EQ(calendar::ComputeSchedule(DateText(last)).weekOfYear, start.weekOfYear);
    EXPECT_EQ(DayBefore(DayBefore(DayBefore(DayBefore(DayBefore(DayBefore(last)))))), first);
  }
  EXPECT_GE(rows, 4);
}

}  // namespace

// SPDX-License-Identifier: MIT
// Label sheets: the sheets' measurements against their paper, the labels'
// places and sheets for a run, the lines of a label, and the setting of the
// lines in a label with a measure of fixed widths.
#include "app/LabelSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Employers.h"

namespace app {
namespace {

constexpr double Inch = 72.0;
constexpr double Mm = 72.0 / 25.4;

const LabelSheet& Sheet(std::string_view name) {
  for (const LabelSheet& sheet : LabelSheets()) {
    if (sheet.name == name) return sheet;
  }
  ADD_FAILURE() << "no sheet " << name;
  return LabelSheets()[0];
}

TEST(LabelSheets, MeasurementsOfEachSheet) {
  struct Case {
    const char* name;
    double pageWidth, pageHeight;
    int perSheet;
    LabelBox first, last;
  } cases[] = {
      {"Avery 5160", 8.5 * Inch, 11 * Inch, 30, {13.5, 36, 189, 72}, {409.5, 684, 189, 72}},
      {"Avery 5161", 8.5 * Inch, 11 * Inch, 20, {11.25, 36, 288, 72}, {312.75, 684, 288, 72}},
      {"Avery L7160",
       210 * Mm,
       297 * Mm,
       21,
       {7.25 * Mm, 15.15 * Mm, 63.5 * Mm, 38.1 * Mm},
       {139.25 * Mm, 243.75 * Mm, 63.5 * Mm, 38.1 * Mm}},
      {"Avery L7163",
       210 * Mm,
       297 * Mm,
       14,
       {4.65 * Mm, 15.15 * Mm, 99.1 * Mm, 38.1 * Mm},
       {106.25 * Mm, 243.75 * Mm, 99.1 * Mm, 38.1 * Mm}},
      {"Continuous", 252, 67.5, 1, {0, 0, 252, 67.5}, {0, 0, 252, 67.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LabelSheet& sheet = Sheet(c.name);
    EXPECT_NEAR(sheet.pageWidth, c.pageWidth, 1e-9);
    EXPECT_NEAR(sheet.pageHeight, c.pageHeight, 1e-9);
    ASSERT_EQ(LabelsPerSheet(sheet), c.perSheet);
    for (auto [position, expected] : {std::pair{1, c.first}, std::pair{c.perSheet, c.last}}) {
      const LabelBox box = LabelPosition(sheet, position);
      EXPECT_NEAR(box.x, expected.x, 1e-6) << position;
      EXPECT_NEAR(box.y, expected.y, 1e-6) << position;
      EXPECT_NEAR(box.width, expected.width, 1e-6) << position;
      EXPECT_NEAR(box.height, expected.height, 1e-6) << position;
    }
    // The sheet's labels stand as far from the right edge as from the left,
    // and the last row as far from the bottom as the first from the top.
    EXPECT_NEAR(c.pageWidth - (c.last.x + c.last.width), c.first.x, 0.01 * Mm);
    EXPECT_NEAR(c.pageHeight - (c.last.y + c.last.height), c.first.y, 0.01 * Mm);
  }
}

TEST(LabelSheets, PositionsRunAcrossThenDown) {
  const LabelSheet& sheet = Sheet("Avery 5160");
  EXPECT_NEAR(LabelPosition(sheet, 2).x, 13.5 + 198, 1e-9);
  EXPECT_NEAR(LabelPosition(sheet, 2).y, 36, 1e-9);
  EXPECT_NEAR(LabelPosition(sheet, 4).x, 13.5, 1e-9);
  EXPECT_NEAR(LabelPosition(sheet, 4).y, 36 + 72, 1e-9);
}

TEST(LabelSheets, TheDefaultFollowsThePaper) {
  EXPECT_EQ(LabelSheets()[static_cast<std::size_t>(DefaultSheet(platform::Paper::Letter))].name,
            "Avery 5160");
  EXPECT_EQ(LabelSheets()[static_cast<std::size_t>(DefaultSheet(platform::Paper::A4))].name,
            "Avery L7160");
}

TEST(LabelSheets, SheetsAndPositionsOfARun) {
  struct Case {
    const char* sheet;
    int first, count;
    int sheets;
    LabelSlot lastSlot;
  } cases[] = {
      {"Avery 5160", 1, 1, 1, {0, 1}},  {"Avery 5160", 1, 30, 1, {0, 30}},
      {"Avery 5160", 1, 31, 2, {1, 1}}, {"Avery 5160", 30, 1, 1, {0, 30}},
      {"Avery 5160", 30, 2, 2, {1, 1}}, {"Avery 5160", 7, 54, 2, {1, 30}},
      {"Avery 5160", 7, 55, 3, {2, 1}}, {"Avery L7163", 14, 15, 2, {1, 14}},
      {"Continuous", 1, 3, 3, {2, 1}},  {"Avery L7160", 1, 6400, 305, {304, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + " from " + std::to_string(c.first) + ", " +
                 std::to_string(c.count));
    const LabelSheet& sheet = Sheet(c.sheet);
    EXPECT_EQ(SheetCount(sheet, c.first, c.count), c.sheets);
    const LabelSlot first = SlotOf(sheet, c.first, 0);
    EXPECT_EQ(first.sheet, 0);
    EXPECT_EQ(first.position, c.first);
    const LabelSlot last = SlotOf(sheet, c.first, c.count - 1);
    EXPECT_EQ(last.sheet, c.lastSlot.sheet);
    EXPECT_EQ(last.position, c.lastSlot.position);
  }
  EXPECT_EQ(SheetCount(Sheet("Avery 5160"), 5, 0), 1);
}

records::EmployerRecord Record(std::string personnel, std::string company, std::string location,
                               std::string address, std::string city) {
  return testing_support::Employer('L', 0, personnel, company, location, address, city, "");
}

TEST(LabelTexts, TheFieldsThatAreNotBlankInUtf8) {
  using Lines = std::vector<std::pair<std::string, bool>>;
  struct Case {
    records::EmployerRecord record;
    Lines lines;
  } cases[] = {
      {Record("Personnel Dept", "Acme Corp", "", "12 Main St", "Springfield, IL 62701"),
       {{"Personnel Dept", false},
        {"Acme Corp", true},
        {"12 Main St", false},
        {"Springfield, IL 62701", false}}},
      {Record("", "", "", "", ""), {}},
      {Record("  Ann", "Caf\x82",
              "Suite \xF8"
              "9",
              "", "   "),
       {{"  Ann", false},
        {"Caf\xC3\xA9", true},
        {"Suite \xC2\xB0"
         "9",
         false}}},
  };
  for (const Case& c : cases) {
    Lines got;
    for (const LabelText& line : LabelTexts(c.record)) got.emplace_back(line.utf8, line.bold);
    EXPECT_EQ(got, c.lines);
  }
}

// Every character 0.5 wide at 1 point, bold ones 0.6; 0.8 above the
// baseline and 0.2 below.
class FixedMeasure : public platform::TextMeasure {
 public:
  double Width(std::string_view utf8, bool bold) const override {
    return static_cast<double>(utf8.size()) * (bold ? 0.6 : 0.5);
  }
  double Ascent() const override { return 0.8; }
  double Descent() const override { return 0.2; }
};

TEST(LayOutLabel, SizesThatFitTheLabel) {
  const FixedMeasure measure;
  const LabelBox box{100, 200, 189, 72};  // 171 x 63 inside the margins
  struct Case {
    const char* name;
    std::vector<LabelText> lines;
    double size;
    double squeeze;  // of the widest line
  } cases[] = {
      {"short lines: the largest size", {{"Ann", false}, {"Acme", true}}, 11.0, 1.0},
      // 42 characters at 0.5: 21 wide at 1 point, 171 / 21 = 8.14.
      {"a long line", {{std::string(42, 'x'), false}}, 8.1, 1.0},
      // 42 bold characters: 25.2 wide, 171 / 25.2 = 6.79.
      {"a long bold line", {{"a", false}, {std::string(42, 'x'), true}}, 6.7, 1.0},
      // Five lines: 63 / 5 = 12.6 down, so the size is the largest.
      {"five lines", std::vector<LabelText>(5, LabelText{"line", false}), 11.0, 1.0},
      // 60 bold characters: 36 wide, 216 at 6 points, squeezed to 171.
      {"too wide at the smallest size", {{std::string(60, 'x'), true}}, 6.0, 171.0 / 216.0},
      // Seven lines: 63 / 7 = 9 down.
      {"seven lines", std::vector<LabelText>(7, LabelText{"line", false}), 9.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PlacedLine> placed = LayOutLabel(c.lines, box, measure);
    ASSERT_EQ(placed.size(), c.lines.size());
    double widest = 0.0;
    double squeeze = 1.0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const PlacedLine& line = placed[i];
      EXPECT_EQ(line.utf8, c.lines[i].utf8);
      EXPECT_EQ(line.bold, c.lines[i].bold);
      EXPECT_NEAR(line.size, c.size, 1e-9);
      const double width = measure.Width(line.utf8, line.bold) * line.size * line.squeeze;
      if (width > widest) {
        widest = width;
        squeeze = line.squeeze;
      }
      // Centred across.
      EXPECT_NEAR(line.x - box.x, box.x + box.width - (line.x + width), 1e-9);
      if (i > 0) {
        EXPECT_NEAR(line.baseline - placed[i - 1].baseline, line.size, 1e-9);
      }
    }
    EXPECT_NEAR(squeeze, c.squeeze, 1e-9);
    // The block is centred down.
    const double top = placed.front().baseline - 0.8 * c.size;
    const double bottom = placed.back().baseline + 0.2 * c.size;
    EXPECT_NEAR(top - box.y, box.y + box.height - bottom, 1e-9);
  }
}

TEST(LayOutLabel, NothingCrossesTheLabelsEdgeEvenAtTheSmallestSize) {
  // Five lines of 42 wide bold letters on the narrowest and on the lowest label.
  const FixedMeasure measure;
  const std::vector<LabelText> lines(5, LabelText{std::string(42, 'W'), true});
  for (const LabelSheet& sheet : LabelSheets()) {
    SCOPED_TRACE(sheet.name);
    const LabelBox box = LabelPosition(sheet, LabelsPerSheet(sheet));
    const std::vector<PlacedLine> placed = LayOutLabel(lines, box, measure);
    ASSERT_EQ(placed.size(), 5u);
    for (const PlacedLine& line : placed) {
      EXPECT_GE(line.size, MinTextSize);
      const double width = measure.Width(line.utf8, true) * line.size * line.squeeze;
      EXPECT_LE(width, box.width - 2 * MarginAcross + 1e-9);
      EXPECT_GE(line.x, box.x + MarginAcross - 1e-9);
      EXPECT_GE(line.baseline - 0.8 * line.size, box.y + MarginDown - 1e-9);
      EXPECT_LE(line.baseline + 0.2 * line.size, box.y + box.height - MarginDown + 1e-9);
    }
  }
  EXPECT_TRUE(LayOutLabel({}, LabelPosition(LabelSheets()[0], 1), measure).empty());
}

}  // namespace
}  // namespace app

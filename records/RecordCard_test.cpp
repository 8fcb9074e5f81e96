// SPDX-License-Identifier: MIT
// Tests of the record card: one record against a cell-by-cell picture of the
// card, the number columns, the history rows, and a table of history slots.
#include "records/RecordCard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestConsole.h"

namespace records {
namespace {

// How a slot shows: first "/" month "/" last " - ".
std::string Shown(const std::string& first, const std::string& month, const std::string& last) {
  return first + "/" + month + "/" + last + " - ";
}
const std::string NoMonth = "???";
const std::string Zeros(2, '\0');

// A piece of an expected row: text from a column in a colour.
struct Piece {
  int column;
  std::string text;
  int fg;
  int bg;
};

struct RecordCardTest : ::testing::Test, testing_support::TestConsole {
  EmployerRecord record;

  void SetUp() override {
    record.code = 'D';
    record.week = 13;
    record.personnel = FitField("Jane Roe, Personnel", AddressWidth);
    record.company = FitField("Acme Tools", AddressWidth);
    record.location = "0123456789012345678901234567890123456789AB";  // all 42
    record.address = FitField("12 Main St", AddressWidth);
    record.cityStateZip = FitField("Springfield, IL 62701", AddressWidth);
    record.history = FitField(
        std::string("120391") + "01 3 5" + "      " + "ab1399" + "  12  " + "9 -1 9", HistoryWidth);
    record.note = std::string(69, 'n') + "Z";  // all 70
    // Something on the screen before, in other colours.
    screen.SetColour(15, 1);
    screen.SetBorder(3);
    screen.Clear();
    screen.Write("old screen");
  }

  // Every cell of `row` against blanks in 7 on 0 overlaid with `pieces`.
  void ExpectRow(int row, const std::vector<Piece>& pieces) {
    SCOPED_TRACE("row " + std::to_string(row));
    std::vector<Piece> cells(80, Piece{0, " ", 7, 0});
    for (const Piece& piece : pieces) {
      for (std::size_t i = 0; i < piece.text.size(); ++i) {
        cells[static_cast<std::size_t>(piece.column - 1) + i] =
            Piece{0, piece.text.substr(i, 1), piece.fg, piece.bg};
      }
    }
    for (int column = 1; column <= 80; ++column) {
      const Piece& want = cells[static_cast<std::size_t>(column - 1)];
      const platform::Cell& got = screen.At(row, column);
      EXPECT_EQ(got.character, static_cast<unsigned char>(want.text[0])) << "column " << column;
      EXPECT_EQ(got.foreground, want.fg) << "column " << column;
      EXPECT_EQ(got.background, want.bg) << "column " << column;
    }
  }
};

TEST_F(RecordCardTest, DrawsEveryFieldAtItsPlaceInItsColours) {
  RecordCard(console, 7, record);

  ExpectRow(5, {{5, "Record No.", 7, 0},
                {16, " 7 ", 9, 6},
                {25, "Extraction code   Week no.", 7, 0},
                {41, "D", 9, 6},
                {51, " 13 ", 9, 6}});
  ExpectRow(7, {{5, "Personnel", 7, 0}, {21, record.personnel, 9, 6}});
  ExpectRow(8, {{5, "Company", 7, 0}, {21, record.company, 9, 6}});
  ExpectRow(9, {{5, "Location", 7, 0}, {21, record.location, 9, 6}});  // ends in column 62
  ExpectRow(10, {{5, "Address", 7, 0}, {21, record.address, 9, 6}});
  ExpectRow(11, {{5, "City, State Zip", 7, 0}, {21, record.cityStateZip, 9, 6}});
  const std::string blank = Shown("  ", NoMonth, "  ");
  ExpectRow(13, {{10,
                  Shown("12", "Mar", "91") + Shown("01", "Mar", " 5") + blank +
                      Shown("ab", NoMonth, "99") + Shown("  ", "Dec", "  "),
                  9, 6}});
  ExpectRow(14, {{10, Shown("9 ", NoMonth, " 9") + blank + blank + blank + blank, 9, 6}});
  ExpectRow(16, {{5, record.note, 9, 6}});  // ends in column 74
  for (int row : {1, 2, 3, 4, 6, 12, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25}) ExpectRow(row, {});

  EXPECT_EQ(screen.Row(), 17);
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(screen.Foreground(), 9);
  EXPECT_EQ(screen.Background(), 6);
  EXPECT_EQ(screen.Frame().border, 0);
}

TEST_F(RecordCardTest, NumbersAndCodesAsStored) {
  const struct {
    int16_t number;
    char code;
    int16_t week;
    std::string numberText;  // from column 16
    std::string weekText;    // from column 51
  } cases[] = {
      {7, 'L', 13, " 7 ", " 13 "},
      {0, DeletedMark, -1, " 0 ", "-1 "},
      {-32768, 'q', 32767, "-32768 ", " 32767 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.numberText + "/" + c.weekText);
    record.code = c.code;
    record.week = c.week;
    RecordCard(console, c.number, record);
    ExpectRow(5, {{5, "Record No.", 7, 0},
                  {16, c.numberText, 9, 6},
                  {25, "Extraction code   Week no.", 7, 0},
                  {41, std::string(1, c.code), 9, 6},
                  {51, c.weekText, 9, 6}});
  }
}

TEST_F(RecordCardTest, HistoryOfBlanksAndOfZeroBytes) {
  const std::string blankSlot = Shown("  ", NoMonth, "  ");
  const std::string zeroSlot = Shown(Zeros, NoMonth, Zeros);
  const struct {
    std::string history;
    std::string slot;
  } cases[] = {{std::string(60, ' '), blankSlot}, {std::string(60, '\0'), zeroSlot}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    record.history = c.history;
    RecordCard(console, 1, record);
    std::string row;
    for (int k = 0; k < 5; ++k) row += c.slot;
    ExpectRow(13, {{10, row, 9, 6}});
    ExpectRow(14, {{10, row, 9, 6}});
  }
}

TEST(HistorySlotTextTest, Slots) {
  const struct {
    std::string slot;
    std::string shown;
  } cases[] = {
      {"120391", Shown("12", "Mar", "91")},
      {"xx03yy", Shown("xx", "Mar", "yy")},
      {"xx 3yy", Shown("xx", "Mar", "yy")},
      {"xx3 yy", Shown("xx", "Mar", "yy")},
      {"xx01yy", Shown("xx", "Jan", "yy")},
      {"xx12yy", Shown("xx", "Dec", "yy")},
      {"xx00yy", Shown("xx", NoMonth, "yy")},
      {"xx  yy", Shown("xx", NoMonth, "yy")},
      {"xxabyy", Shown("xx", NoMonth, "yy")},
      {"xx.5yy", Shown("xx", NoMonth, "yy")},  // 0.5 rounds to the even 0
      {"xx13yy", Shown("xx", NoMonth, "yy")},  // outside the table
      {"xx99yy", Shown("xx", NoMonth, "yy")},
      {"xx-1yy", Shown("xx", NoMonth, "yy")},
      {std::string(6, '\0'), Shown(Zeros, NoMonth, Zeros)},
  };
  for (const auto& c : cases) EXPECT_EQ(HistorySlotText(c.slot), c.shown) << c.slot;
}

}  // namespace
}  // namespace records

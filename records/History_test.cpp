// SPDX-License-Identifier: MIT
// The application history: the slot of a date, the shift of the older
// slots, the same day's second entry, and how the record card shows a slot
// written here.
#include "records/History.h"

#include <gtest/gtest.h>

#include <string>

#include "records/RecordCard.h"
#include "tests/support/TestConsole.h"

namespace records {
namespace {

TEST(HistorySlotOf, DayMonthAndTheYearsLastTwoDigits) {
  struct Case {
    platform::CalendarDate date;
    const char* slot;
  } cases[] = {
      {{12, 5, 2026}, "051226"},
      {{1, 1, 2000}, "010100"},
      {{7, 31, 1987}, "310787"},
      {{10, 9, 2105}, "091005"},
  };
  for (const Case& c : cases) EXPECT_EQ(HistorySlotOf(c.date), c.slot);
}

// A history whose ten slots are "a00001" .. "a00010".
std::string Numbered() {
  std::string history;
  for (int k = 1; k <= 10; ++k) history += (k < 10 ? "a0000" : "a000") + std::to_string(k);
  return history;
}

TEST(PutInHistory, TheNewDateComesFirstAndSlotTenFallsOff) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    bool changed;
  } cases[] = {
      {"blank", std::string(60, ' '), "051226" + std::string(54, ' '), true},
      {"full", Numbered(), "051226" + Numbered().substr(0, 54), true},
      {"the same day again", "051226" + Numbered().substr(6), "051226" + Numbered().substr(6),
       false},
      {"the day before", "041226" + std::string(54, ' '), "051226041226" + std::string(48, ' '),
       true},
      // A later date before it (a clock that was ahead): today is not
      // written twice.
      {"today further back only", "200527051226" + std::string(48, ' '),
       "200527051226" + std::string(48, ' '), false},
      {"today in the last slot", Numbered().substr(0, 54) + "051226",
       Numbered().substr(0, 54) + "051226", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmployerRecord record;
    record.personnel = FitField("kept", AddressWidth);
    record.history = c.before;
    EmployerRecord expected = record;
    expected.history = c.after;
    EXPECT_EQ(PutInHistory(record, "051226"), c.changed);
    EXPECT_EQ(record, expected);
  }
}

TEST(PutInHistory, TheCardShowsTheSlotsWritten) {
  testing_support::TestConsole test;
  EmployerRecord record;
  PutInHistory(record, HistorySlotOf({11, 28, 2026}));
  PutInHistory(record, HistorySlotOf({12, 5, 2026}));
  int16_t number = 4;
  RecordCard(test.console, number, record);
  EXPECT_EQ(test.screen.Text(13, 10, 45),
            "05/Dec/26 - 28/Nov/26 -   /??"
            "?/   - ");
}

// The history as the export writes it (ISO dates that spreadsheets keep as
// they are) and read back, and the forms a file may hold.
TEST(HistoryText, ExportedAsIsoDatesAndReadBack) {
  struct Case {
    const char* what;
    std::string history;
    std::string exported;
  } cases[] = {
      {"none", "", ""},
      {"two slots", "070127311226", "2027-01-07;2026-12-31"},
      {"a year after today's is of the century before", "150729", "1929-07-15"},
      {"a blank slot kept in its place", "070127      311226", "2027-01-07;;2026-12-31"},
      {"29 February of a year ending in 00", "290200", "2000-02-29"},
  };
  const platform::CalendarDate today{3, 1, 2027};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HistoryExportText(c.history, today), c.exported);
    std::string why;
    EXPECT_EQ(HistoryFromText(c.exported, why), FitField(c.history, HistoryWidth)) << why;
    EXPECT_EQ(HistoryFromText(c.history, why), FitField(c.history, HistoryWidth)) << why;
  }
  // A slot that is no date is written as it stands after a "?", and that
  // is refused when read back.
  const std::string broken = HistoryExportText("070127  03-8", today);
  EXPECT_EQ(broken, "2027-01-07;?  03-8");
  std::string why;
  EXPECT_FALSE(HistoryFromText(broken, why));
  EXPECT_EQ(why, "\"?  03-8\" is not a date as 2027-01-07");
}

TEST(HistoryText, OnlyWholeDatesAreRead) {
  struct Case {
    std::string text;
    std::string why;
  } cases[] = {
      {"70127", "\"70127\" is neither a date as 2027-01-07 nor a slot ddmmyy"},
      {"1.50727E+11", "\"1.5072\" is neither a date as 2027-01-07 nor a slot ddmmyy"},
      {"310227", "\"310227\" is neither a date as 2027-01-07 nor a slot ddmmyy"},
      {"290201", "\"290201\" is neither a date as 2027-01-07 nor a slot ddmmyy"},
      {"2027-02-30", "\"2027-02-30\" is not a date as 2027-01-07"},
      {"7/1/2027", "\"7/1/20\" is neither a date as 2027-01-07 nor a slot ddmmyy"},
      {"2027-01-07;;;;;;;;;;2026-01-01", "more than 10 dates"},
      {std::string(66, '1'), "longer than 10 slots ddmmyy"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(HistoryFromText(c.text, why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
  }
}

}  // namespace
}  // namespace records

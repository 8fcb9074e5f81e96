// SPDX-License-Identifier: MIT
#include "calendar/Calendar.h"

#include <gtest/gtest.h>

#include "text/NumberText.h"

namespace calendar {
namespace {

// Checks the date arithmetic layer by layer: day numbers, date texts, the day count within a
// century, and the week numbers cut from that count. Expected values are mostly fixed numbers; the
// long walk instead recomputes them from a running week count W. That walk relies on MakeDateText
// and Date2Julian to find its dates, so a fault in either shows up there too.
TEST(Date2Julian, KnownDayNumbersAndLeapDays) {
  EXPECT_EQ(Date2Julian("01-01-2000"), 2451545);
  EXPECT_EQ(Date2Julian("12-31-1899"), 2415020);
  EXPECT_EQ(Date2Julian("02-29-2000") - Date2Julian("02-28-2000"), 1);
  EXPECT_EQ(Date2Julian("03-01-2000") - Date2Julian("02-28-2000"), 2);
  // 1900 divides by 100 but not by 400, so 1 March follows 28 February directly; 2000 has its leap
  // day.
  EXPECT_EQ(Date2Julian("03-01-1900") - Date2Julian("02-28-1900"), 1);
}

TEST(Date2Julian, YearsBeforeTheGregorianCalendarEndTheProgram) {
  // January 1583 passes the test although the year is shifted to 1582.
  EXPECT_EQ(Date2Julian("01-15-1583"), Date2Julian("01-14-1583") + 1);
  EXPECT_THROW(Date2Julian("12-31-1582"), YearTooEarly);
  // The base date of 1583..1599 lies in 1499.
  EXPECT_THROW(DaysIntoCentury("06-01-1590"), YearTooEarly);
}

TEST(MakeDateText, LeadingZerosSignsDroppedAndCut) {
  EXPECT_EQ(MakeDateText(12, 31, 1899), "12-31-1899");
  EXPECT_EQ(MakeDateText(1, 5, 99), "01-05-0099");
  // The cut keeps the last digits: 123 becomes 23 and 12345 becomes 2345.
  EXPECT_EQ(MakeDateText(123, -5, 12345), "23-05-2345");
}

TEST(DaysIntoCentury, CountsFromTheLastDayOfThePreviousCentury) {
  // The base date counts in its own century, from 12-31-1799: 100 * 365 + 24 leap days = 36524,
  // not 0.
  EXPECT_EQ(DaysIntoCentury("12-31-1899"), 36524);
  EXPECT_EQ(DaysIntoCentury("01-01-1900"), 1);
  EXPECT_EQ(DaysIntoCentury("01-01-2000"), 1);
  EXPECT_EQ(DaysIntoCentury("12-31-2099"), 36525);
}

TEST(ScheduleNumbers, WorkedExamples) {
  struct Case {
    const char* date;
    int32_t days;
    const char* weeksText;
    int16_t weekOfYear, weekOfQuarter, cycleWeek;
  } cases[] = {
      {"06-15-1987", 31942, " 4563.143 ", 40, 2, 4},
      {"01-01-1980", 29220, " 4174.286 ", 15, 3, 5},
      {"03-15-2024", 8841, " 1263 ", 16, 4, 4},
      {"01-01-2000", 1, " .1428571 ", 1, 2, 1},
  };
  // For 06-15-1987, 31942 / 7 rounds to W = 4563; 4563 mod 52 + 1 = 40, 40 mod 13 + 1 = 2, 4563
  // mod 5 + 1 = 4.
  for (const Case& c : cases) {
    ScheduleNumbers s = ComputeSchedule(c.date);
    EXPECT_EQ(s.centuryDays, c.days) << c.date;
    EXPECT_EQ(text::SingleText(s.centuryWeeks), c.weeksText) << c.date;
    EXPECT_EQ(s.weekOfYear, c.weekOfYear) << c.date;
    EXPECT_EQ(s.weekOfQuarter, c.weekOfQuarter) << c.date;
    EXPECT_EQ(s.cycleWeek, c.cycleWeek) << c.date;
  }
}

TEST(ScheduleNumbers, WeekCountChangesOnTheFourthDayOfEachBlock) {
  // 01-03-2000 is day 3, 01-04-2000 day 4.
  EXPECT_EQ(ComputeSchedule("01-03-2000").weekOfYear, 1);
  // 4 / 7 = 0.57 rounds up to W = 1, while 3 / 7 = 0.43 rounds down to 0.
  EXPECT_EQ(ComputeSchedule("01-04-2000").weekOfYear, 2);
  EXPECT_EQ(ComputeSchedule("01-04-2000").cycleWeek, 2);
}

TEST(ScheduleNumbers, QuarterWeeksFollowTheWeekOfTheYearAcrossItsEnd) {
  // Walk week by week and check the derived numbers everywhere.
  int32_t start = Date2Julian("01-04-2000");
  for (int week = 0; week < 120; ++week) {
    // Back from a day number to a date text through a search of days.
    int32_t target = start + 7 * week;
    // Dividing by 366 can fall a year short, so the search also tries the next year: week 52 gives
    // 2000, but its date is 01-02-2001.
    int year = 2000 + (week * 7) / 366;
    std::string text;
    for (int y = year; y <= year + 1 && text.empty(); ++y) {
      for (int m = 1; m <= 12 && text.empty(); ++m) {
        for (int d = 1; d <= 31; ++d) {
          std::string t = MakeDateText(static_cast<int16_t>(m), static_cast<int16_t>(d),
                                       static_cast<int16_t>(y));
          if (Date2Julian(t) == target) {
            text = t;
            break;
          }
        }
      }
    }
    ASSERT_FALSE(text.empty());
    ScheduleNumbers s = ComputeSchedule(text);
    int w = week + 1;  // 01-04-2000 has W = 1
    EXPECT_EQ(s.weekOfYear, w % 52 + 1) << text;
    EXPECT_EQ(s.weekOfQuarter, (w % 52 + 1) % 13 + 1) << text;
    // Taken from W, not from the week of the year, because 52 is no multiple of 5: W = 52 gives
    // week 1 but cycle week 3.
    EXPECT_EQ(s.cycleWeek, w % 5 + 1) << text;
  }
  // weekOfYear 12 gives quarter week 13, 13 gives 1, 52 gives 1 and 1 gives 2.
  EXPECT_EQ(ComputeSchedule("01-01-2000").weekOfQuarter, 2);
}

TEST(QuarterOfYear, EachQuarterBeginsWithItsFirstWeekOfTheQuarter) {
  struct Case {
    int16_t weekOfYear;
    int16_t quarter;
  } cases[] = {{52, 1}, {1, 1}, {12, 1}, {13, 2}, {25, 2}, {26, 3}, {38, 3}, {39, 4}, {51, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weekOfYear);
    // 52 div 13 is 4, which mod 4 brings back to quarter 1 instead of 5.
    EXPECT_EQ(QuarterOfYear(c.weekOfYear), c.quarter);
  }
}

}  // namespace
}  // namespace calendar

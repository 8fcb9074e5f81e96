// SPDX-License-Identifier: MIT
// Day numbers of dates and back, against the schedule's own Date2Julian.
#include "calendar/DayNumbers.h"

#include <gtest/gtest.h>

#include "calendar/Calendar.h"

namespace calendar {
namespace {

TEST(DayNumbers, AgreeWithDate2JulianAndGoBack) {
  struct Case {
    platform::CalendarDate date;
    Weekday weekday;
  } cases[] = {
      {{1, 1, 2000}, Weekday::Saturday},   {{12, 31, 1899}, Weekday::Sunday},
      {{2, 29, 2000}, Weekday::Tuesday},   {{3, 1, 1900}, Weekday::Thursday},
      {{12, 31, 2026}, Weekday::Thursday}, {{1, 3, 2027}, Weekday::Sunday},
      {{2, 28, 2100}, Weekday::Sunday},    {{10, 15, 1582}, Weekday::Friday},
  };
  for (const Case& c : cases) {
    const int32_t day = DayNumber(c.date);
    if (c.date.year >= 1600) {
      EXPECT_EQ(day, Date2Julian(MakeDateText(static_cast<int16_t>(c.date.month),
                                              static_cast<int16_t>(c.date.day),
                                              static_cast<int16_t>(c.date.year))))
          << c.date.year << "-" << c.date.month << "-" << c.date.day;
    }
    EXPECT_EQ(WeekdayOf(day), c.weekday) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    const platform::CalendarDate back = DateOfDay(day);
    EXPECT_EQ(back.year, c.date.year);
    EXPECT_EQ(back.month, c.date.month);
    EXPECT_EQ(back.day, c.date.day);
  }
  // Every day of four centuries goes there and back, one day apart.
  int32_t previous = DayNumber({1, 1, 1900}) - 1;
  for (int year = 1900; year < 2300; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; IsCalendarDate(year, month, day); ++day) {
        const int32_t n = DayNumber({month, day, year});
        ASSERT_EQ(n, previous + 1) << year << "-" << month << "-" << day;
        const platform::CalendarDate back = DateOfDay(n);
        ASSERT_TRUE(back.year == year && back.month == month && back.day == day) << n;
        previous = n;
      }
    }
  }
}

TEST(DayNumbers, CalendarDates) {
  EXPECT_TRUE(IsCalendarDate(2024, 2, 29));
  EXPECT_FALSE(IsCalendarDate(2026, 2, 29));
  EXPECT_FALSE(IsCalendarDate(1900, 2, 29));
  EXPECT_TRUE(IsCalendarDate(2000, 2, 29));
  EXPECT_FALSE(IsCalendarDate(2026, 4, 31));
  EXPECT_FALSE(IsCalendarDate(2026, 13, 1));
  EXPECT_FALSE(IsCalendarDate(2026, 0, 1));
  EXPECT_FALSE(IsCalendarDate(2026, 1, 0));
  EXPECT_FALSE(IsCalendarDate(0, 1, 1));
  EXPECT_FALSE(DayNumberOf(2026, 11, 31).has_value());
  EXPECT_EQ(DayNumberOf(2026, 12, 31), DayNumber({12, 31, 2026}));
}

}  // namespace
}  // namespace calendar

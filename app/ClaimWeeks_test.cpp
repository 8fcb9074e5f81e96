// SPDX-License-Identifier: MIT
// Claim weeks: where a week begins, Sunday or Monday, across months and
// years, and the last complete week before a day.
#include "app/ClaimWeeks.h"

#include <gtest/gtest.h>

#include "calendar/DayNumbers.h"

namespace app {
namespace {

int32_t Day(int year, int month, int day) { return calendar::DayNumber({month, day, year}); }

TEST(ClaimWeeks, BoundariesByWeekStart) {
  struct Case {
    int32_t day;
    WeekStart start;
    int32_t first;
    int32_t last;
  } cases[] = {
      // Thursday 31 December 2026: the week crosses the year's end.
      {Day(2026, 12, 31), WeekStart::Sunday, Day(2026, 12, 27), Day(2027, 1, 2)},
      {Day(2026, 12, 31), WeekStart::Monday, Day(2026, 12, 28), Day(2027, 1, 3)},
      // A Sunday begins its week, or ends the week begun on Monday.
      {Day(2027, 1, 3), WeekStart::Sunday, Day(2027, 1, 3), Day(2027, 1, 9)},
      {Day(2027, 1, 3), WeekStart::Monday, Day(2026, 12, 28), Day(2027, 1, 3)},
      // A Saturday ends the Sunday week; a Monday begins its own.
      {Day(2026, 10, 3), WeekStart::Sunday, Day(2026, 9, 27), Day(2026, 10, 3)},
      {Day(2026, 11, 30), WeekStart::Monday, Day(2026, 11, 30), Day(2026, 12, 6)},
      // A week across the end of February of a leap year.
      {Day(2028, 3, 1), WeekStart::Sunday, Day(2028, 2, 27), Day(2028, 3, 4)},
      // Far before the day count's own start.
      {Day(1600, 1, 1), WeekStart::Sunday, Day(1599, 12, 26), Day(1600, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(ClaimWeekOf(c.day, c.start), (DayRange{c.first, c.last}));
    EXPECT_EQ(ClaimWeekStart(c.day, c.start), c.first);
    EXPECT_EQ(ClaimWeekNumber(c.last + 1, c.start), ClaimWeekNumber(c.day, c.start) + 1);
    EXPECT_EQ(ClaimWeekNumber(c.first - 1, c.start), ClaimWeekNumber(c.day, c.start) - 1);
  }
}

TEST(ClaimWeeks, LastCompleteWeek) {
  // On Thursday 31 December 2026 the last whole Sunday week is 20-26
  // December; on its Saturday the week is not complete yet.
  EXPECT_EQ(LastCompleteClaimWeek(Day(2026, 12, 31), WeekStart::Sunday),
            (DayRange{Day(2026, 12, 20), Day(2026, 12, 26)}));
  EXPECT_EQ(LastCompleteClaimWeek(Day(2026, 12, 26), WeekStart::Sunday),
            (DayRange{Day(2026, 12, 13), Day(2026, 12, 19)}));
  EXPECT_EQ(LastCompleteClaimWeek(Day(2027, 1, 3), WeekStart::Sunday),
            (DayRange{Day(2026, 12, 27), Day(2027, 1, 2)}));
  EXPECT_EQ(LastCompleteClaimWeek(Day(2027, 1, 4), WeekStart::Monday),
            (DayRange{Day(2026, 12, 28), Day(2027, 1, 3)}));
}

}  // namespace
}  // namespace app

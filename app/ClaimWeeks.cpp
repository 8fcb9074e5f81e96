// SPDX-License-Identifier: MIT
// Claim weeks (see ClaimWeeks.h).
#include "app/ClaimWeeks.h"

#include "calendar/DayNumbers.h"

namespace app {

namespace {

// Day number 0 was a Monday: a week starting on Sunday begins one day
// before the count's seven-day blocks.
int32_t Offset(WeekStart start) { return start == WeekStart::Monday ? 0 : -1; }

int32_t FloorDivide(int32_t value, int32_t by) {
  const int32_t quotient = value / by;
  return (value % by != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

int32_t ClaimWeekNumber(int32_t day, WeekStart start) {
  return FloorDivide(day - Offset(start), 7);
}

int32_t ClaimWeekStart(int32_t day, WeekStart start) {
  return ClaimWeekNumber(day, start) * 7 + Offset(start);
}

DayRange ClaimWeekOf(int32_t day, WeekStart start) {
  const int32_t first = ClaimWeekStart(day, start);
  return {first, first + 6};
}

DayRange LastCompleteClaimWeek(int32_t today, WeekStart start) {
  return ClaimWeekOf(ClaimWeekStart(today, start) - 1, start);
}

}  // namespace app

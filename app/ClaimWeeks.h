// SPDX-License-Identifier: MIT
// Claim weeks: the weeks a benefit office counts work-search contacts in,
// Sunday to Saturday, or Monday to Sunday where the settings say
// "week_starts = monday". Dates are day numbers (calendar/DayNumbers.h).
#pragma once

#include <cstdint>

namespace app {

enum class WeekStart { Sunday, Monday };

// A stretch of days, both ends included.
struct DayRange {
  int32_t first = 0;
  int32_t last = 0;
  friend bool operator==(const DayRange&, const DayRange&) = default;
};

// The first day of the claim week that holds `day`.
int32_t ClaimWeekStart(int32_t day, WeekStart start);

// The claim week that holds `day`.
DayRange ClaimWeekOf(int32_t day, WeekStart start);

// The last claim week that ended before `today`.
DayRange LastCompleteClaimWeek(int32_t today, WeekStart start);

// The number of the claim week that holds `day`, counted from a fixed week:
// consecutive weeks have consecutive numbers.
int32_t ClaimWeekNumber(int32_t day, WeekStart start);

}  // namespace app

// SPDX-License-Identifier: MIT
// The weeks ahead: for each of the next weeks of the schedule, the
// employers its weekly run would send as the files stand today (the local
// employers of its cycle week, the distant ones of its week of the quarter,
// and in the first week of a quarter the contractors or the agencies), each
// once, as the run itself picks them: an employer stopped, or paused on
// the day of that week's run, is not sent (records/ContactDetails.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calendar/Calendar.h"
#include "records/EmployerFile.h"

namespace app {

struct PlannedWeek {
  // The day the run of that week is supposed made: today, a whole number
  // of weeks on.
  int32_t runDay = 0;
  calendar::ScheduleNumbers schedule;
  // The employers it would send, as their names' comparison forms
  // (app/RepeatRule.h), in the run's order.
  std::vector<std::string> employerKeys;
};

// The `count` weeks that follow the week of `today` (a day number), read
// from the index files and records of `store` (whose "employer.dat" is
// open, and the heads of whose contact details are loaded). An index file that is missing sends
// nobody; every failure goes to the file table's handler and the file or record it met is passed
// over.
std::vector<PlannedWeek> PlanWeeksAhead(records::EmployerStore& store, int32_t today, int count);

}  // namespace app

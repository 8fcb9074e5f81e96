// SPDX-License-Identifier: MIT
// The list of follow-ups that are due (dated today or earlier), reached with
// F5 at the Edit and Delete questions while any is due; row 25 of those
// questions says how many are due, beside the find screen's key.
//
//   row 1       "Follow-ups due" (15 on 0)
//   row 3       the column headings
//   rows 4..24  one follow-up a row: record number, date, company, note;
//               the selected row in the menu bar's colours (0 on 7)
//   row 25      the keys
//
// Up and Down choose; Enter answers the question with the chosen record's
// number (the record is then edited or shown for deletion); C clears the
// chosen follow-up; M moves it to a date typed on row 25 (YYYY-MM-DD; a
// moved follow-up later than today leaves the list); Esc goes back to the
// question. A change is written at once (records/ContactDetails.h).
#pragma once

#include <cstdint>
#include <string>

#include "console/Console.h"
#include "records/EmployerFile.h"

namespace app {

// The key of the list.
inline constexpr console::KeyCode FollowUpKey = console::KeyF1 + 0x400;  // F5

// How many follow-ups are due today; the employers they belong to are
// those in their records now (set-up's repair saw to it).
int DueFollowUpCount(const records::EmployerStore& store, records::ContactDate today);

// Row 25's text of the record questions: the find key's hint, and the
// follow-ups due when there are any.
std::string RecordQuestionHint(std::string_view findHint, int due);

// Shows the list and returns the record number chosen with Enter, or 0
// after Esc (and when the list is empty).
int16_t FollowUpList(console::Console& console, records::EmployerStore& store);

}  // namespace app

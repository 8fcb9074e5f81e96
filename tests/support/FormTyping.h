// SPDX-License-Identifier: MIT
// The keys a person types for one new employer, from the answer to "any
// more to add (Y,N)" to the answer at the form's final question, and the
// record the program is expected to store for them.
#pragma once

#include <string>

#include "calendar/Calendar.h"
#include "records/EmployerRecord.h"
#include "tests/support/ProgramSession.h"

namespace testing_support {

struct NewEntry {
  // Typed into the one-character code field ("" keeps the "L" offered).
  std::string code;
  // Typed into the week field after clearing it ("" keeps the default);
  // not typed for codes C and A, which have no week step.
  std::string week;
  // The six text fields as typed (code page 437 text).
  std::string personnel, company, location, address, cityStateZip, note;
};

// Types "y" and Enter, then the code, the week and the six fields, each
// ended with Enter, and "y" (accept) or "n" (reject) at the final question.
void TypeNewEmployer(ProgramSession& session, const NewEntry& entry, bool accept = true);

// The record stored for `entry` on a day with `schedule`.
records::EmployerRecord StoredRecord(const NewEntry& entry,
                                     const calendar::ScheduleNumbers& schedule);

}  // namespace testing_support

// SPDX-License-Identifier: MIT
// The keys of one new employer in the entry form (see FormTyping.h).
#include "tests/support/FormTyping.h"

#include <cstdlib>

#include "records/ExtractionCodes.h"
#include "text/AsciiCase.h"

namespace testing_support {

namespace {

char CodeOf(const NewEntry& entry) {
  if (entry.code.empty()) return records::LocalCode;
  return text::AsciiUpper(entry.code.back());
}

using records::HasWeek;

}  // namespace

void TypeNewEmployer(ProgramSession& session, const NewEntry& entry, bool accept) {
  session.Line("y");
  // The code field holds one character: a typed one replaces it.
  session.Line(entry.code);
  if (HasWeek(CodeOf(entry))) {
    if (!entry.week.empty()) {
      session.Keys({"C-y"});
      session.Type(entry.week);
    }
    session.Keys({"Enter"});
  }
  for (const std::string* field : {&entry.personnel, &entry.company, &entry.location,
                                   &entry.address, &entry.cityStateZip, &entry.note}) {
    session.Line(Typed(*field));
  }
  session.Type(accept ? "y" : "n");
}

records::EmployerRecord StoredRecord(const NewEntry& entry,
                                     const calendar::ScheduleNumbers& schedule) {
  const char code = CodeOf(entry);
  int16_t week = schedule.cycleWeek;
  if (code == 'L')
    week = entry.week.empty() ? schedule.cycleWeek
                              : static_cast<int16_t>(std::atoi(entry.week.c_str()));
  if (code == 'D')
    week = entry.week.empty() ? schedule.weekOfQuarter
                              : static_cast<int16_t>(std::atoi(entry.week.c_str()));
  return Employer(code, week, entry.personnel, entry.company, entry.location, entry.address,
                  entry.cityStateZip, entry.note);
}

}  // namespace testing_support

// SPDX-License-Identifier: MIT
// What the weekly run records of the applications it sent (see
// Applications.h).
#include "app/Applications.h"

#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "records/History.h"

namespace app {

void RecordApplications(Program& program, const std::vector<Application>& sent) {
  if (sent.empty()) return;
  const platform::CalendarDate today = program.console.clock.Today();
  const std::string slot = records::HistorySlotOf(today);
  for (const Application& application : sent) {
    records::EmployerRecord record = application.record;
    if (records::PutInHistory(record, slot)) records::WriteEmployer(program.store, application.number, record);
  }
  AppendWorkLog(program.files, program.files.FreeNumber(),
                program.store.dataPrefix + std::string(records::WorkLogName), IsoDate(today), sent);
}

}  // namespace app

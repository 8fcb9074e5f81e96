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
  // The records whose history changes, written in the order sent.
  std::vector<records::NumberedBytes> changed;
  changed.reserve(sent.size());
  records::EmployerRecord record;
  for (const Application& application : sent) {
    record = application.record;
    if (records::PutInHistory(record, slot)) changed.push_back({application.number, records::EncodeEmployer(record)});
  }
  records::WriteEmployers(program.store, changed);
  AppendWorkLog(program.files, program.files.FreeNumber(),
                program.store.dataPrefix + std::string(records::WorkLogName), IsoDate(today), sent);
  // The histories reach the disk with the log, not only at Quit.
  records::FlushEmployerFile(program.store);
}

}  // namespace app

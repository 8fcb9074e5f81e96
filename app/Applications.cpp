// SPDX-License-Identifier: MIT
// What the weekly run records of the applications it sent (see
// Applications.h).
#include "app/Applications.h"

#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "records/History.h"
#include "text/Transcode.h"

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
  const std::string log = program.store.dataPrefix + std::string(records::WorkLogName);
  const bool logged = AppendWorkLog(program.files, program.files.FreeNumber(), log, IsoDate(today), sent);
  // The histories reach the disk with the log, not only at Quit.
  records::FlushEmployerFile(program.store);
  if (!logged) {
    console::Screen& screen = program.console.screen;
    screen.LineEnd();
    screen.WriteLine(text::SystemTextToCp437(log) + " ends in a line of more than 64 KiB:");
    screen.WriteLine("the applications of this run were not added to it. Mend its end.");
    console::AskAnyLine(program.console, "press RETURN/ENTER to continue");
  }
}

}  // namespace app

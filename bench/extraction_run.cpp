// SPDX-License-Identifier: MIT
// Benchmark of the weekly extraction run on a large database.
//
// Builds a temporary data directory of 32,000 employer records with all
// index files, about 6,200 of the records listed in this week's local and
// distant files (1 in 100 of them deleted), then measures:
//   1. ExtractionRun in this process through a Program whose terminal only
//      counts the frames it is shown (the real clock paces the frames),
//      with what the run records of what it sent: a history write for each
//      employer and the rows of the work-search log; and that recording
//      alone, for the same employers on another day;
//   2. the real program (the ferlint binary beside this one, or the path
//      given as the first argument) on a pseudo-terminal of 25 x 80, driven
//      through start-up, Add, Edit, Delete, the run and Quit, counting the
//      bytes it sends to the terminal;
//   3. a plain loop that writes the same merge file and label stream with
//      the same record, merge and label operations and no screen at all,
//      then records the same (history writes, log rows).
// Prints a table: wall time, frames shown and terminal bytes per extracted
// employer; the runs start from the same "employer.dat" and no log, so
// each writes every history. Usage: extraction_run [path-to-ferlint]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Applications.h"
#include "app/ExtractionRun.h"
#include "app/Program.h"
#include "app/WorkLog.h"
#include "bench/BenchDatabase.h"
#include "bench/Stopwatch.h"
#include "calendar/Calendar.h"
#include "console/Console.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Terminal.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "records/History.h"
#include "records/IndexFiles.h"
#include "tests/support/Pty.h"
#include "text/NumberText.h"

namespace {

using bench::Clock;
using bench::MillisecondsSince;

constexpr int RecordTotal = 32000;

using bench::CountingTerminal;
using bench::Database;
using bench::ReadFile;
using bench::WriteFile;

Database BuildDatabase() { return bench::BuildDatabase(RecordTotal); }

struct Measurement {
  double milliseconds = 0;
  long presents = -1;
  long terminalBytes = -1;
  bool ran = false;
  std::string note;
};

// 1. The run in this process with a counting terminal.
Measurement InProcessRun(const Database& db) {
  CountingTerminal terminal;
  platform::SystemClock clock;
  console::Console console(terminal, clock);
  platform::FileTable files;
  app::Program program(console, files, {});
  bench::OpenDatabase(program, db);
  terminal.TypeLine((db.dir / "merge-run.txt").string());
  terminal.TypeLine((db.dir / "labels-run.prn").string());
  terminal.TypeLine("N");
  const long keyShows = static_cast<long>(terminal.keys.size());

  Measurement m;
  Clock::time_point start = Clock::now();
  app::ExtractionRun(program);
  m.milliseconds = MillisecondsSince(start);
  m.presents = terminal.presents - keyShows;
  m.ran = true;
  records::CloseEmployerFile(program.store);
  return m;
}

// "employer.dat" as built and no work-search log, so that the next run
// records every employer it sends.
void ResetRecords(const Database& db) {
  WriteFile(db.dir / "employer.dat", db.employers);
  std::error_code ignored;
  std::filesystem::remove(db.dir / "worklog.csv", ignored);
}

// The rows of the work-search log (its header not counted).
long LogRows(const Database& db) {
  const std::string log = ReadFile(db.dir / "worklog.csv");
  long rows = 0;
  for (char c : log) rows += c == '\n';
  return rows > 0 ? rows - 1 : 0;
}

// A clock of one fixed day, for recording on another day than today.
class DayClock : public platform::SystemClock {
 public:
  platform::CalendarDate Today() override { return {1, 2, 2030}; }
};

// 1b. What the run records, alone: every employer due this week recorded
// as sent on another day (a history write each and one append to the log).
Measurement RecordingOnly(const Database& db) {
  CountingTerminal terminal;
  DayClock clock;
  console::Console console(terminal, clock);
  platform::FileTable files;
  app::Program program(console, files, {});
  program.store.dataPrefix = db.dir.string() + "/";
  program.schedule = db.schedule;
  records::LoadDeletedList(program.store);
  records::OpenEmployerFile(program.store);
  std::vector<app::Application> sent;
  for (const records::IndexWeek& file : records::IndexFilesOfTheWeek(db.schedule)) {
    const std::string name = records::IndexFileName(program.store.dataPrefix, file.kind, file.week);
    if (!std::filesystem::exists(name)) continue;
    files.Open(records::IndexFileNumber, name, platform::OpenMode::Input);
    std::vector<int16_t> entries;
    records::ReadIndexEntries(files, records::IndexFileNumber, entries);
    files.Close(records::IndexFileNumber);
    for (int16_t n : entries) {
      app::Application application;
      application.number = n;
      if (records::ReadEmployer(program.store, n, application.record) &&
          records::BelongsIn(file.kind, file.week, application.record)) {
        sent.push_back(application);
      }
    }
  }
  Measurement m;
  Clock::time_point start = Clock::now();
  app::RecordApplications(program, sent);
  m.milliseconds = MillisecondsSince(start);
  m.ran = true;
  records::CloseEmployerFile(program.store);
  return m;
}

// 3. The same two files written with no screen.
Measurement PlainLoop(const Database& db) {
  platform::FileTable files([](platform::ErrorCode code) {
    std::fprintf(stderr, "plain loop: error %d\n", code);
    return platform::ErrorAction::EndProgram;
  });
  records::EmployerStore store(files, db.dir.string() + "/");
  Measurement m;
  Clock::time_point start = Clock::now();
  records::OpenEmployerFile(store);
  const int merge = 3, labels = 4;
  files.Open(merge, (db.dir / "merge-plain.txt").string(), platform::OpenMode::Output);
  files.Open(labels, (db.dir / "labels-plain.prn").string(), platform::OpenMode::Device);
  const std::pair<records::IndexKind, int> weeks[] = {
      {records::IndexKind::LocalIndex, db.schedule.cycleWeek},
      {records::IndexKind::DistantIndex, db.schedule.weekOfQuarter}};
  records::EmployerRecord record;
  std::vector<app::Application> sent;
  for (const auto& [kind, week] : weeks) {
    files.Open(records::IndexFileNumber, records::IndexFileName(store.dataPrefix, kind, week),
               platform::OpenMode::Input);
    std::vector<int16_t> entries;
    records::ReadIndexEntries(files, records::IndexFileNumber, entries);
    files.Close(records::IndexFileNumber);
    for (int16_t n : entries) {
      if (!records::ReadEmployer(store, n, record) || record.code == records::DeletedMark) continue;
      files.Write(merge, app::MergeLine(record));
      for (const std::string& line : app::LabelLines(record, false)) files.Write(labels, line);
      sent.push_back({n, record, {}});
    }
  }
  files.Close(merge);
  files.Close(labels);
  platform::SystemClock clock;
  const platform::CalendarDate today = clock.Today();
  const std::string slot = records::HistorySlotOf(today);
  // The log first, then the histories as one write through the journal,
  // as the run records them.
  app::AppendWorkLog(files, merge, store.dataPrefix + "worklog.csv", platform::IsoDate(today),
                     sent);
  std::vector<records::NumberedBytes> changed;
  for (app::Application& application : sent) {
    if (records::PutInHistory(application.record, slot)) {
      changed.push_back({application.number, records::EncodeEmployer(application.record)});
    }
  }
  records::WriteEmployers(store, changed, {records::HistoryOffset, records::HistoryWidth});
  records::CloseEmployerFile(store);
  m.milliseconds = MillisecondsSince(start);
  m.ran = true;
  return m;
}

// 2. The real program on a pseudo-terminal.
using testing_support::PtyProgram;

Measurement PtyRun(const Database& db, const std::string& program) {
  Measurement m;
  if (access(program.c_str(), X_OK) != 0) {
    m.note = "not measured: no program at " + program;
    return m;
  }
  PtyProgram session(program, {program, db.dir.string() + "/"}, {"TERM=xterm-256color"});
  if (!session.Started()) {
    m.note = "not measured: no pseudo-terminal";
    return m;
  }
  // Only the bytes are measured: the run's screens are not kept.
  session.CountOnly();
  // The first screen, the second screen, then Add, Edit and Delete left at
  // once, the run's three answers; the menu's Quit after the run.
  const std::string merge = (db.dir / "merge-pty.txt").string();
  const std::string labels = (db.dir / "labels-pty.prn").string();
  if (!session.WaitQuiet(500, 10000)) return m;
  session.Send("\r");
  if (!session.WaitQuiet(500, 10000)) return m;
  session.Send("\r");
  if (!session.WaitQuiet(500, 10000)) return m;
  const long before = session.OutputBytes();
  Clock::time_point start = Clock::now();
  session.Send("N\r0\r0\r" + merge + "\r" + labels + "\rN\r");
  // The run shows cards at its frame rate; it has ended when the menu
  // stands and nothing more comes.
  session.WaitQuiet(700, 600000);
  m.milliseconds = MillisecondsSince(start) - 700;
  m.terminalBytes = session.OutputBytes() - before;
  session.Send("5\r");
  session.EndWithin(20000);
  m.ran = true;
  if (!session.ExitedWith(0)) m.note = "program ended: " + session.HowEnded();
  if (ReadFile(merge) != ReadFile(db.dir / "merge-plain.txt")) m.note += " merge file differs";
  return m;
}

void PrintRow(const char* name, const Measurement& m, int due) {
  if (!m.ran) {
    std::printf("%-34s %s\n", name, m.note.c_str());
    return;
  }
  std::printf("%-34s %10.1f", name, m.milliseconds);
  if (m.presents >= 0) {
    std::printf(" %9ld %11.4f", m.presents, static_cast<double>(m.presents) / due);
  } else {
    std::printf(" %9s %11s", "-", "-");
  }
  if (m.terminalBytes >= 0) {
    std::printf(" %12ld %10.1f", m.terminalBytes, static_cast<double>(m.terminalBytes) / due);
  } else {
    std::printf(" %12s %10s", "-", "-");
  }
  if (!m.note.empty()) std::printf("  (%s)", m.note.c_str());
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string program;
  if (argc > 1) {
    program = argv[1];
  } else {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    program = (self.parent_path() / "ferlint").string();
  }

  Clock::time_point buildStart = Clock::now();
  Database db = BuildDatabase();
  const double buildMs = MillisecondsSince(buildStart);
  const int due = db.dueThisWeek > 0 ? db.dueThisWeek : 1;

  Measurement run = InProcessRun(db);
  const long runLogRows = LogRows(db);
  ResetRecords(db);
  Measurement recording = RecordingOnly(db);
  ResetRecords(db);
  Measurement plain = PlainLoop(db);
  const long plainLogRows = LogRows(db);
  ResetRecords(db);
  const bool same = ReadFile(db.dir / "merge-run.txt") == ReadFile(db.dir / "merge-plain.txt") &&
                    ReadFile(db.dir / "labels-run.prn") == ReadFile(db.dir / "labels-plain.prn");
  Measurement pty = PtyRun(db, program);
  const long ptyLogRows = LogRows(db);

  std::printf("records %d, listed this week %d (cycle week %d, week of quarter %d), due %d\n",
              RecordTotal, db.listedThisWeek, db.schedule.cycleWeek, db.schedule.weekOfQuarter,
              db.dueThisWeek);
  std::printf("data directory built in %.1f ms; run and plain loop wrote the same bytes: %s\n\n",
              buildMs, same ? "yes" : "NO");
  std::printf("%-34s %10s %9s %11s %12s %10s\n", "", "wall ms", "frames", "frames/emp",
              "term bytes", "bytes/emp");
  PrintRow("extraction run, counting terminal", run, due);
  PrintRow("  of it: histories and log alone", recording, due);
  PrintRow("ferlint on a pseudo-terminal", pty, due);
  PrintRow("plain loop, no screen", plain, due);
  std::printf(
      "\nrows logged (each with its history written): run %ld, pseudo-terminal %ld, plain loop "
      "%ld\n",
      runLogRows, ptyLogRows, plainLogRows);
  if (plain.milliseconds > 0) {
    std::printf("extraction run / plain loop: %.2f\n", run.milliseconds / plain.milliseconds);
  }

  std::error_code ignored;
  std::filesystem::remove_all(db.dir, ignored);
  return same ? 0 : 1;
}

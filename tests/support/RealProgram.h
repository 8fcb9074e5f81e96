// SPDX-License-Identifier: MIT
// Running the real program in whole-session tests: where it is, a date fixed
// from outside the program (libfaketime preloaded, so the program's own
// clock reads that day), the shell command a terminal runs to start it and
// to record afterwards how it left the terminal, and the program's data
// files written and read back byte for byte.
//
// What a run can be checked against is built here from the rules of the
// files, independently of the program's own formatting code: a merge line
// is the five address fields and the note without trailing blanks joined by
// "\" and ended by CR LF; a label is one line per address field that is not
// blank, centred on column 21 (t = round-half-even(21 - L/2) - 1 leading
// blanks), the company line printed twice over itself, then a form feed
// (Epson) or empty lines up to seven.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "calendar/Calendar.h"
#include "records/EmployerRecord.h"
#include "tests/support/Employers.h"

namespace testing_support {

// A day of the Gregorian calendar.
struct Date {
  int year = 1987;
  int month = 6;
  int day = 15;
};

// `date` moved by `days` (negative: earlier).
Date AddDays(Date date, int days);
// "mm-dd-yyyy", the program's date text.
std::string DateText(Date date);
// "yyyy-mm-dd".
std::string IsoText(Date date);
// The schedule numbers the program computes on `date`.
calendar::ScheduleNumbers ScheduleOn(Date date);

// The program built beside the tests.
std::string ProgramPath();
// The preloadable libfaketime, or "" when it is not installed.
std::string FakeTimeLibrary();
// Whether the real program can be run on a fixed date here.
bool FixedDateAvailable();

// The environment (NAME=value) that makes the program see noon of `date`
// and use a UTF-8 locale; a program built with AddressSanitizer is told
// that the preloaded library comes first.
std::vector<std::string> FixedDateEnvironment(Date date);

// How one run of the program is started from a shell.
struct Launch {
  Date date;
  // The program's arguments (its argv[1..]).
  std::vector<std::string> arguments;
  // Written with the program's process id just before it starts ("": none).
  std::string pidFile;
  // Written with `stty -a` of the terminal once the program has ended, so
  // that a test sees how the program left it ("": none).
  std::string sttyFile;
  // Further NAME=value settings.
  std::vector<std::string> environment;
  // The command started ("": ProgramPath()), e.g. a launcher.
  std::string program;
};

// The sh command that runs `launch`; its exit status is the program's.
std::string ShellCommand(const Launch& launch);

// The process id written to `pidFile`, once it is there.
std::optional<pid_t> ReadPid(const std::string& pidFile);
// True when the process has ended (gone, or a zombie nobody collects).
bool ProcessEnded(pid_t pid);
// Waits up to `milliseconds` for the process to end.
bool WaitProcessEnd(pid_t pid, int milliseconds);

// Whether `stty -a` output shows the terminal in its normal line mode: echo
// and canonical input on.
bool TerminalInLineMode(const std::string& sttyOutput);

// The whole records of an "employer.dat" (a partial last record is left out;
// see EmployerFileLength for the length).
std::vector<records::EmployerRecord> ReadEmployers(const std::filesystem::path& file);
void WriteEmployers(const std::filesystem::path& file,
                    const std::vector<records::EmployerRecord>& records);
// The entries of an index file (an odd last byte is left out).
std::vector<int16_t> ReadIndex(const std::filesystem::path& file);
void WriteIndex(const std::filesystem::path& file, const std::vector<int16_t>& entries);
// The bytes of an index file holding `entries`.
std::vector<uint8_t> IndexBytes(const std::vector<int16_t>& entries);
// The text of a "deleted.rec" holding `entries`: count line, then entries.
std::string DeletedRecText(const std::vector<int16_t>& entries);

// The merge line of a record.
std::string ExpectedMergeLine(const records::EmployerRecord& record);
// The bytes of one label.
std::string ExpectedLabel(const records::EmployerRecord& record, bool epson);
// The eleven bytes that prepare an Epson printer.
std::string ExpectedEpsonSetup();

// `record` as a run on `date` leaves it: "ddmmyy" of the date in front of
// its history, the last slot dropped.
records::EmployerRecord AppliedOn(records::EmployerRecord record, Date date);
// The first bytes of a new "worklog.csv": byte-order mark and header row.
std::string ExpectedLogHeader();
// The log row of record n sent on `date` (texts of plain ASCII; a text
// with a comma is quoted).
std::string ExpectedLogRow(Date date, int n, const records::EmployerRecord& record);

// Every file of a directory (not its subdirectories) by name, with its bytes.
std::map<std::string, std::vector<uint8_t>> DirectorySnapshot(
    const std::filesystem::path& directory);

// How two snapshots differ, file by file ("" when they are the same): each
// file added, removed or changed, with its lengths and where it first
// differs.
std::string SnapshotDifferences(const std::map<std::string, std::vector<uint8_t>>& before,
                                const std::map<std::string, std::vector<uint8_t>>& after);

// The name of a local (5 cycle weeks) or distant (13 weeks) index file.
std::string LocalIndexName(int week);
std::string DistantIndexName(int week);

// The live records of the data directory (code L, D, C or A with a week its
// code allows) that the index file of their own code and week does not
// name, as "record 7 (local. 3)" texts; empty when every one is scheduled.
std::vector<std::string> UnscheduledRecords(const std::filesystem::path& directory);

}  // namespace testing_support

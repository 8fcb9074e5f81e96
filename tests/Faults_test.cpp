// SPDX-License-Identifier: MIT
// Faults and bad input met by the real program in a real terminal (tmux,
// 80 x 25, xterm-256color, 15 June 1987: cycle week 4, week of the quarter
// 2). Each case checks what the program showed, that the data files are
// whole afterwards (unchanged, or changed only as the work done asks), and
// that the terminal was given back in its line mode, seen by `stty -a` run
// in the same terminal after the program ended.
//
// Faults made for real where this machine can make them, also when the
// tests run as root: a full disk and a read-only data directory on a small
// tmpfs (skipped when mounting is not allowed here), a data directory that
// is a file, damaged "deleted.rec", index files and "employer.dat", a second
// copy of the program on the same directory, a label device (a FIFO) that
// stops taking bytes or goes away, a printer that runs out of paper (a
// stand-in for the printer driver preloaded into the program, as this
// machine has no printer: tests/printer); and input as it really arrives: very long
// lines, pasted bursts of keys, characters outside code page 437, a terminal
// shrunk below 80 x 25 in the middle of the form.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "records/DataDirectory.h"
#include "records/Journal.h"
#include "tests/support/DeviceNode.h"
#include "tests/support/FormTyping.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using records::EmployerRecord;
using Snapshot = std::map<std::string, std::vector<uint8_t>>;

const Date Day{1987, 6, 15};
constexpr int CycleWeek = 4;
constexpr int QuarterWeek = 2;

constexpr const char* FileNotFound =
    "file not found UNRECOVERABLE FILE ERROR will attempt to continue";
constexpr const char* BadFileNumber = "bad file name or number. UNRECOVERABLE PROGRAMMERS ERROR";
constexpr const char* PastEnd =
    "input past end of file. UNRECOVERABLE PROGRAMMERS ERROR will attempt to continue";
constexpr const char* DiskFull = "disk full. UNRECOVERABLE ERROR";
constexpr const char* PermissionDenied =
    "Permission denied. UNRECOVERABLE FILE ERROR Will attept to continue";
constexpr const char* PathNotFound =
    "Path not found UNRECOVERABLE FILE ERROR will attempt to continue";
constexpr const char* BadRecordNumber = "bad record number. UNRECOVERABLE PROGRAMMERS ERROR";
constexpr const char* DeviceTimeout = "Device timeout. press RETURN/ENTER when ready?";
constexpr const char* OutOfPaper = "Out of Paper. press RETURN/ENTER when ready?";

EmployerRecord Ann() {
  return Employer('L', CycleWeek, "Ann Archer", "Acme Tools", "", "12 Elm St",
                  "Springfield, IL 62701", "from the paper");
}
EmployerRecord Bob() {
  return Deleted(Employer('D', QuarterWeek, "Bob Baker", "Baker Bros", "", "4 Ash Ave",
                          "Salem, OR 97301", ""));
}
EmployerRecord Carla() {
  return Employer('D', QuarterWeek, "Carla Diaz", "Delta Systems", "Floor 3", "77 Harbor Way",
                  "Portland, OR 97201", "");
}

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  }

  // 1 Ann, 2 Bob (deleted), 3 Carla, each live one named by the index file
  // of its code and week; `employers` in their places where a test gives
  // them histories of their own.
  void StandardFiles(const fs::path& dir,
                     const std::vector<EmployerRecord>& employers = {Ann(), Bob(), Carla()}) {
    WriteEmployers(dir / "employer.dat", employers);
    WriteText(dir / "deleted.rec", DeletedRecText({2}));
    WriteIndex(dir / LocalIndexName(CycleWeek), {1});
    WriteIndex(dir / DistantIndexName(QuarterWeek), {3});
  }

  std::unique_ptr<ProgramSession> Start(const std::string& prefix, int columns = 80,
                                        int rows = 25) {
    Launch launch;
    launch.date = Day;
    launch.arguments = {ProgramPath(), prefix};
    launch.environment = environment;
    return std::make_unique<ProgramSession>(launch, "xterm-256color", work.path(), columns, rows);
  }
  std::unique_ptr<ProgramSession> Start() { return Start(data.Prefix()); }
  // Settings added to the program's environment by a test.
  std::vector<std::string> environment;

  // Enter at both opening screens.
  static void PastOpeningScreens(ProgramSession& s) {
    ASSERT_TRUE(testing_support::PastOpeningScreens(s));
  }
  // A new record offered and then rejected at the final question.
  static void RejectNewRecord(ProgramSession& s) {
    s.Keys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter"});
    ASSERT_TRUE(s.WaitFor("Is the that entered here complete"));
    s.Type("n");
    ASSERT_TRUE(s.WaitFor("any more to add (Y,N)?"));
  }
  // From the Add question: nothing more added, edited or deleted, the
  // extraction run into files of the work directory, then Quit.
  void FinishFromAddQuestion(ProgramSession& s) {
    ASSERT_TRUE(ToExtractionRun(s)) << s.ScreenText();
    FinishFromExtraction(s);
  }
  void FinishFromExtraction(ProgramSession& s) {
    ASSERT_TRUE(s.WaitFor("you want written ?"));
    s.Line((work.path() / "merge.txt").string());
    ASSERT_TRUE(s.WaitFor("extracted labels to?"));
    s.Line((work.path() / "labels.prn").string());
    ASSERT_TRUE(s.WaitFor("Epson Compatible (Y,N)?"));
    s.Line("n");
    ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants"));
    s.Type("5");
    s.Keys({"Enter"});
  }
  // From the start to the run's last question, the merge file and the
  // label device answered.
  static void ToTheEpsonQuestion(ProgramSession& s, const fs::path& merge, const fs::path& labels) {
    ASSERT_TRUE(ToAddQuestion(s)) << s.ScreenText();
    ASSERT_TRUE(ToExtractionRun(s)) << s.ScreenText();
    s.Line(merge.string());
    ASSERT_TRUE(s.WaitFor("extracted labels to?"));
    s.Line(labels.string());
    ASSERT_TRUE(s.WaitFor("Epson Compatible (Y,N)?"));
  }
  // The program ended with `expected` (0 after Quit, 1 after an end by the
  // error handler) and gave the terminal back.
  static void ExpectEndedAndRestored(ProgramSession& s, int expected = 0) {
    std::optional<int> status = s.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end:\n" << s.ScreenText();
    EXPECT_EQ(*status, expected);
    EXPECT_TRUE(TerminalInLineMode(s.SttyAfterwards())) << s.SttyAfterwards();
  }
  // The week's run from start to Quit under strace, in the data directory
  // of the test: `flushes` gets every fsync and fdatasync it made (and the
  // other `calls`), in order, each with the name of the file it flushed and
  // the thread that made it first on its line.
  void RunTheWeekUnderStrace(std::string& flushes, const std::string& calls = "") {
    const fs::path trace = work.path() / "flushes.txt";
    Launch launch;
    launch.date = Day;
    launch.program = "/usr/bin/strace";
    launch.arguments = {
        "-f",          "--seccomp-bpf", "-qq",        "-y",
        "-o",          trace.string(),  "-e",         "trace=fsync,fdatasync" + calls,
        ProgramPath(), ProgramPath(),   data.Prefix()};
    auto s = std::make_unique<ProgramSession>(launch, "xterm-256color", work.path(), 80, 25);
    ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
    FinishFromAddQuestion(*s);
    ExpectEndedAndRestored(*s);
    flushes = ReadText(trace);
  }

  TempDir data;
  TempDir work;
};

// ---------------------------------------------------------------------------
// A full disk.

// A new record that does not fit on the disk any more: "disk full", the
// program ends, and "employer.dat" keeps only whole records (the record
// that did not fit is not left half written, to be counted as a record at
// the next start).
TEST_F(Faults, FullDiskWhileAddingARecord) {
  SmallDisk disk(data.path());
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  // Eleven records end 323 bytes before the end of the first 4096-byte
  // page, so the twelfth needs a page the disk does not have.
  std::vector<EmployerRecord> eleven(11, Ann());
  WriteEmployers(data.path() / "employer.dat", eleven);
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  WriteIndex(data.path() / LocalIndexName(CycleWeek), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  disk.Fill();
  const Snapshot before = DirectorySnapshot(data.path());
  auto s = Start();
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  TypeNewEmployer(*s, {"", "", "Zed Zimmer", "Zinc Works", "", "", "", ""});
  ASSERT_TRUE(s->WaitFor(DiskFull));
  ExpectEndedAndRestored(*s, 1);
  EXPECT_EQ(fs::file_size(data.path() / "employer.dat"), 11u * 343u)
      << "a record that did not fit was left half written";
  EXPECT_EQ(SnapshotDifferences(before, DirectorySnapshot(data.path())), "");
}

// Quit on a full disk: the new "deleted.rec" cannot be written, so the old
// one stays whole (and no half-written new one is left behind).
TEST_F(Faults, FullDiskAtQuit) {
  SmallDisk disk(data.path());
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  StandardFiles(data.path());
  disk.Fill();
  auto s = Start();
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  s->Line("n");
  ASSERT_TRUE(s->WaitFor("What record do you want to edit 0 for none?"));
  s->Line("0");
  ASSERT_TRUE(s->WaitFor("What record do you what to Delete 0 for none?"));
  s->Line("3");
  ASSERT_TRUE(s->WaitFor("if this is the record you wish to delete"));
  s->Type("y");
  ASSERT_TRUE(s->WaitFor("Press {Return/Enter} to delete another record"));
  s->Escape();
  ASSERT_TRUE(s->WaitFor("5. Quit this weeks job applicants"));
  s->Type("5");
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor(DiskFull));
  ExpectEndedAndRestored(*s, 1);
  EXPECT_EQ(ReadText(data.path() / "deleted.rec"), DeletedRecText({2}));
  for (const auto& entry : fs::directory_iterator(data.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".ferlint-")) << entry.path();
  }
  // The deletion itself was written in place, where no new space is needed.
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            (std::vector<EmployerRecord>{Ann(), Bob(), Deleted(Carla())}));
}

// The disk of the label file fills up in the middle of the run: "disk
// full" over the card of the record at hand, the program ends, no new merge
// file is left behind, the label file holds whole labels only, and the data
// files are unchanged.
TEST_F(Faults, FullDiskDuringTheRun) {
  const fs::path out = work.path() / "small";
  fs::create_directory(out);
  SmallDisk disk(out);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  // A thousand employers alike, each due once this week.
  WriteEmployers(data.path() / "employer.dat", std::vector<EmployerRecord>(1000, Ann()));
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  std::vector<int16_t> due;
  for (int n = 1; n <= 1000; ++n) due.push_back(static_cast<int16_t>(n));
  WriteIndex(data.path() / LocalIndexName(CycleWeek), due);
  const Snapshot before = DirectorySnapshot(data.path());
  auto s = Start();
  ToTheEpsonQuestion(*s, work.path() / "merge.txt", out / "labels.prn");
  s->Line("n");
  ASSERT_TRUE(s->WaitFor(DiskFull)) << s->ScreenText();
  EXPECT_TRUE(s->WaitFor("Record No.")) << "the message does not stand over a card";
  ExpectEndedAndRestored(*s, 1);
  EXPECT_FALSE(fs::exists(work.path() / "merge.txt.new"));
  const std::string labels = ReadText(out / "labels.prn");
  const std::string label = ExpectedLabel(Ann(), false);
  std::string whole;
  while (whole.size() + label.size() <= labels.size()) whole += label;
  EXPECT_GT(labels.size(), 0u);
  EXPECT_EQ(labels, whole) << "the label file does not hold whole labels only";
  EXPECT_EQ(SnapshotDifferences(before, DirectorySnapshot(data.path())), "");
}

// The disk of the data directory fills up while the log is written: the
// letters and labels are made, nothing is recorded (no history dated, no
// row), and the closing message says so and what to do; once there is
// space again a second run the same day records them, once.
TEST_F(Faults, AFullDiskWhileTheLogIsWrittenRecordsNothingUntilTheRerun) {
  SmallDisk disk(data.path());
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  StandardFiles(data.path());
  disk.Fill();
  auto s = Start();
  ToTheEpsonQuestion(*s, work.path() / "merge.txt", work.path() / "labels.prn");
  s->Line("n");
  ASSERT_TRUE(s->WaitFor("press RETURN/ENTER to continue?")) << s->ScreenText();
  // The message, on as many rows as it takes.
  std::string shown;
  for (char c : s->ScreenText()) {
    if (c != ' ' || (!shown.empty() && shown.back() != ' ')) shown += c;
  }
  EXPECT_NE(
      shown.find(
          "The letters and labels were made. The 2 applications were not recorded: disk full. Free "
          "some space and run the week again today; it records them without sending anything "
          "twice."),
      std::string::npos)
      << shown;
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            (std::vector<EmployerRecord>{Ann(), Bob(), Carla()}));
  EXPECT_TRUE(!fs::exists(data.path() / "worklog.csv") ||
              fs::file_size(data.path() / "worklog.csv") == 0);
  EXPECT_EQ(ReadText(work.path() / "merge.txt"),
            ExpectedMergeLine(Ann()) + ExpectedMergeLine(Carla()));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("5. Quit this weeks job applicants"));
  fs::remove(data.path() / "filler");
  s->Type("4");
  s->Keys({"Enter"});
  FinishFromExtraction(*s);
  ExpectEndedAndRestored(*s);
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            (std::vector<EmployerRecord>{AppliedOn(Ann(), Day), Bob(), AppliedOn(Carla(), Day)}));
  EXPECT_EQ(ReadText(data.path() / "worklog.csv"),
            ExpectedLogHeader() + ExpectedLogRow(Day, 1, Ann()) + ExpectedLogRow(Day, 3, Carla()));
}

// A run dated later (a clock once ahead) before the run of the real day:
// Ann's history holds today behind the later date, and Carla's row of today
// stands before the later run's rows. Neither is dated or logged again.
TEST_F(Faults, ARunAfterOneDatedLaterSendsNothingTwice) {
  const Date later{1988, 5, 20};
  const EmployerRecord ann = AppliedOn(AppliedOn(Ann(), Day), later);
  const EmployerRecord carla = AppliedOn(Carla(), Day);
  StandardFiles(data.path(), {ann, Bob(), carla});
  WriteText(data.path() / "worklog.csv", ExpectedLogHeader() + ExpectedLogRow(Day, 1, Ann()) +
                                             ExpectedLogRow(Day, 3, Carla()) +
                                             ExpectedLogRow(later, 1, Ann()));
  const Snapshot before = DirectorySnapshot(data.path());
  auto s = Start();
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  FinishFromAddQuestion(*s);
  ExpectEndedAndRestored(*s);
  EXPECT_EQ(ReadText(work.path() / "merge.txt"),
            ExpectedMergeLine(Ann()) + ExpectedMergeLine(Carla()));
  EXPECT_EQ(SnapshotDifferences(before, DirectorySnapshot(data.path())), "");
}

// A log saved back by a spreadsheet with semicolons and dates as 6/15/1987:
// the rows of today are read in that form, and the new rows follow it.
TEST_F(Faults, ALogSavedBackByASpreadsheetKeepsItsForm) {
  StandardFiles(data.path());
  const std::string saved =
      "date;record;company;personnel;location;address;city;code;week;method;note\r\n"
      "6/15/1987;1;Acme Tools;Ann Archer;;12 Elm St;Springfield, IL 62701;L;4;mailed "
      "application;from the paper\r\n";
  WriteText(data.path() / "worklog.csv", saved);
  auto s = Start();
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  FinishFromAddQuestion(*s);
  ExpectEndedAndRestored(*s);
  std::string carlaRow;
  bool quoted = false;
  for (char c : ExpectedLogRow(Day, 3, Carla())) {
    if (c == '"') quoted = !quoted;
    carlaRow += c == ',' && !quoted ? ';' : c;
  }
  EXPECT_EQ(ReadText(data.path() / "worklog.csv"), saved + carlaRow);
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            (std::vector<EmployerRecord>{AppliedOn(Ann(), Day), Bob(), AppliedOn(Carla(), Day)}));
}

// What a stop in the run's recording can leave, and an older log: Ann
// logged today but not dated yet (the histories come after the log), Carla
// dated today with no row. The start finishes both and says so, before
// anything else is done.
TEST_F(Faults, TheStartBringsTodaysHistoriesAndLogToAgreement) {
  StandardFiles(data.path(), {Ann(), Bob(), AppliedOn(Carla(), Day)});
  WriteText(data.path() / "worklog.csv", ExpectedLogHeader() + ExpectedLogRow(Day, 1, Ann()));
  auto s = Start();
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  EXPECT_TRUE(s->WaitFor("1 sent today and logged had no date in their history yet; dated now"))
      << s->ScreenText();
  EXPECT_TRUE(s->WaitFor("1 dated today had no row in worklog.csv yet; logged now"))
      << s->ScreenText();
  // The run after it finds both sent and recorded already.
  FinishFromAddQuestion(*s);
  ExpectEndedAndRestored(*s);
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            (std::vector<EmployerRecord>{AppliedOn(Ann(), Day), Bob(), AppliedOn(Carla(), Day)}));
  EXPECT_EQ(ReadText(data.path() / "worklog.csv"),
            ExpectedLogHeader() + ExpectedLogRow(Day, 1, Ann()) + ExpectedLogRow(Day, 3, Carla()));
}

// A stop inside the last cell of the log's last row, in a log begun before
// the contact columns (its header ends at the note, so the note and every
// cell after it is a last cell): the start finishes the row, then dates it,
// before anything else is appended; the short cell is never kept.
TEST_F(Faults, TheStartFinishesALastRowCutInsideItsLastCell) {
  const std::string header =
      "date,record,company,personnel,location,address,city,code,week,method,note\r\n";
  const std::string carla = ExpectedLogRow(Day, 3, Carla());
  const std::string ann = ExpectedLogRow(Day, 1, Ann());
  const std::size_t note = ann.find("from the paper");
  for (const std::size_t kept : {note + 6, note + 14, note + 15, ann.size() - 2, ann.size() - 1}) {
    SCOPED_TRACE(ann.substr(0, kept));
    StandardFiles(data.path(), {Ann(), Bob(), AppliedOn(Carla(), Day)});
    WriteText(data.path() / "worklog.csv", header + carla + ann.substr(0, kept));
    auto s = Start();
    ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
    EXPECT_TRUE(s->WaitFor("worklog.csv ended in part of a row, which a stop left; finished"))
        << s->ScreenText();
    EXPECT_TRUE(s->WaitFor("1 sent today and logged had no date in their history yet; dated now"))
        << s->ScreenText();
    FinishFromAddQuestion(*s);
    ExpectEndedAndRestored(*s);
    EXPECT_EQ(ReadText(data.path() / "worklog.csv"), header + carla + ann);
    EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
              (std::vector<EmployerRecord>{AppliedOn(Ann(), Day), Bob(), AppliedOn(Carla(), Day)}));
  }
}

// A run that makes the log: the log is flushed to disk, then the data
// directory, so that the log's name survives a power cut (seen with
// strace: the flushes in the order they were made).
TEST_F(Faults, ANewLogIsFlushedThenItsFolder) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "no strace";
  StandardFiles(data.path());
  std::string flushes;
  ASSERT_NO_FATAL_FAILURE(RunTheWeekUnderStrace(flushes));
  ASSERT_TRUE(fs::exists(data.path() / "worklog.csv"));
  const std::size_t log = flushes.find((data.path() / "worklog.csv").string() + ">)");
  ASSERT_NE(log, std::string::npos) << flushes;
  const std::size_t folder = flushes.find("<" + data.path().string() + ">)", log);
  EXPECT_NE(folder, std::string::npos) << "the data directory is not flushed after the new log:\n"
                                       << flushes;
}

// The label file is flushed to disk on a thread of its own while the merge
// file is flushed, renamed into place and its folder flushed; the run waits
// for it: both outputs are whole on disk (the labels' flush ended, the
// merge file's folder flushed after its rename) before the first byte of
// the log is written (seen with strace, which shows a call that another
// thread's call interrupts as "unfinished" and then "resumed").
TEST_F(Faults, TheOutputsAreOnDiskBeforeTheLogIsWritten) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "no strace";
  // Labels enough (some 900 KB) that their flush lasts beyond the merge
  // file's.
  constexpr int Labels = 3000;
  WriteEmployers(data.path() / "employer.dat", std::vector<EmployerRecord>(Labels, Ann()));
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  std::vector<int16_t> due;
  for (int n = 1; n <= Labels; ++n) due.push_back(static_cast<int16_t>(n));
  WriteIndex(data.path() / LocalIndexName(CycleWeek), due);
  std::string trace;
  ASSERT_NO_FATAL_FAILURE(RunTheWeekUnderStrace(trace, ",rename,write,pwrite64"));
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < trace.size();) {
    const std::size_t end = std::min(trace.find('\n', at), trace.size());
    lines.push_back(trace.substr(at, end - at));
    at = end + 1;
  }
  // The line of the first call of `what` on `file` from `from` on, and the
  // line where that call ended.
  struct Call {
    std::size_t begun = std::string::npos, ended = std::string::npos;
  };
  auto find = [&](const std::string& what, const std::string& file, std::size_t from = 0) {
    Call call;
    for (std::size_t i = from; i < lines.size() && call.begun == std::string::npos; ++i) {
      if (lines[i].find(" " + what + "(") != std::string::npos &&
          lines[i].find(file) != std::string::npos)
        call.begun = i;
    }
    if (call.begun == std::string::npos) return call;
    if (lines[call.begun].find("<unfinished ...>") == std::string::npos) {
      call.ended = call.begun;
      return call;
    }
    const std::string thread = lines[call.begun].substr(0, lines[call.begun].find(' '));
    for (std::size_t i = call.begun + 1; i < lines.size(); ++i) {
      if (lines[i].starts_with(thread + " ") &&
          lines[i].find("<... " + what + " resumed>") != std::string::npos)
        return Call{call.begun, i};
    }
    return call;
  };
  const std::string merge = (work.path() / "merge.txt").string();
  const std::string labels = (work.path() / "labels.prn").string() + ">";
  const std::string folder = "<" + work.path().string() + ">";
  const Call log = find("pwrite64", (data.path() / "worklog.csv").string() + ">");
  ASSERT_NE(log.begun, std::string::npos) << "the log was not written:\n" << trace;
  const Call labelsFlush = find("fsync", labels);
  ASSERT_NE(labelsFlush.ended, std::string::npos) << "the labels were not flushed:\n" << trace;
  EXPECT_LT(labelsFlush.ended, log.begun) << "the log is written before the labels are on disk:\n"
                                          << trace;
  const Call rename = find("rename", "\"" + merge + "\"");
  ASSERT_NE(rename.ended, std::string::npos) << "the merge file was not renamed:\n" << trace;
  const Call mergeFolder = find("fsync", folder, rename.ended);
  ASSERT_NE(mergeFolder.ended, std::string::npos)
      << "the merge file's folder was not flushed after its rename:\n"
      << trace;
  EXPECT_LT(mergeFolder.ended, log.begun)
      << "the log is written before the merge file's folder is flushed:\n"
      << trace;
  // The merge file's own flush comes before its rename.
  const Call mergeFlush = find("fsync", "/.ferlint-");
  ASSERT_NE(mergeFlush.ended, std::string::npos) << trace;
  EXPECT_LT(mergeFlush.ended, rename.begun) << trace;
}

// A run on a directory whose journal was made by an earlier change: the log
// is flushed, then the journal's entry of the histories, then employer.dat;
// the journal is written over in place, so the data directory is not
// flushed for it (seen with strace).
TEST_F(Faults, TheHistoriesGoThroughTheJournalAfterTheLog) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "no strace";
  StandardFiles(data.path());
  std::vector<uint8_t> earlier = records::JournalEntryBytes(std::vector<records::JournalPiece>{
      {"employer.dat", 0, std::vector<uint8_t>(records::RecordLength, 'x')}});
  earlier[8] = 0;
  earlier.resize(records::JournalRoom, 0);
  WriteBytes(data.path() / std::string(records::JournalName), earlier);
  std::string flushes;
  ASSERT_NO_FATAL_FAILURE(RunTheWeekUnderStrace(flushes));
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            (std::vector<EmployerRecord>{AppliedOn(Ann(), Day), Bob(), AppliedOn(Carla(), Day)}));
  const std::size_t log = flushes.find((data.path() / "worklog.csv").string() + ">)");
  ASSERT_NE(log, std::string::npos) << flushes;
  const std::size_t journal = flushes.find((data.path() / "journal.dat").string() + ">)", log);
  ASSERT_NE(journal, std::string::npos) << "the journal is not flushed after the log:\n" << flushes;
  const std::size_t employers =
      flushes.find((data.path() / "employer.dat").string() + ">)", journal);
  EXPECT_NE(employers, std::string::npos) << "employer.dat is not flushed after the journal:\n"
                                          << flushes;
  // (Quit flushes it after deleted.rec, written afresh.)
  EXPECT_GT(flushes.find("<" + data.path().string() + ">)", journal), employers)
      << "the data directory is flushed after the journal:\n"
      << flushes;
  EXPECT_EQ(ReadBytes(data.path() / std::string(records::JournalName)).size(),
            records::JournalRoom);
}

// The terminal closed in the middle of a long run to files: the run still
// writes every merge line and every label, and the program ends as Quit
// would.
TEST_F(Faults, HangUpDuringTheRun) {
  constexpr int Labels = 3000;
  WriteEmployers(data.path() / "employer.dat", std::vector<EmployerRecord>(Labels, Ann()));
  WriteText(data.path() / "deleted.rec", " 0 \r\n 0 \r\n");
  std::vector<int16_t> due;
  for (int n = 1; n <= Labels; ++n) due.push_back(static_cast<int16_t>(n));
  WriteIndex(data.path() / LocalIndexName(CycleWeek), due);
  auto s = Start();
  ToTheEpsonQuestion(*s, work.path() / "merge.txt", work.path() / "labels.prn");
  const pid_t pid = s->Pid().value_or(0);
  ASSERT_GT(pid, 0);
  s->Line("n");
  s->CloseTerminal();
  ASSERT_TRUE(WaitProcessEnd(pid, 20000)) << "the program does not end after a hang-up in the run";
  std::string merge, labels;
  for (int i = 0; i < Labels; ++i) {
    merge += ExpectedMergeLine(Ann());
    labels += ExpectedLabel(Ann(), false);
  }
  EXPECT_EQ(ReadText(work.path() / "merge.txt"), merge);
  EXPECT_EQ(ReadText(work.path() / "labels.prn"), labels);
  EXPECT_EQ(ReadText(data.path() / "deleted.rec"), DeletedRecText({}));
}

// ---------------------------------------------------------------------------
// Data directories that cannot be worked in. Each run ends at set-up with
// the messages shown, exit status 0, and the files as they were.

struct UnusableDirectory {
  const char* name;
  // What is made of the data directory; the prefix to start with.
  enum Kind { ReadOnly, ReadOnlyCreate, AFile, Missing } kind;
  std::vector<const char*> messages;
  // The plain sentence below the first message, of the data prefix.
  std::string (*sentence)(const std::string& prefix);
  friend void PrintTo(const UnusableDirectory& c, std::ostream* out) { *out << c.name; }
};

std::string ReadOnlyDisk(const std::string& prefix) {
  return prefix + "employer.dat is on a disk that may only be read.";
}
std::string NoFolder(const std::string& prefix) {
  return "The folder " + prefix.substr(0, prefix.size() - 1) + " does not exist.";
}
std::string FileForFolder(const std::string& prefix) {
  return prefix.substr(0, prefix.size() - 1) + " is a file, not a folder.";
}

class UnusableDirectories : public Faults,
                            public ::testing::WithParamInterface<UnusableDirectory> {};

TEST_P(UnusableDirectories, EndAtSetUpWithTheFilesUntouched) {
  const UnusableDirectory& c = GetParam();
  std::unique_ptr<SmallDisk> disk;
  std::string prefix = data.Prefix();
  if (c.kind == UnusableDirectory::ReadOnly || c.kind == UnusableDirectory::ReadOnlyCreate) {
    disk = std::make_unique<SmallDisk>(data.path());
    if (!disk->Mounted()) GTEST_SKIP() << disk->Why();
    StandardFiles(data.path());
    ASSERT_TRUE(disk->MakeReadOnly()) << std::strerror(errno);
  } else if (c.kind == UnusableDirectory::AFile) {
    WriteText(data.path() / "jobs", "not a directory\n");
    prefix = (data.path() / "jobs").string() + "/";
  } else {
    prefix = (data.path() / "no-such-directory").string() + "/";
  }
  const Snapshot before = DirectorySnapshot(data.path());
  auto s = Start(prefix);
  ASSERT_TRUE(s->WaitFor("press return to continue?"));
  s->Line("");
  ASSERT_TRUE(s->WaitFor("press {Return} if you wish to continue or"));
  if (c.kind == UnusableDirectory::ReadOnlyCreate) {
    s->Escape();
    ASSERT_TRUE(s->WaitFor("C. Create new database"));
  }
  s->Keys({"Enter"});
  for (const char* message : c.messages)
    EXPECT_TRUE(s->WaitFor(message)) << message << "\n" << s->ScreenText();
  EXPECT_TRUE(s->WaitFor(c.sentence(prefix))) << s->ScreenText();
  ExpectEndedAndRestored(*s, 1);
  EXPECT_EQ(SnapshotDifferences(before, DirectorySnapshot(data.path())), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnusableDirectories,
    ::testing::Values(
        // "employer.dat" cannot be opened for writing.
        UnusableDirectory{
            "ReadOnly", UnusableDirectory::ReadOnly, {PermissionDenied}, ReadOnlyDisk},
        // Create cannot write "deleted.rec" (and a write to the file that
        // did not open then ends the program).
        UnusableDirectory{
            "ReadOnlyCreate", UnusableDirectory::ReadOnlyCreate, {PermissionDenied}, ReadOnlyDisk},
        UnusableDirectory{
            "IsAFile", UnusableDirectory::AFile, {PathNotFound, BadFileNumber}, FileForFolder},
        UnusableDirectory{
            "DoesNotExist", UnusableDirectory::Missing, {PathNotFound, BadFileNumber}, NoFolder}),
    [](const auto& info) { return std::string(info.param.name); });

// The loader's commit on a disk that fills up part way: "disk full", then
// how many employers were written and which; the records are whole, and
// once there is room again ferlint's set-up files every one of them under
// its week (the loader had no room left for their index entries).
TEST_F(Faults, FullDiskDuringTheLoadersCommit) {
  const fs::path loader = fs::path(ProgramPath()).parent_path() / "loaddata";
  if (!fs::exists(loader)) GTEST_SKIP() << "no loaddata";
  SmallDisk disk(data.path());
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  // Room to be given back once the loader has ended.
  WriteText(data.path() / "reserve", std::string(16384, 'r'));
  // Distant employers of week 5 of the quarter: due in none of the weeks
  // this test runs, so the run after the loader stays short.
  const fs::path csv = work.path() / "many.csv";
  std::string rows = "company,personnel,code,week\r\n";
  for (int k = 1; k <= 500; ++k)
    rows += "Co " + std::to_string(k) + ",P " + std::to_string(k) + ",D,5\r\n";
  WriteText(csv, rows);

  auto s = Start();
  ASSERT_TRUE(ToCreationMenu(*s)) << s->ScreenText();
  s->Type("l");
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("file name?")) << s->ScreenText();
  s->Line(csv.string());
  ASSERT_TRUE(s->WaitFor("500 employers to add, 0 rows refused")) << s->ScreenText();
  s->Line("y");
  ASSERT_TRUE(s->WaitFor(DiskFull)) << s->ScreenText();
  ASSERT_TRUE(s->WaitFor("of 500 employers were written: records 1 to ")) << s->ScreenText();
  EXPECT_TRUE(s->WaitFor("Loading the same file again adds only the ones that are missing."));
  ASSERT_TRUE(s->WaitFor("Press any key to return to the main program")) << s->ScreenText();
  const std::vector<EmployerRecord> written = ReadEmployers(data.path() / "employer.dat");
  EXPECT_EQ(fs::file_size(data.path() / "employer.dat") % 343, 0u)
      << "a record was left half written";
  ASSERT_GT(written.size(), 0u);
  ASSERT_LT(written.size(), 500u);
  const std::string shown = s->ScreenText();
  EXPECT_NE(
      shown.find(std::to_string(written.size()) + " of 500 employers were written: records 1 to " +
                 std::to_string(written.size())),
      std::string::npos)
      << shown;

  fs::remove(data.path() / "reserve");
  s->Keys({"Enter"});
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  EXPECT_EQ(UnscheduledRecords(data.path()), std::vector<std::string>{});
  EXPECT_EQ(ReadIndex(data.path() / DistantIndexName(5)).size(), written.size());
  FinishFromAddQuestion(*s);
  ExpectEndedAndRestored(*s);
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"), written);
}

// ---------------------------------------------------------------------------
// A damaged "deleted.rec". The records are 1 Ann, 2 Bob (deleted), 3 Carla.
// What the program says, which number it offers to the next new record, and
// the "deleted.rec" it writes at Quit.

// A "deleted.rec" of 2,000,000 entries, all of them record 2.
const char* LongDeletedList() {
  static const std::string text = [] {
    std::string list = " 2000000 \r\n";
    for (int k = 0; k < 2000000; ++k) list += " 2 \r\n";
    return list;
  }();
  return text.c_str();
}

struct DamagedDeletedList {
  const char* name;
  const char* contents;
  const char* message;  // nullptr: nothing to say
  int offered;
  std::vector<int16_t> saved;
  friend void PrintTo(const DamagedDeletedList& c, std::ostream* out) { *out << c.name; }
};

class DamagedDeletedLists : public Faults,
                            public ::testing::WithParamInterface<DamagedDeletedList> {};

TEST_P(DamagedDeletedLists, AreReadAsFarAsTheyGoAndWrittenWhole) {
  const DamagedDeletedList& c = GetParam();
  WriteEmployers(data.path() / "employer.dat", {Ann(), Bob(), Carla()});
  WriteText(data.path() / "deleted.rec", c.contents);
  auto s = Start();
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  if (c.message != nullptr) {
    EXPECT_TRUE(s->WaitFor(c.message)) << s->ScreenText();
  }
  s->Line("y");
  ASSERT_TRUE(s->WaitFor("Extraction code"));
  EXPECT_TRUE(s->WaitForAt(5, 5, "Record No.  " + std::to_string(c.offered) + " "))
      << "offered: " << s->Shown().Text(5, 5, 16);
  RejectNewRecord(*s);
  FinishFromAddQuestion(*s);
  ExpectEndedAndRestored(*s);
  EXPECT_EQ(ReadText(data.path() / "deleted.rec"), DeletedRecText(c.saved));
  // Ann and Carla, filed under their weeks at set-up, were sent by the run.
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            (std::vector<EmployerRecord>{AppliedOn(Ann(), Day), Bob(), AppliedOn(Carla(), Day)}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedDeletedLists,
    ::testing::Values(
        // Record 2 carries the deleted mark: set-up puts it back on the list.
        DamagedDeletedList{"Empty", "", PastEnd, 2, {2}},
        DamagedDeletedList{"CountLargerThanItsEntries", " 3 \r\n 2 \r\n", PastEnd, 2, {2}},
        DamagedDeletedList{"NotNumbers", " 2 \r\n abc \r\n 2 \r\n", nullptr, 2, {2}},
        DamagedDeletedList{
            "NegativeAndTooLarge", " 3 \r\n-3 \r\n 99999 \r\n 2 \r\n", nullptr, 2, {2}},
        DamagedDeletedList{"CountNotANumber", "many\r\n 2 \r\n", nullptr, 2, {2}},
        // Record 1 is not deleted: handing its number to a new record would
        // overwrite Ann. Record 2, deleted, goes on the list instead.
        DamagedDeletedList{"NamesARecordInUse", " 1 \r\n 1 \r\n", nullptr, 2, {2}},
        // A list far longer than any file can hold is cut at 32767 entries
        // with one message, and read in time linear in its length.
        DamagedDeletedList{"FarTooLong", LongDeletedList(), PastEnd, 2, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Faults, MissingDeletedListEndsAtSetUp) {
  WriteEmployers(data.path() / "employer.dat", {Ann(), Bob(), Carla()});
  const Snapshot before = DirectorySnapshot(data.path());
  auto s = Start();
  PastOpeningScreens(*s);
  EXPECT_TRUE(s->WaitFor(FileNotFound));
  EXPECT_TRUE(s->WaitFor("There is no file " + data.Prefix() + "deleted.rec.")) << s->ScreenText();
  EXPECT_TRUE(s->WaitFor(BadFileNumber));
  ExpectEndedAndRestored(*s, 1);
  EXPECT_EQ(SnapshotDifferences(before, DirectorySnapshot(data.path())), "");
}

// ---------------------------------------------------------------------------
// Damaged index files, met by the extraction run of cycle week 4. Records 1
// Ann and 3 Carla are due when listed; 2 is deleted.

struct DamagedIndex {
  const char* name;
  std::vector<uint8_t> bytes;  // of "local. 4"
  const char* message;         // nullptr: the run ends normally
  std::vector<int> extracted;  // record numbers
  std::vector<uint8_t> after;  // "local. 4" after set-up's repair; empty: as written
  friend void PrintTo(const DamagedIndex& c, std::ostream* out) { *out << c.name; }
};

class DamagedIndexes : public Faults, public ::testing::WithParamInterface<DamagedIndex> {};

TEST_P(DamagedIndexes, AreExtractedAsFarAsTheyGo) {
  const DamagedIndex& c = GetParam();
  StandardFiles(data.path());
  WriteBytes(data.path() / LocalIndexName(CycleWeek), c.bytes);
  const Snapshot before = DirectorySnapshot(data.path());
  auto s = Start();
  PastOpeningScreens(*s);
  ASSERT_TRUE(ToExtractionRun(*s)) << s->ScreenText();
  s->Line((work.path() / "merge.txt").string());
  ASSERT_TRUE(s->WaitFor("extracted labels to?"));
  s->Line((work.path() / "labels.prn").string());
  ASSERT_TRUE(s->WaitFor("Epson Compatible (Y,N)?"));
  s->Line("n");
  if (c.message != nullptr) {
    EXPECT_TRUE(s->WaitFor(c.message)) << s->ScreenText();
  } else {
    ASSERT_TRUE(s->WaitFor("5. Quit this weeks job applicants"));
    s->Type("5");
    s->Keys({"Enter"});
  }
  ExpectEndedAndRestored(*s, c.message != nullptr ? 1 : 0);
  const std::vector<EmployerRecord> records = {EmployerRecord(), Ann(), Bob(), Carla()};
  std::string merge;
  std::string labels;
  for (int n : c.extracted) {
    const EmployerRecord& record = records[static_cast<std::size_t>(n)];
    merge += ExpectedMergeLine(record);
    labels += ExpectedLabel(record, false);
  }
  // A run that ended part way leaves no merge file; the labels printed stay.
  EXPECT_EQ(std::filesystem::exists(work.path() / "merge.txt"), c.message == nullptr);
  if (c.message == nullptr) {
    EXPECT_EQ(ReadText(work.path() / "merge.txt"), merge);
  }
  EXPECT_EQ(ReadText(work.path() / "labels.prn"), labels);
  // A run that ended normally records what it sent; one cut short nothing.
  Snapshot after = before;
  if (!c.after.empty()) after[LocalIndexName(CycleWeek)] = c.after;
  if (c.message == nullptr && !c.extracted.empty()) {
    std::vector<EmployerRecord> applied = records;
    std::string log = ExpectedLogHeader();
    // The histories went through the journal, which keeps their entry, done
    // (the first entry: the journal made with its room).
    std::vector<records::JournalPiece> histories;
    for (int n : c.extracted) {
      applied[static_cast<std::size_t>(n)] = AppliedOn(records[static_cast<std::size_t>(n)], Day);
      log += ExpectedLogRow(Day, n, records[static_cast<std::size_t>(n)]);
      const std::string& history = applied[static_cast<std::size_t>(n)].history;
      histories.push_back({"employer.dat", (n - 1) * records::RecordLength + records::HistoryOffset,
                           std::vector<uint8_t>(history.begin(), history.end())});
    }
    std::vector<uint8_t>& journal = after[std::string(records::JournalName)];
    journal = records::JournalEntryBytes(histories);
    journal[8] = 0;
    journal.resize(records::JournalRoom, 0);
    const fs::path expected = work.path() / "expected.dat";
    WriteEmployers(expected, {applied[1], applied[2], applied[3]});
    after["employer.dat"] = ReadBytes(expected);
    after["worklog.csv"] = std::vector<uint8_t>(log.begin(), log.end());
  }
  EXPECT_EQ(SnapshotDifferences(after, DirectorySnapshot(data.path())), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedIndexes,
    ::testing::Values(
        // A stray last byte is no entry, and set-up cuts it. Carla (3)
        // listed here is not in her own file and is passed over; her own
        // distant file sends her.
        DamagedIndex{"OddLength", {1, 0, 3, 0, 7}, nullptr, {1, 3}, {1, 0, 3, 0}},
        DamagedIndex{"EntryZero", {1, 0, 0, 0, 3, 0}, BadRecordNumber, {1}, {}},
        DamagedIndex{"NegativeEntry", {1, 0, 0xFB, 0xFF, 3, 0}, BadRecordNumber, {1}, {}},
        // Beyond the end of "employer.dat": passed over like a deleted record.
        DamagedIndex{"BeyondTheEnd", {50, 0, 1, 0}, nullptr, {1, 3}, {}},
        // Ann, whom the file no longer names, is appended to it at set-up.
        DamagedIndex{"AnnLeftOut", {50, 0, 3, 0}, nullptr, {1, 3}, {50, 0, 3, 0, 1, 0}},
        // A deleted record listed is passed over.
        DamagedIndex{"DeletedRecordListed", {2, 0, 1, 0}, nullptr, {1, 3}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// An "employer.dat" whose last record is partial (a stop in the middle of
// adding it): set-up cuts it back to whole records and says so, whether
// half of a record or more is there (which would count as a record) or
// less; the next new record takes its place.

class PartialRecords : public Faults, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(PartialRecords, AreCutBackAndSaidSo) {
  const std::size_t extraBytes = GetParam();
  std::vector<uint8_t> bytes;
  for (const EmployerRecord& record : {Ann(), Carla()}) {
    records::RecordBytes encoded = records::EncodeEmployer(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  for (std::size_t i = 0; i < extraBytes; ++i) bytes.push_back(static_cast<uint8_t>('p'));
  WriteBytes(data.path() / "employer.dat", bytes);
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  WriteIndex(data.path() / LocalIndexName(CycleWeek), {1});
  WriteIndex(data.path() / DistantIndexName(QuarterWeek), {2});
  auto s = Start();
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  EXPECT_NE(s->ScreenText().find("employer.dat ended in part of a record (" +
                                 std::to_string(extraBytes) + " bytes); removed"),
            std::string::npos)
      << s->ScreenText();
  const NewEntry entry{"", "", "Zed Zimmer", "Zinc Works", "", "", "", ""};
  TypeNewEmployer(*s, entry);
  ASSERT_TRUE(s->WaitFor("Press {Return/Enter} to add another record"));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("any more to add (Y,N)?"));
  FinishFromAddQuestion(*s);
  ExpectEndedAndRestored(*s);
  // Ann and Carla, filed under their weeks, were sent by the run too, and
  // so was the new employer, record 3.
  std::vector<uint8_t> expected;
  for (const EmployerRecord& record : {AppliedOn(Ann(), Day), AppliedOn(Carla(), Day),
                                       AppliedOn(StoredRecord(entry, ScheduleOn(Day)), Day)}) {
    records::RecordBytes encoded = records::EncodeEmployer(record);
    expected.insert(expected.end(), encoded.begin(), encoded.end());
  }
  EXPECT_EQ(ReadBytes(data.path() / "employer.dat"), expected);
  EXPECT_EQ(ReadIndex(data.path() / LocalIndexName(CycleWeek)), (std::vector<int16_t>{1, 3}));
}

INSTANTIATE_TEST_SUITE_P(Faults, PartialRecords,
                         ::testing::Values(std::size_t{172}, std::size_t{171}, std::size_t{1}),
                         [](const auto& info) { return std::to_string(info.param) + "Bytes"; });

// An index file of odd length (an append cut short) holding Ann, with a
// second employer of that week in no index file: set-up cuts the stray byte
// (and says so once) before it files her, so every whole entry names a
// record that belongs there; a second start changes nothing more.
TEST_F(Faults, AnIndexFileOfOddLengthIsRepairedWithoutHarm) {
  const EmployerRecord ann2 = Employer('L', CycleWeek, "Ann Two", "Acme Two", "", "", "", "");
  for (const std::vector<uint8_t>& damaged :
       {std::vector<uint8_t>{1, 0, 7}, std::vector<uint8_t>{7}}) {
    SCOPED_TRACE(damaged.size());
    for (const auto& entry : fs::directory_iterator(data.path())) fs::remove_all(entry.path());
    WriteEmployers(data.path() / "employer.dat", {Ann(), ann2});
    WriteText(data.path() / "deleted.rec", DeletedRecText({}));
    WriteBytes(data.path() / LocalIndexName(CycleWeek), damaged);
    const std::vector<int16_t> filed = {1, 2};
    for (int start = 0; start < 2; ++start) {
      auto s = Start();
      ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
      const bool said = s->ScreenText().find("local. 4 had half an entry at its end; removed") !=
                        std::string::npos;
      EXPECT_EQ(said, start == 0) << s->ScreenText();
      FinishFromAddQuestion(*s);
      ExpectEndedAndRestored(*s);
      EXPECT_EQ(ReadBytes(data.path() / LocalIndexName(CycleWeek)).size() % 2, 0u);
    }
    // Both were sent by the run, record 2 under its own number.
    std::vector<int16_t> sorted = ReadIndex(data.path() / LocalIndexName(CycleWeek));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, filed);
    EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
              (std::vector<EmployerRecord>{AppliedOn(Ann(), Day), AppliedOn(ann2, Day)}));
  }
}

// An index file that set-up cannot write (read-only, the program run as a
// normal user) while a live employer of its week is in no index file: the
// start names the file and goes on, at every start, and the employer stays
// unfiled until the file can be written.
TEST_F(Faults, ARepairThatCannotWriteNamesTheFileAndGoesOn) {
  StandardFiles(data.path());
  const EmployerRecord ann2 = Employer('L', CycleWeek, "Ann Two", "Acme Two", "", "", "", "");
  WriteEmployers(data.path() / "employer.dat", {Ann(), Bob(), Carla(), ann2});
  const fs::path index = data.path() / LocalIndexName(CycleWeek);
  fs::permissions(index, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (::geteuid() == 0) {
    // Root may write any file: the file is made immutable instead where
    // that can be done, else the case cannot be made here.
    if (std::system(("chattr +i '" + index.string() + "' 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "running as root on a file system without chattr";
    }
  }
  struct Unlock {
    fs::path path;
    ~Unlock() {
      if (::geteuid() == 0 &&
          std::system(("chattr -i '" + path.string() + "' 2>/dev/null").c_str()) != 0) {
        ADD_FAILURE() << "chattr -i " << path;
      }
      fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    }
  } unlock{index};
  for (int start = 0; start < 2; ++start) {
    auto s = Start();
    ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
    EXPECT_NE(s->ScreenText().find(
                  "local. 4 cannot be written: 1 employer is not filed under it until it can be"),
              std::string::npos)
        << s->ScreenText();
    FinishFromAddQuestion(*s);
    ExpectEndedAndRestored(*s);
  }
  EXPECT_EQ(ReadIndex(index), std::vector<int16_t>{1});
  // The employer left unfiled was not sent; the others were.
  const std::vector<EmployerRecord> now = ReadEmployers(data.path() / "employer.dat");
  ASSERT_EQ(now.size(), 4u);
  EXPECT_EQ(now[3], ann2);
  EXPECT_EQ(now[0], AppliedOn(Ann(), Day));
}

// ---------------------------------------------------------------------------
// A second copy of the program on the same data directory: "Permission
// denied" (70) and the sentence that says another copy has the files, and
// it ends without touching the files, whichever way it goes into set-up;
// the first copy works on.

class SecondCopies : public Faults, public ::testing::WithParamInterface<const char*> {};

TEST_P(SecondCopies, EndWithoutTouchingTheFiles) {
  const bool throughCreate = std::string(GetParam()) == "ThroughCreate";
  StandardFiles(data.path());
  auto first = Start();
  ASSERT_TRUE(ToAddQuestion(*first)) << first->ScreenText();
  const Snapshot before = DirectorySnapshot(data.path());

  auto second = Start();
  ASSERT_TRUE(second->WaitFor("press return to continue?"));
  second->Line("");
  ASSERT_TRUE(second->WaitFor("press {Return} if you wish to continue or"));
  if (throughCreate) {
    second->Escape();
    ASSERT_TRUE(second->WaitFor("C. Create new database"));
    second->Type("c");
  }
  second->Keys({"Enter"});
  EXPECT_TRUE(second->WaitFor(PermissionDenied)) << second->ScreenText();
  // Said plainly below it, with the time the first copy started.
  EXPECT_TRUE(second->WaitFor("Another copy of ferlint has these files open (started at "))
      << second->ScreenText();
  EXPECT_TRUE(second->WaitFor("Only one copy at a time can use them.")) << second->ScreenText();
  ExpectEndedAndRestored(*second, 1);
  EXPECT_EQ(SnapshotDifferences(before, DirectorySnapshot(data.path())), "");

  // The first copy still works: a record added, the cycle ended with Quit.
  TypeNewEmployer(*first, {"", "", "Zed Zimmer", "Zinc Works", "", "", "", ""});
  ASSERT_TRUE(first->WaitFor("Press {Return/Enter} to add another record"));
  first->Keys({"Enter"});
  ASSERT_TRUE(first->WaitFor("any more to add (Y,N)?"));
  FinishFromAddQuestion(*first);
  ExpectEndedAndRestored(*first);
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat")[1].personnel,
            records::FitField("Zed Zimmer", 42));
  EXPECT_EQ(ReadText(data.path() / "deleted.rec"), DeletedRecText({}));
}

INSTANTIATE_TEST_SUITE_P(Faults, SecondCopies, ::testing::Values("ThroughEnter", "ThroughCreate"));

// Load without a loader program: "file not found", and the program ends
// with the status of a failure.
TEST_F(Faults, LoadWithoutALoader) {
  StandardFiles(data.path());
  const Snapshot before = DirectorySnapshot(data.path());
  Launch launch;
  launch.date = Day;
  launch.arguments = {(work.path() / "ferlint").string(), data.Prefix()};
  ProgramSession s(launch, "xterm-256color", work.path());
  ASSERT_TRUE(ToCreationMenu(s)) << s.ScreenText();
  s.Type("l");
  s.Keys({"Enter"});
  EXPECT_TRUE(s.WaitFor(FileNotFound)) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor("There is no loader program " + (work.path() / "loaddata").string() + "."))
      << s.ScreenText();
  ExpectEndedAndRestored(s, 1);
  EXPECT_EQ(SnapshotDifferences(before, DirectorySnapshot(data.path())), "");
}

// ---------------------------------------------------------------------------
// A label device that stops taking bytes: a FIFO whose reader holds it open
// but reads nothing (its buffer cut to one page). 400 employers are due
// this week: far more labels than any pipe buffer holds.

class StalledDevice : public Faults {
 protected:
  static constexpr int Labels = 400;
  void SetUp() override {
    Faults::SetUp();
    if (IsSkipped()) return;
    WriteEmployers(data.path() / "employer.dat", std::vector<EmployerRecord>(Labels, Ann()));
    WriteText(data.path() / "deleted.rec", " 0 \r\n 0 \r\n");
    std::vector<int16_t> due;
    for (int n = 1; n <= Labels; ++n) due.push_back(static_cast<int16_t>(n));
    WriteIndex(data.path() / LocalIndexName(CycleWeek), due);
    fifo = work.path() / "printer";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Close-on-exec: no program started from here may keep the FIFO open.
    reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
  }
  void TearDown() override {
    if (pid > 0 && !ProcessEnded(pid)) ::kill(pid, SIGKILL);
    if (reader >= 0) ::close(reader);
  }
  // Starts the run up to the point where the device stops taking bytes.
  std::unique_ptr<ProgramSession> StartStalled() {
    auto s = Start();
    EXPECT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
    EXPECT_TRUE(ToExtractionRun(*s)) << s->ScreenText();
    s->Line((work.path() / "merge.txt").string());
    EXPECT_TRUE(s->WaitFor("extracted labels to?"));
    s->Line(fifo.string());
    EXPECT_TRUE(s->WaitFor("Epson Compatible (Y,N)?"));
    s->Line("n");
    pid = s->Pid().value_or(0);
    // The buffer is full once nothing more arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return s;
  }
  // Reads what the device got so far.
  std::string Drain() {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(reader, buffer, sizeof buffer)) > 0)
      got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }

  fs::path fifo;
  int reader = -1;
  pid_t pid = 0;
};

// The program is not left hanging for ever in a write that makes no
// progress: the user is told, as for a printer that does not answer, and
// when the device takes bytes again the run goes on after Enter.
TEST_F(StalledDevice, IsReportedAsNotAnswering) {
  auto s = StartStalled();
  std::string received = Drain();
  // The device takes nothing more for a good while.
  bool reported = s->WaitFor(DeviceTimeout, std::chrono::milliseconds(30000));
  EXPECT_TRUE(reported) << "no message after 30 s of a device that takes no bytes:\n"
                        << s->ScreenText();
  if (!reported) return;
  std::atomic<bool> reading{true};
  std::thread drainer([&] {
    while (reading) {
      received += Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  s->Keys({"Enter"});
  bool menu = s->WaitFor("5. Quit this weeks job applicants", std::chrono::milliseconds(20000));
  if (menu) {
    s->Type("5");
    s->Keys({"Enter"});
    ExpectEndedAndRestored(*s);
  }
  reading = false;
  drainer.join();
  received += Drain();
  ASSERT_TRUE(menu);
  // Every label arrived; the line being written when the device stalled was
  // written again whole, so a part of it may stand twice.
  std::string expected;
  for (int i = 0; i < Labels; ++i) expected += ExpectedLabel(Ann(), false);
  ASSERT_GE(received.size(), expected.size());
  const std::size_t repeated = received.size() - expected.size();
  bool matches = repeated == 0 && received == expected;
  for (std::size_t start = 0; !matches && start + repeated <= expected.size(); ++start) {
    if (start > 0 && expected[start - 1] != '\n') continue;
    matches = received ==
              expected.substr(0, start) + expected.substr(start, repeated) + expected.substr(start);
  }
  EXPECT_TRUE(matches) << "the labels did not arrive whole and in order";
}

// A device that takes part of a write when it stops, as a printer does: a
// pseudo-terminal in raw mode whose other side reads nothing. The program's
// clock runs ten times as fast here, so that its device limit of 10 s passes
// in one (the stalled FIFO above waits the limit out as it is).
class StalledPrinter : public StalledDevice {
 protected:
  void SetUp() override {
    StalledDevice::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    environment = {"FAKETIME=@" + IsoText(Day) + " 12:00:00 x10", "FAKETIME_DONT_FAKE_MONOTONIC=0"};
    ::close(reader);
    reader = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::grantpt(reader), 0);
    ASSERT_EQ(::unlockpt(reader), 0);
    fifo = ::ptsname(reader);
    // Held open here, in raw mode, so that the bytes arrive as written.
    printer = ::open(fifo.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(printer, 0);
    termios mode{};
    ASSERT_EQ(::tcgetattr(printer, &mode), 0);
    ::cfmakeraw(&mode);
    ASSERT_EQ(::tcsetattr(printer, TCSANOW, &mode), 0);
  }
  void TearDown() override {
    StalledDevice::TearDown();
    if (printer >= 0) ::close(printer);
  }
  int printer = -1;
};

// After the stall the label the printer stopped in is printed again from its
// first byte: what arrived is every label in order, with only the first part
// of one label standing once more, just before that label.
TEST_F(StalledPrinter, TheLabelItStoppedInIsPrintedAgainWhole) {
  auto s = StartStalled();
  // Nothing is read before the stall is reported: a pseudo-terminal holds
  // tens of kilobytes, and reading them early could make room enough for
  // the rest of the labels on a slow machine, so that no stall comes.
  std::string received;
  ASSERT_TRUE(s->WaitFor(DeviceTimeout, std::chrono::milliseconds(30000))) << s->ScreenText();
  std::atomic<bool> draining{true};
  std::thread reading([&] {
    for (; draining; std::this_thread::sleep_for(std::chrono::milliseconds(5))) received += Drain();
  });
  s->Keys({"Enter"});
  const bool finished =
      s->WaitFor("5. Quit this weeks job applicants", std::chrono::milliseconds(20000));
  draining = false;
  reading.join();
  received += Drain();
  ASSERT_TRUE(finished) << s->ScreenText();
  const std::string label = ExpectedLabel(Ann(), false);
  ASSERT_GE(received.size(), Labels * label.size());
  const std::size_t part = received.size() - Labels * label.size();
  ASSERT_LT(part, label.size()) << "more than a part of one label was printed twice";
  bool whole = false;
  for (std::size_t before = 0; before <= Labels && !whole; ++before) {
    std::string expected;
    for (std::size_t i = 0; i < before; ++i) expected += label;
    expected += label.substr(0, part);
    while (expected.size() < received.size()) expected += label;
    whole = received == expected;
  }
  EXPECT_TRUE(whole) << "the label the device stopped in was not printed again from its first byte";
  s->Type("5");
  s->Keys({"Enter"});
  ExpectEndedAndRestored(*s);
}

// A parallel printer that runs out of paper in the middle of a label: a
// device node of the test's own with the parallel printers' number, which
// the preloaded stand-in for the driver (tests/printer/FakePrinter.cpp)
// prints to a file of the work directory, out of paper after 5,000 bytes.
class OutOfPaperPrinter : public Faults {
 protected:
  static constexpr int Labels = 60;
  static constexpr std::size_t Paper = 5000;
  void SetUp() override {
    Faults::SetUp();
    if (IsSkipped()) return;
    if (!fs::exists(FERLINT_FAKE_PRINTER_LIBRARY))
      GTEST_SKIP() << "the stand-in printer is not built";
    device.emplace("lp", ParallelPrinters, 250);
    if (!device->made) GTEST_SKIP() << "cannot make device nodes";
    node = device->path;
    WriteEmployers(data.path() / "employer.dat", std::vector<EmployerRecord>(Labels, Ann()));
    WriteText(data.path() / "deleted.rec", " 0 \r\n");
    std::vector<int16_t> due;
    for (int n = 1; n <= Labels; ++n) due.push_back(static_cast<int16_t>(n));
    WriteIndex(data.path() / LocalIndexName(CycleWeek), due);
  }
  std::unique_ptr<ProgramSession> StartWithPrinter() {
    Launch launch;
    launch.date = Day;
    launch.arguments = {ProgramPath(), data.Prefix()};
    launch.environment = {"LD_PRELOAD=" + FakeTimeLibrary() + ":" + FERLINT_FAKE_PRINTER_LIBRARY,
                          "FERLINT_FAKE_PRINTER=" + node,
                          "FERLINT_FAKE_PRINTER_OUTPUT=" + Printed().string(),
                          "FERLINT_FAKE_PRINTER_PAPER=" + std::to_string(Paper)};
    return std::make_unique<ProgramSession>(launch, "xterm-256color", work.path(), 80, 25);
  }
  fs::path Printed() const { return work.path() / "printed"; }

  // The parallel printers' major number.
  static constexpr unsigned ParallelPrinters = 6;
  std::optional<OwnDeviceNode> device;
  std::string node;
};

// The program says the printer is out of paper; once paper is in, Enter
// prints the label it stopped in again from its first byte, then the rest:
// what the printer printed is the first 5,000 bytes of the labels, then
// every label from the one it stopped in.
TEST_F(OutOfPaperPrinter, TheLabelItStoppedInIsPrintedAgainWhole) {
  auto s = StartWithPrinter();
  ToTheEpsonQuestion(*s, work.path() / "merge.txt", node);
  s->Line("n");
  ASSERT_TRUE(s->WaitFor(OutOfPaper, std::chrono::milliseconds(15000))) << s->ScreenText();
  WriteText(Printed().string() + ".loaded", "");
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("5. Quit this weeks job applicants", std::chrono::milliseconds(20000)))
      << s->ScreenText();
  s->Type("5");
  s->Keys({"Enter"});
  ExpectEndedAndRestored(*s);
  std::string labels;
  for (int i = 0; i < Labels; ++i) labels += ExpectedLabel(Ann(), false);
  const std::size_t label = ExpectedLabel(Ann(), false).size();
  const std::size_t stoppedIn = Paper / label;
  ASSERT_NE(Paper % label, 0u) << "the paper should run out inside a label";
  EXPECT_EQ(ReadText(Printed()), labels.substr(0, Paper) + labels.substr(stoppedIn * label))
      << "the label the printer stopped in was not printed again whole";
  // Every label was printed at last: the run recorded every employer.
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            std::vector<EmployerRecord>(Labels, AppliedOn(Ann(), Day)));
}

// Closing the terminal while the device takes no bytes: the program still
// ends and saves as Quit would ("deleted.rec" written afresh).
TEST_F(StalledDevice, ClosingTheTerminalStillEndsTheProgram) {
  auto s = StartStalled();
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(ProcessEnded(pid));
  s->CloseTerminal();
  EXPECT_TRUE(WaitProcessEnd(pid, 12000))
      << "the program hangs in a write to the device after a hang-up";
  EXPECT_EQ(ReadText(data.path() / "deleted.rec"), DeletedRecText({}));
}

// The device's reader goes away in the middle of the run: the program is
// not killed by the broken pipe, it reports the failure and gives the
// terminal back.
TEST_F(StalledDevice, ReaderThatGoesAway) {
  auto s = StartStalled();
  ::close(reader);
  reader = -1;
  std::optional<int> status = s->WaitForExit();
  ASSERT_TRUE(status.has_value()) << s->ScreenText();
  EXPECT_EQ(*status, 1) << "ended by a signal (141 is SIGPIPE), or not as an error end";
  EXPECT_TRUE(TerminalInLineMode(s->SttyAfterwards())) << s->SttyAfterwards();
  // A run cut short records nothing in the histories.
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            std::vector<EmployerRecord>(Labels, Ann()));
  EXPECT_FALSE(fs::exists(data.path() / "worklog.csv"));
}

// ---------------------------------------------------------------------------
// Input as it really arrives.

// Lines far longer than any answer: a line question keeps its first 255
// characters, a form field its width (every further key refused with the
// tone), a number question refuses the overflow and asks again.
TEST_F(Faults, VeryLongTypedLines) {
  StandardFiles(data.path());
  auto s = Start();
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  s->Line("y" + std::string(400, 'y'));
  ASSERT_TRUE(s->WaitFor("Extraction code"));
  s->Keys({"Enter", "Enter"});
  ASSERT_TRUE(s->WaitFor("Personnel is the person or department"));
  s->StartCountingBells();
  const std::string longText =
      "Personnel Department of the Northern Regional Office, Building 7";  // 64
  s->Type(longText);
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("Company is the institution"));
  EXPECT_EQ(s->Bells(), static_cast<int>(longText.size()) - 42);
  for (int i = 0; i < 5; ++i) s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("Is the that entered here complete"));
  s->Type("y");
  ASSERT_TRUE(s->WaitFor("Press {Return/Enter} to add another record"));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("any more to add (Y,N)?"));
  s->Line("n");
  ASSERT_TRUE(s->WaitFor("What record do you want to edit 0 for none?"));
  s->Line(std::string(300, '9'));
  ASSERT_TRUE(s->WaitFor("Overflow"));
  EXPECT_TRUE(s->WaitFor("Redo from start"));
  s->Line("0");
  ASSERT_TRUE(s->WaitFor("What record do you what to Delete 0 for none?"));
  s->Line("0");
  ASSERT_TRUE(s->WaitFor("you want written ?"));
  // The merge file's name is typed far too long: the first 255 characters
  // name the file.
  const std::string directory = work.path().string() + "/";
  const std::string name = directory + std::string(600, 'm');
  s->Line(name);
  ASSERT_TRUE(s->WaitFor("extracted labels to?"));
  s->Line((work.path() / "labels.prn").string());
  ASSERT_TRUE(s->WaitFor("Epson Compatible (Y,N)?"));
  s->Line("n");
  ASSERT_TRUE(s->WaitFor("5. Quit this weeks job applicants"));
  s->Type("5");
  s->Keys({"Enter"});
  ExpectEndedAndRestored(*s);
  EmployerRecord added = Employer('L', CycleWeek, longText.substr(0, 42), "", "", "", "", "");
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            (std::vector<EmployerRecord>{AppliedOn(Ann(), Day), AppliedOn(added, Day),
                                         AppliedOn(Carla(), Day)}));
  const fs::path merge = name.substr(0, 255);
  EXPECT_TRUE(fs::exists(merge)) << "the merge file is named by the first 255 characters";
  EXPECT_EQ(ReadText(merge),
            ExpectedMergeLine(Ann()) + ExpectedMergeLine(added) + ExpectedMergeLine(Carla()));
}

// A whole session pasted in one burst of keys, extraction run included:
// nothing is lost or taken out of order.
TEST_F(Faults, PastedBurstOfKeys) {
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  auto s = Start();
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  const std::string merge = (work.path() / "merge.txt").string();
  const std::string labels = (work.path() / "labels.prn").string();
  s->Paste(
      "y\rd\r\rDana Burst\rBurst Company\rFloor 9\r1 Quick Way\rFast City, ST 10001\rpasted\ry\r"
      "y\ra\rAgent Smith\rAgency Inc\r\r\r\r\ry\r"
      "n\r1\r\x19"
      "Dana Burst-Jones\r\r\r\r\r\ry\r0\r0\r" +
      merge + "\r" + labels + "\ry\r5\r");
  ExpectEndedAndRestored(*s);
  EmployerRecord dana = Employer('D', QuarterWeek, "Dana Burst-Jones", "Burst Company", "Floor 9",
                                 "1 Quick Way", "Fast City, ST 10001", "pasted");
  EmployerRecord agent = Employer('A', CycleWeek, "Agent Smith", "Agency Inc", "", "", "", "");
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            (std::vector<EmployerRecord>{AppliedOn(dana, Day), agent}));
  EXPECT_EQ(ReadIndex(data.path() / DistantIndexName(QuarterWeek)), (std::vector<int16_t>{1}));
  EXPECT_EQ(ReadIndex(data.path() / "agency"), (std::vector<int16_t>{2}));
  EXPECT_EQ(ReadText(merge), ExpectedMergeLine(dana));
  EXPECT_EQ(ReadText(labels), ExpectedEpsonSetup() + ExpectedLabel(dana, true));
}

// Characters typed into a field: those of code page 437 are stored as its
// bytes ("é" as 0x82), one without a code page 437 byte is stored as its
// plain form ("€" as EUR, "–" as -) and the prompt area says so once, one
// without any form ("中") is refused with the tone and nothing is stored
// for it.
TEST_F(Faults, CharactersOutsideCodePage437) {
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  auto s = Start();
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  s->Line("y");
  ASSERT_TRUE(s->WaitFor("Extraction code"));
  s->Keys({"Enter", "Enter"});
  ASSERT_TRUE(s->WaitFor("Personnel is the person or department"));
  s->StartCountingBells();
  s->Type("Caf\u00e9 \u20ac5 na\u00efve \u2013 \u00bd\u4e2d");
  EXPECT_TRUE(s->WaitForAt(7, 21, "Caf\u00e9 EUR5 na\u00efve - \u00bd"));
  EXPECT_TRUE(s->WaitFor("U+20AC stored as EUR")) << s->ScreenText();
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("Company is the institution"));
  EXPECT_EQ(s->Bells(), 1) << "the Chinese character is refused";
  for (int i = 0; i < 5; ++i) s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("Is the that entered here complete"));
  s->Type("y");
  ASSERT_TRUE(s->WaitFor("Press {Return/Enter} to add another record"));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("any more to add (Y,N)?"));
  FinishFromAddQuestion(*s);
  ExpectEndedAndRestored(*s);
  std::vector<EmployerRecord> stored = ReadEmployers(data.path() / "employer.dat");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].personnel, records::FitField("Caf\x82 EUR5 na\x8bve - \xab", 42));
}

// The terminal shrunk below 80 x 25 in the middle of the form: a notice
// instead of the form, which comes back whole when the terminal is large
// enough again and goes on working.
TEST_F(Faults, TerminalShrunkInTheMiddleOfTheForm) {
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  auto s = Start();
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  s->Line("y");
  ASSERT_TRUE(s->WaitFor("Extraction code"));
  s->Keys({"Enter", "Enter"});
  s->Line("Ann Archer");
  s->Type("Acme");
  ASSERT_TRUE(s->WaitForAt(8, 21, "Acme"));
  s->Resize(60, 20);
  ASSERT_TRUE(s->WaitFor("please enlarge it (now 60 x 20)")) << s->ScreenText();
  s->Resize(80, 25);
  ASSERT_TRUE(s->WaitForAt(8, 21, "Acme"));
  EXPECT_TRUE(s->WaitForAt(7, 21, "Ann Archer"));
  EXPECT_TRUE(s->WaitForAt(18, 5, "Company is the institution"));
  {
    ShownScreen shown = s->Shown();
    EXPECT_EQ(shown.Text(5, 5, 10), "Record No.");
    EXPECT_TRUE(shown.Coloured(8, 21, 4, 9, 6)) << shown.ColoursAlong(8, 1, 80);
  }
  // One column short is too small as well.
  s->Resize(79, 25);
  ASSERT_TRUE(s->WaitFor("(now 79 x 25)"));
  s->Resize(80, 25);
  ASSERT_TRUE(s->WaitForAt(8, 21, "Acme"));
  s->Type(" Tools");
  s->Keys({"Enter", "Enter", "Enter", "Enter", "Enter"});
  ASSERT_TRUE(s->WaitFor("Is the that entered here complete"));
  s->Type("y");
  ASSERT_TRUE(s->WaitFor("Press {Return/Enter} to add another record"));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("any more to add (Y,N)?"));
  FinishFromAddQuestion(*s);
  ExpectEndedAndRestored(*s);
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            (std::vector<EmployerRecord>{AppliedOn(
                Employer('L', CycleWeek, "Ann Archer", "Acme Tools", "", "", "", ""), Day)}));
}

}  // namespace

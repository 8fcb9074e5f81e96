// SPDX-License-Identifier: MIT
// The weekly extraction run on a data directory in a temporary directory:
// the merge file and the label stream (a plain file as the device) are
// compared byte for byte with what the fixtures call for.
#include "app/ExtractionRun.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/CreationMenu.h"
#include "app/LabelSheet.h"
#include "app/MergeCsv.h"
#include "app/Program.h"
#include "app/WorkLog.h"
#include "calendar/Calendar.h"
#include "console/Console.h"
#include "platform/PaperSize.h"
#include "records/ContactDetails.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "records/History.h"
#include "session/ErrorHandler.h"
#include "tests/support/DataFiles.h"
#include "tests/support/DeviceNode.h"
#include "tests/support/PdfReading.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestConsole.h"
#include "text/NumberText.h"

namespace app {
namespace {

using records::EmployerRecord;
using testing_support::ReadText;
using testing_support::TempDir;

const std::string FileNotFound = "file not found UNRECOVERABLE FILE ERROR will attempt to continue";
const std::string EpsonBytes =
    "\x1b"
    "C\x06\x1b"
    "A\x0a\x1b"
    "M\x1bx\x01";

struct Fields {
  std::string personnel, company, location, address, cityStateZip, note;
};

EmployerRecord Employer(const Fields& f, char code = 'L', int16_t week = 3) {
  EmployerRecord record;
  record.code = code;
  record.week = week;
  record.personnel = records::FitField(f.personnel, records::AddressWidth);
  record.company = records::FitField(f.company, records::AddressWidth);
  record.location = records::FitField(f.location, records::AddressWidth);
  record.address = records::FitField(f.address, records::AddressWidth);
  record.cityStateZip = records::FitField(f.cityStateZip, records::AddressWidth);
  record.note = records::FitField(f.note, records::NoteWidth);
  return record;
}

// One label line as printed: `t` blanks and the 42 characters of the field.
std::string Printed(int t, const std::string& text) {
  return std::string(static_cast<std::size_t>(t), ' ') + text + std::string(42 - text.size(), ' ');
}
std::string Line(int t, const std::string& text) { return Printed(t, text) + "\r\n"; }
std::string CompanyLine(int t, const std::string& text) {
  return Printed(t, text) + "\r" + Printed(t, text) + "\r\n";
}
std::string EmptyLines(int n) {
  std::string lines;
  for (int i = 0; i < n; ++i) lines += "\r\n";
  return lines;
}

// The label example: personnel 14 characters, company 9, location blank,
// address 10, city 21.
const Fields Example{"Personnel Dept",        "Acme Corp",        "", "12 Main St",
                     "Springfield, IL 62701", "seen in the Times"};
const std::string ExampleMerge =
    "Personnel Dept\\Acme Corp\\\\12 Main St\\Springfield, IL 62701\\seen in the Times\r\n";
const std::string ExampleLabel = Line(13, "Personnel Dept") + CompanyLine(15, "Acme Corp") +
                                 Line(15, "12 Main St") + Line(9, "Springfield, IL 62701");

const Fields Other{"Hiring Manager", "Globex", "Suite 9", "1 Elm Rd", "Shelbyville, IL 62565", ""};
const std::string OtherMerge =
    "Hiring Manager\\Globex\\Suite 9\\1 Elm Rd\\Shelbyville, IL 62565\\\r\n";
const std::string OtherLabel = Line(13, "Hiring Manager") + CompanyLine(17, "Globex") +
                               Line(17, "Suite 9") + Line(16, "1 Elm Rd") +
                               Line(9, "Shelbyville, IL 62565");

// A program on a data directory holding `stored` as "employer.dat", set up
// by the program's own set-up (which files each live record in its index
// file) with cycle week 3 and week of the quarter 7.
struct Session : testing_support::TestConsole {
  explicit Session(const std::vector<EmployerRecord>& stored) : data({}, stored) {
    program.store.dataPrefix = dir.Prefix();
    program.schedule = calendar::ComputeSchedule("06-15-1987");
    program.schedule.cycleWeek = 3;
    program.schedule.weekOfQuarter = 7;
    SetUpFiles(program);
  }

  // Takes away an index file the set-up wrote, as if it were lost after it.
  void RemoveIndex(const std::string& name) { std::filesystem::remove(dir.path() / name); }

  void WriteIndex(const std::string& name, const std::vector<int16_t>& entries) {
    std::vector<uint8_t> bytes;
    for (int16_t n : entries) {
      bytes.push_back(static_cast<uint8_t>(n & 0xFF));
      bytes.push_back(static_cast<uint8_t>((n >> 8) & 0xFF));
    }
    testing_support::WriteBytes(dir.path() / name, bytes);
  }

  // Runs the extraction with the three answers.
  void Run(const std::string& epsonAnswer, const std::string& mergeName = "") {
    Answer(epsonAnswer, mergeName);
    ExtractionRun(program);
  }
  void Answer(const std::string& epsonAnswer, const std::string& mergeName = "") {
    terminal.TypeLine(mergeName.empty() ? merge.string() : mergeName);
    terminal.TypeLine(labels.string());
    terminal.TypeLine(epsonAnswer);
  }

  // Answers the questions for PDF labels: the merge file, `pdf`, the sheet
  // of that index in the menu (reached from the top, whatever the bar
  // starts on), then each of `firstAnswers` to the first-label question.
  void AnswerPdf(const std::filesystem::path& pdf, int sheetIndex,
                 const std::vector<std::string>& firstAnswers) {
    terminal.TypeLine(merge.string());
    terminal.TypeLine(pdf.string());
    for (int i = 0; i < 5; ++i) terminal.Keys({console::KeyUp});
    for (int i = 0; i < sheetIndex; ++i) terminal.Keys({console::KeyDown});
    terminal.Keys({console::KeyReturn});
    for (const std::string& answer : firstAnswers) terminal.TypeLine(answer);
  }

  // The names in the data directory.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string Merge() const { return ReadText(merge); }
  std::string Log() const { return ReadText(dir.path() / "worklog.csv"); }
  bool LogExists() const { return std::filesystem::exists(dir.path() / "worklog.csv"); }
  EmployerRecord Stored(int16_t n) {
    EmployerRecord record;
    EXPECT_TRUE(records::ReadEmployer(program.store, n, record));
    return record;
  }
  std::string Labels() const { return ReadText(labels); }

  // The first row from `from` on that starts with `text` (0 when none does).
  int RowStartingWith(const std::string& text, int from = 1) const {
    for (int row = from; row <= 25; ++row) {
      if (console.screen.Text(row, 1, static_cast<int>(text.size())) == text) return row;
    }
    return 0;
  }

  // How many screen rows show exactly `text` at their start (the rest blank).
  int RowsShowing(const std::string& text) const {
    int count = 0;
    for (int row = 1; row <= 25; ++row) {
      if (console.screen.Text(row) == text + std::string(80 - text.size(), ' ')) ++count;
    }
    return count;
  }

  testing_support::DataFiles data;
  const TempDir& dir = data.dir;
  std::filesystem::path merge = dir.path() / "merge.txt";
  std::filesystem::path labels = dir.path() / "labels.prn";
  platform::FileTable files;
  Program program{console, files, {}};
};

// --- Merge lines and labels ----------------------------------------------------

TEST(MergeLine, FieldsWithoutTrailingBlanksSeparatedByBackslashes) {
  struct Case {
    Fields fields;
    std::string line;
  } cases[] = {
      {Example, ExampleMerge},
      {{"", "", "", "", "", ""}, "\\\\\\\\\\\r\n"},
      // Leading blanks and a backslash inside a field stay.
      {{"  Ann", "A\\B", "xy", "", "", "  note  end"}, "  Ann\\A\\B\\xy\\\\\\  note  end\r\n"},
      // The control bytes of an older record (ESC, LF, CR, FF, the byte 26,
      // 127) are blanks: no line is split, and one at the end is a trailing
      // blank.
      {{"Ann\x1b@", "Acme\nCorp", "a\rb", "\x0c", "x\x1ay", "note\x7f"},
       "Ann @\\Acme Corp\\a b\\\\x y\\note\r\n"},
      {{std::string(42, 'p'), "", "", "", "", std::string(70, 'n')},
       std::string(42, 'p') + "\\\\\\\\\\" + std::string(70, 'n') + "\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(MergeLine(Employer(c.fields)), c.line);
}

TEST(LabelLines, TextIsCentredOnColumn21) {
  struct Case {
    int length;
    int blanks;
  } cases[] = {{1, 19},  {2, 19}, {3, 19}, {4, 18}, {5, 17}, {10, 15},
               {20, 10}, {21, 9}, {40, 0}, {41, 0}, {42, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(static_cast<std::size_t>(c.length), 'x');
    std::vector<std::string> lines = LabelLines(Employer({text, "", "", "", "", ""}), false);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], Line(c.blanks, text));
  }
}

// The control bytes of an older record go to the printer as blanks, the
// text centred as it is printed; a field of control bytes alone is blank.
TEST(LabelLines, ControlBytesArePrintedAsBlanks) {
  const std::vector<std::string> lines =
      LabelLines(Employer({"Ann\x1b@", "Acme\x0c\r", "\n", "12\rMain", "", ""}), false);
  EXPECT_EQ(lines, (std::vector<std::string>{Line(17, "Ann @"), CompanyLine(18, "Acme"),
                                             Line(17, "12 Main"), "\r\n", "\r\n", "\r\n", "\r\n"}));
}

TEST(LabelLines, OneWritePerLineAndTheEndOfTheLabel) {
  EmployerRecord record = Employer(Example);
  std::vector<std::string> plain = LabelLines(record, false);
  EXPECT_EQ(plain,
            (std::vector<std::string>{Line(13, "Personnel Dept"), CompanyLine(15, "Acme Corp"),
                                      Line(15, "12 Main St"), Line(9, "Springfield, IL 62701"),
                                      "\r\n", "\r\n", "\r\n"}));
  std::vector<std::string> epson = LabelLines(record, true);
  ASSERT_EQ(epson.size(), 5u);
  EXPECT_EQ(epson.back(), "\f");
}

// --- Whole runs ------------------------------------------------------------------

TEST(ExtractionRun, LabelsAndMergeLinesOfDueRecords) {
  struct Case {
    const char* name;
    Fields fields;
    std::string merge;
    std::string labelLines;
    int emptyLines;
  } cases[] = {
      {"label example", Example, ExampleMerge, ExampleLabel, 3},
      {"five lines", Other, OtherMerge, OtherLabel, 2},
      {"personnel and company only",
       {"Ann Smith", "Initech", "", "", "", "note"},
       "Ann Smith\\Initech\\\\\\\\note\r\n",
       Line(15, "Ann Smith") + CompanyLine(17, "Initech"),
       5},
      {"no address line", {"", "", "", "", "", "only a note"}, "\\\\\\\\\\only a note\r\n", "", 7},
      {"a full field and a one-character field",
       {std::string(42, 'W'), "Z", "", "", "", ""},
       std::string(42, 'W') + "\\Z\\\\\\\\\r\n",
       Line(0, std::string(42, 'W')) + CompanyLine(19, "Z"),
       5},
  };
  for (const Case& c : cases) {
    for (bool epson : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (epson ? " (Epson)" : ""));
      Session s({Employer(c.fields)});
      s.WriteIndex("local. 3", {1});
      s.Run(epson ? "Y" : "N");
      EXPECT_EQ(s.Merge(), c.merge);
      EXPECT_EQ(s.Labels(),
                epson ? EpsonBytes + c.labelLines + "\f" : c.labelLines + EmptyLines(c.emptyLines));
      // The last card stays on the screen; only "employer.dat" stays open.
      EXPECT_EQ(s.console.screen.Text(5, 5, 18), "Record No.  1 ");
      EXPECT_EQ(s.files.OpenCount(), 1);
    }
  }
}

TEST(ExtractionRun, DeletedRecordsAreSkippedAndADuplicatedEntryGoesOnce) {
  EmployerRecord deleted = Employer(Other, '\\', 0);
  Session s({Employer(Example), deleted});
  s.WriteIndex("local. 3", {1, 2, 1});
  s.Run("N");
  EXPECT_EQ(s.Merge(), ExampleMerge);
  EXPECT_EQ(s.Labels(), ExampleLabel + EmptyLines(3));
}

TEST(ExtractionRun, AnEntryCountsOnlyWhileItsRecordBelongsInItsFile) {
  // Record 1 is listed in "local. 3" and in "distant. 7" (cycle week 3,
  // week of the quarter 7); what it holds now decides where it comes up.
  struct Case {
    char code;
    int16_t week;
    bool extracted;
  } cases[] = {
      {'L', 3, true},  {'D', 7, true},  {'L', 4, false}, {'D', 3, false},
      {'L', 7, false}, {'C', 3, false}, {'A', 7, false}, {'\\', 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.code) + " " + std::to_string(c.week));
    Session s({Employer(Example, c.code, c.week)});
    s.WriteIndex("local. 3", {1});
    s.WriteIndex("distant. 7", {1});
    s.Run("N");
    EXPECT_EQ(s.Merge(), c.extracted ? ExampleMerge : "");
    EXPECT_EQ(s.Labels(), c.extracted ? ExampleLabel + EmptyLines(3) : "");
  }
}

TEST(ExtractionRun, LocalEmployersComeBeforeDistantOnes) {
  Session s({Employer(Example), Employer(Other, 'D', 7)});
  s.WriteIndex("distant. 7", {2});
  s.WriteIndex("local. 3", {1});
  s.WriteIndex("local. 4", {1});
  s.WriteIndex("distant. 3", {2});
  s.Run("N");
  EXPECT_EQ(s.Merge(), ExampleMerge + OtherMerge);
  EXPECT_EQ(s.Labels(), ExampleLabel + EmptyLines(3) + OtherLabel + EmptyLines(2));
}

TEST(ExtractionRun, AWeekWithoutIndexFiles) {
  Session s({Employer(Example)});
  s.RemoveIndex("local. 3");
  // An old merge file of that name is replaced.
  testing_support::WriteText(s.merge, "an older run\r\n");
  s.Run("Y");
  EXPECT_EQ(s.RowsShowing(FileNotFound), 2);
  // Each said plainly below it: the normal case of a week nobody was filed in.
  const std::string none = ": no employer was ever filed there, nothing to send.";
  const int local = s.RowStartingWith(FileNotFound);
  EXPECT_EQ(s.console.screen.Text(local + 1, 1, 17), "There is no file ");
  std::string shown;  // the rows one after the other, as a sentence runs on
  for (int row = 1; row <= 25; ++row) shown += s.console.screen.Text(row);
  EXPECT_NE(shown.find("There is no file " + s.dir.Prefix() + "local. 3" + none),
            std::string::npos);
  EXPECT_NE(shown.find("There is no file " + s.dir.Prefix() + "distant. 7" + none),
            std::string::npos)
      << shown;
  EXPECT_EQ(s.program.errors.lastErrorCode, 53);
  EXPECT_TRUE(std::filesystem::exists(s.merge));
  EXPECT_EQ(s.Merge(), "");
  EXPECT_EQ(s.Labels(), EpsonBytes);
  const std::string question = "Enter is the Merge file d:\\path\\file.ext you want written ? ";
  EXPECT_EQ(s.console.screen.Text(1, 1, static_cast<int>(question.size())), question);
}

TEST(ExtractionRun, AMissingLocalFileDoesNotStopTheDistantOne) {
  Session s({Employer(Example), Employer(Other, 'D', 7)});
  s.RemoveIndex("local. 3");
  s.WriteIndex("distant. 7", {2});
  s.Run("N");
  EXPECT_EQ(s.Merge(), OtherMerge);
  EXPECT_EQ(s.Labels(), OtherLabel + EmptyLines(2));
  EXPECT_EQ(s.console.screen.Text(5, 5, 18), "Record No.  2 ");
}

TEST(ExtractionRun, OnlyYMeansEpson) {
  struct Case {
    const char* answer;
    bool epson;
  } cases[] = {{"y", true},    {"Y", true},  {" y ", true}, {"yes", false},
               {"Yes", false}, {"N", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.answer + "\"");
    Session s({Employer(Example)});
    s.WriteIndex("local. 3", {1});
    s.Run(c.answer);
    EXPECT_EQ(s.Labels(),
              c.epson ? EpsonBytes + ExampleLabel + "\f" : ExampleLabel + EmptyLines(3));
  }
}

// An entry beyond the last record names no employer: it is passed over
// like a deleted record, and the entries around it go out as usual.
TEST(ExtractionRun, AnEntryBeyondTheLastRecordIsPassedOver) {
  Session s({Employer(Example), Employer(Other)});
  s.WriteIndex("local. 3", {1, 3, 32767, 2});
  s.Run("N");
  const std::string merge = s.Merge();
  EXPECT_EQ(merge.find('\0'), std::string::npos);
  EXPECT_EQ(merge.substr(0, ExampleMerge.size()), ExampleMerge);
  EXPECT_EQ(std::count(merge.begin(), merge.end(), '\n'), 2);
  EXPECT_EQ(s.RowsShowing("bad record number. UNRECOVERABLE PROGRAMMERS ERROR"), 0);
}

// An index file that is no regular file (here a pipe nobody writes to) is
// reported and passed over like a missing one, instead of holding the run
// in its opening; the run goes on to its end.
TEST(ExtractionRun, AnIndexFileThatIsNoRegularFileIsPassedOver) {
  Session s({Employer(Example)});
  s.RemoveIndex("local. 3");
  ASSERT_EQ(::mkfifo((s.dir.path() / "local. 3").c_str(), 0600), 0);
  s.Run("N");
  EXPECT_EQ(
      s.RowsShowing("Path/File access error. UNRECOVERABLE FILE ERROR will attempt to continue"),
      1);
  EXPECT_EQ(s.program.errors.lastErrorCode, platform::Error::FileNotFound);  // the files after it
  EXPECT_FALSE(s.files.IsOpen(records::IndexFileNumber));
  EXPECT_EQ(s.Merge(), "");
}

TEST(ExtractionRun, ARecordBeyondTheEndOfTheFileIsPassedOver) {
  // It reads as zero bytes: a record of no schedule at all.
  Session s({Employer(Example)});
  s.WriteIndex("local. 3", {3, 1});
  s.Run("N");
  EXPECT_EQ(s.Merge(), ExampleMerge);
  EXPECT_EQ(s.Labels(), ExampleLabel + EmptyLines(3));
}

TEST(ExtractionRun, AnEntryOfZeroEndsTheProgram) {
  Session s({Employer(Example), Employer(Other)});
  s.WriteIndex("local. 3", {1, 0, 2});
  testing_support::WriteText(s.merge, "last week\r\n");
  s.Answer("N");
  EXPECT_THROW(ExtractionRun(s.program), session::ProgramEnd);
  EXPECT_EQ(s.program.errors.lastErrorCode, 63);
  EXPECT_EQ(s.RowsShowing("bad record number. UNRECOVERABLE PROGRAMMERS ERROR"), 1);
  // Every file closed: the labels hold the employer before the bad entry;
  // the merge file of a run that did not end whole is not put in place.
  EXPECT_EQ(s.files.OpenCount(), 0);
  EXPECT_EQ(s.Merge(), "last week\r\n");
  EXPECT_EQ(s.Labels(), ExampleLabel + EmptyLines(3));
  EXPECT_EQ(s.Names(), (std::vector<std::string>{"deleted.rec", "employer.dat", "labels.prn",
                                                 "local. 3", "merge.txt"}));
}

const std::string MergeAsked = "Enter is the Merge file d:\\path\\file.ext you want written ? ";
const std::string DeviceAsked = "Enter the device name you wish to type extracted labels to? ";
const std::string AccessError =
    "Path/File access error. UNRECOVERABLE FILE ERROR will attempt to continue";

// A name that cannot be used shows its message, and below it a plain
// sentence that names what it concerns, and the question is asked again: a
// usable name then runs as usual; an empty answer ends the run, writing
// nothing, with the message still on the screen above the question.
TEST(ExtractionRun, UnusableNamesAreAskedAgain) {
  const std::string PathNotFound =
      "Path not found UNRECOVERABLE FILE ERROR will attempt to continue";
  const std::string BadName = "Bad file name. UNRECOVERABLE FILE ERROR will attempt to continue";
  using Named = std::filesystem::path;
  auto missingFolder = [](const Named& named) {
    return "The folder " + named.parent_path().string() + " does not exist.";
  };
  auto unusable = [](const Named& named) {
    return named.string() + " is a folder, a pipe or a device, or may not be written.";
  };
  auto endsInSlash = [](const Named& named) {
    return named.string() + " ends in /, which names a folder, not a file.";
  };
  auto loop = [](const Named& named) { return named.string() + " leads round a loop of links."; };
  struct Case {
    const char* name;
    bool forLabels;  // else the merge file
    std::string answer;
    std::string message;
    std::function<std::string(const Named&)> plain;
  } cases[] = {
      {"merge file in a missing folder", false, "no such folder/merge.txt", PathNotFound,
       missingFolder},
      {"merge file that is a folder", false, "folder", AccessError, unusable},
      {"merge file nobody may write", false, "read-only.txt", AccessError, unusable},
      {"merge file named as a folder", false, "merge.csv/", BadName, endsInSlash},
      {"label device in a missing folder", true, "no such folder/labels.prn", PathNotFound,
       missingFolder},
      {"label device that is a folder", true, "folder", AccessError, unusable},
      {"label device through a loop of links", true, "loop", BadName, loop},
  };
  for (const Case& c : cases) {
    for (bool giveUp : {false, true}) {
      SCOPED_TRACE(std::string(c.name) +
                   (giveUp ? ", then an empty answer" : ", then a usable one"));
      Session s({Employer(Example)});
      s.WriteIndex("local. 3", {1});
      std::filesystem::create_directory(s.dir.path() / "folder");
      testing_support::WriteText(s.dir.path() / "read-only.txt", "keep");
      ::chmod((s.dir.path() / "read-only.txt").c_str(), 0444);
      std::filesystem::create_symlink("loop", s.dir.path() / "loop");
      testing_support::WriteText(s.merge, "last week\r\n");
      const std::string bad = c.answer.empty() ? "" : (s.dir.path() / c.answer).string();
      if (c.forLabels) s.terminal.TypeLine(s.merge.string());
      s.terminal.TypeLine(bad);
      if (giveUp) {
        s.terminal.TypeLine("");
      } else {
        s.terminal.TypeLine(c.forLabels ? s.labels.string() : s.merge.string());
        if (!c.forLabels) s.terminal.TypeLine(s.labels.string());
        s.terminal.TypeLine("N");
      }
      ExtractionRun(s.program);
      EXPECT_TRUE(s.terminal.keys.empty());
      EXPECT_EQ(s.files.OpenCount(), 1);
      EXPECT_EQ(ReadText(s.dir.path() / "read-only.txt"), "keep");
      EXPECT_FALSE(std::filesystem::exists(s.dir.path() / "no such folder"));
      if (giveUp) {
        // The message, and the same question asked again below it.
        const std::string& question = c.forLabels ? DeviceAsked : MergeAsked;
        EXPECT_EQ(s.RowsShowing(c.message), 1);
        const int messageRow = s.RowStartingWith(c.message);
        const std::string plain = c.plain(s.dir.path() / c.answer);
        EXPECT_EQ(s.console.screen.Text(messageRow + 1, 1, 40), plain.substr(0, 40));
        const int plainRows = (static_cast<int>(plain.size()) + 79) / 80;
        EXPECT_EQ(s.RowStartingWith(question, messageRow + 1), messageRow + 1 + plainRows);
        EXPECT_GT(messageRow, s.RowStartingWith(question));
        EXPECT_EQ(s.Merge(), "last week\r\n");
        EXPECT_FALSE(std::filesystem::exists(s.labels));
        EXPECT_EQ(s.Names(),
                  (std::vector<std::string>{"deleted.rec", "employer.dat", "folder", "local. 3",
                                            "loop", "merge.txt", "read-only.txt"}));
      } else {
        EXPECT_EQ(s.Merge(), ExampleMerge);
        EXPECT_EQ(s.Labels(), ExampleLabel + EmptyLines(3));
      }
    }
  }
}

// An empty answer to either name question is the way back: no message, no
// file written or replaced, nothing recorded, and false for the main menu
// to say so.
TEST(ExtractionRun, AnEmptyNameGivesTheRunUp) {
  for (bool atLabels : {false, true}) {
    SCOPED_TRACE(atLabels ? "at the label device" : "at the merge file");
    Session s({Employer(Example)});
    s.WriteIndex("local. 3", {1});
    testing_support::WriteText(s.merge, "last week\r\n");
    if (atLabels) s.terminal.TypeLine(s.merge.string());
    s.terminal.TypeLine("");
    EXPECT_FALSE(ExtractionRun(s.program));
    EXPECT_TRUE(s.terminal.keys.empty());
    EXPECT_EQ(s.program.errors.lastErrorCode, 0);
    EXPECT_GE(s.RowStartingWith(atLabels ? DeviceAsked : MergeAsked), 1) << "the question asked";
    EXPECT_EQ(s.RowsShowing("Bad file name. UNRECOVERABLE FILE ERROR will attempt to continue"), 0);
    EXPECT_EQ(s.files.OpenCount(), 1);
    EXPECT_EQ(s.Merge(), "last week\r\n");
    EXPECT_FALSE(std::filesystem::exists(s.labels));
    EXPECT_EQ(s.Names(),
              (std::vector<std::string>{"deleted.rec", "employer.dat", "local. 3", "merge.txt"}));
  }
}

// The program's own files and the run's other output are never an output:
// such a name is refused as an access error before anything is opened, by
// any spelling or link that leads to it, also when it does not exist yet.
TEST(ExtractionRun, DataFilesAndTheOtherOutputAreNeverAnOutput) {
  struct Case {
    const char* name;
    bool forLabels;
    std::string answer;  // in the data directory
  } cases[] = {
      {"employer.dat as merge file", false, "employer.dat"},
      {"deleted.rec as merge file", false, "deleted.rec"},
      {"an index file as merge file", false, "local. 3"},
      {"an index file not made yet as merge file", false, "distant. 12"},
      {"a link to employer.dat as merge file", false, "elsewhere/link"},
      {"employer.dat spelt otherwise as merge file", false, "elsewhere/../employer.dat"},
      {"employer.dat as label device", true, "employer.dat"},
      {"deleted.rec as label device", true, "deleted.rec"},
      {"the merge file as label device", true, "merge.txt"},
      {"a link to the merge file as label device", true, "elsewhere/to-merge"},
      {"the agency file as label device", true, "agency"},
      {"the work-search log as merge file", false, "worklog.csv"},
      {"the work-search log as label device", true, "worklog.csv"},
      {"the settings as merge file", false, "marrowick.conf"},
      {"the settings as label device", true, "marrowick.conf"},
      {"the letter template as merge file", false, "letter.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s({Employer(Example), Employer(Other)});
    s.WriteIndex("local. 3", {1, 2});
    std::filesystem::create_directory(s.dir.path() / "elsewhere");
    std::filesystem::create_symlink(s.dir.path() / "employer.dat", s.dir.path() / "elsewhere/link");
    std::filesystem::create_symlink(s.merge, s.dir.path() / "elsewhere/to-merge");
    testing_support::WriteText(s.merge, "last week\r\n");
    struct stat before {};
    ASSERT_EQ(::stat((s.dir.path() / "employer.dat").c_str(), &before), 0);
    const std::vector<uint8_t> employers =
        testing_support::ReadBytes(s.dir.path() / "employer.dat");
    const std::vector<std::string> names = s.Names();

    if (c.forLabels) s.terminal.TypeLine(s.merge.string());
    s.terminal.TypeLine((s.dir.path() / c.answer).string());
    s.terminal.TypeLine("");
    ExtractionRun(s.program);

    EXPECT_EQ(s.RowsShowing(AccessError), 1);
    // Said plainly below it: a data file, or the merge file of the run.
    const bool otherOutput = std::string(c.answer).find("merge") != std::string::npos;
    EXPECT_EQ(s.RowsShowing(otherOutput ? "That is already an output of this run."
                                        : "That is one of your data files."),
              1);
    EXPECT_EQ(
        s.RowStartingWith(AccessError) + 1,
        s.RowStartingWith(otherOutput ? "That is already" : "That is one of your data files."));
    EXPECT_EQ(s.program.errors.lastErrorCode, 75);
    EXPECT_EQ(testing_support::ReadBytes(s.dir.path() / "employer.dat"), employers);
    struct stat after {};
    ASSERT_EQ(::stat((s.dir.path() / "employer.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadText(s.dir.path() / "deleted.rec"), " 0 \r\n");
    EXPECT_EQ(s.Merge(), "last week\r\n");
    EXPECT_EQ(s.Names(), names);
    // The employer file is still the open, locked one: records still read.
    EmployerRecord record;
    ASSERT_TRUE(records::ReadEmployer(s.program.store, 2, record));
    EXPECT_EQ(record.company, Employer(Other).company);
    EXPECT_EQ(s.files.OpenCount(), 1);
  }
}

// Typed names are code page 437; the system's names are UTF-8, and "~"
// stands for the home directory.
TEST(ExtractionRun, NamesReachTheSystemInItsOwnEncoding) {
  Session s({Employer(Example)});
  s.WriteIndex("local. 3", {1});
  std::filesystem::create_directory(s.dir.path() / "Donn\u00e9es");
  const char* savedHome = std::getenv("HOME");
  const std::string home = savedHome ? savedHome : "";
  setenv("HOME", s.dir.path().c_str(), 1);
  s.terminal.TypeLine(s.dir.Prefix() +
                      "Donn\x82"
                      "es/lettr\x82.txt");
  s.terminal.TypeLine("~/labels.prn");
  s.terminal.TypeLine("N");
  ExtractionRun(s.program);
  if (savedHome)
    setenv("HOME", home.c_str(), 1);
  else
    unsetenv("HOME");
  EXPECT_EQ(ReadText(s.dir.path() / "Donn\u00e9es" / "lettr\u00e9.txt"), ExampleMerge);
  EXPECT_EQ(s.Labels(), ExampleLabel + EmptyLines(3));
  EXPECT_EQ(s.program.errors.lastErrorCode, 53);  // only the missing distant file
}

// Runs the week with the labels to the default print queue, whose print
// command (a stand-in "lp" first on PATH) fails: the run ends. Returns the
// file in which the stand-in notes each of its runs.
std::filesystem::path RunToAFailingPrintQueue(Session& s) {
  const std::filesystem::path bin = s.dir.path() / "bin";
  std::filesystem::create_directory(bin);
  testing_support::WriteText(bin / "lp",
                             "#!/bin/sh\necho run >> '" + (bin / "runs").string() + "'\nexit 1\n");
  std::filesystem::permissions(bin / "lp", std::filesystem::perms::owner_all);
  const char* savedPath = std::getenv("PATH");
  const std::string path = savedPath ? savedPath : "";
  setenv("PATH", bin.c_str(), 1);
  s.terminal.TypeLine(s.merge.string());
  s.terminal.TypeLine("lp:");
  s.terminal.TypeLine("N");
  EXPECT_THROW(ExtractionRun(s.program), session::ProgramEnd);
  setenv("PATH", path.c_str(), 1);
  return bin / "runs";
}

// Labels a print queue could not print are kept in the data directory; the
// print command runs once, and the screen says where they are.
TEST(ExtractionRun, LabelsThatCouldNotBePrintedAreKept) {
  Session s({Employer(Example)});
  s.WriteIndex("local. 3", {1});
  const std::filesystem::path runs = RunToAFailingPrintQueue(s);
  EXPECT_EQ(ReadText(runs), "run\n");
  const std::filesystem::path kept = s.dir.path() / "labels-unprinted-1987-06-15.prn";
  EXPECT_EQ(ReadText(kept), ExampleLabel + EmptyLines(3));
  EXPECT_EQ(s.RowsShowing("device I/O error. UNRECOVERABLE ERROR"), 1);
  EXPECT_EQ(s.RowsShowing("The labels were not printed. They are kept in"), 1);
  EXPECT_EQ(s.RowsShowing(kept.string()), 1);
  EXPECT_EQ(s.Merge(), ExampleMerge);
  // Not printed: not sent, so not recorded.
  EXPECT_FALSE(s.LogExists());
  records::OpenEmployerFile(s.program.store);
  EXPECT_EQ(s.Stored(1), Employer(Example));
}

// The folder of the kept labels is named on the screen in the screen's own
// characters, as every other system text is.
TEST(ExtractionRun, TheFolderOfUnprintedLabelsIsShownInTheScreensCharacters) {
  Session s({Employer(Example)});
  s.WriteIndex("local. 3", {1});
  // The same data directory through a name with an accented letter.
  std::filesystem::create_directory_symlink(".", s.dir.path() / "Donn\u00e9es");
  s.program.store.dataPrefix = s.dir.Prefix() + "Donn\u00e9es/";
  RunToAFailingPrintQueue(s);
  EXPECT_TRUE(std::filesystem::exists(s.dir.path() / "labels-unprinted-1987-06-15.prn"));
  // \x82 is the screen's e with acute accent.
  EXPECT_EQ(s.RowsShowing(s.dir.Prefix() + "Donn\x82"
                                           "es/labels-unprinted-1987-06-15.prn"),
            1);
}

// The file size limit of the process met in the middle of the run (it stands
// for a full disk): the message stands over the card of the record at hand,
// the program ends, and the label file keeps whole labels only.
TEST(ExtractionRun, AFileSizeLimitInTheMiddleOfTheRun) {
  constexpr int Records = 200;
  constexpr rlim_t Limit = 10000;
  Session s(std::vector<EmployerRecord>(Records, Employer(Example)));
  std::vector<int16_t> entries;
  for (int16_t n = 1; n <= Records; ++n) entries.push_back(n);
  s.WriteIndex("local. 3", entries);
  s.Answer("N");
  auto runIntoTheLimit = [&s] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {Limit, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    int failures = 1;
    try {
      ExtractionRun(s.program);
    } catch (const session::ProgramEnd&) {
      failures = 0;
    }
    const std::string card = "Record No. " + text::NumberText(s.program.currentNumber);
    if (s.console.screen.Text(5, 5, 4 + static_cast<int>(card.size())) != card) failures |= 2;
    if (s.program.currentNumber >= Records) failures |= 4;
    if (s.RowsShowing("disk full. UNRECOVERABLE ERROR") != 1) failures |= 8;
    std::exit(failures);
  };
  EXPECT_EXIT(runIntoTheLimit(), ::testing::ExitedWithCode(0), "");
  const std::string label = ExampleLabel + EmptyLines(3);
  const std::string labels = s.Labels();
  std::string whole;
  while (whole.size() + label.size() <= labels.size()) whole += label;
  EXPECT_GT(labels.size(), 0u);
  EXPECT_LE(labels.size(), Limit);
  EXPECT_EQ(labels, whole) << "the label file does not hold whole labels only";
}

TEST(ExtractionRun, ShowsCardsWithoutWaitingForKeys) {
  std::vector<EmployerRecord> stored(30, Employer(Example));
  Session s(stored);
  std::vector<int16_t> entries;
  for (int16_t n = 1; n <= 30; ++n) entries.push_back(n);
  s.WriteIndex("local. 3", entries);
  s.Answer("N");
  // Every key read shows the screen once; the cards are shown at the frame
  // rate, and the test clock advances only 1 ms per look.
  const int keyShows = static_cast<int>(s.terminal.keys.size());
  ExtractionRun(s.program);
  EXPECT_TRUE(s.terminal.keys.empty());
  EXPECT_LT(s.terminal.presents - keyShows, 30);
  EXPECT_EQ(s.console.screen.Text(5, 5, 19), "Record No.  30 ");
}

// --- The merge file as CSV -----------------------------------------------------

TEST(ExtractionRun, AMergeFileNamedCsvIsWrittenAsCsv) {
  Session s({Employer(Example), Employer(Other, 'D', 7)});
  s.WriteIndex("local. 3", {1});
  s.WriteIndex("distant. 7", {2});
  const std::filesystem::path csv = s.dir.path() / "Merge.CSV";
  testing_support::WriteText(csv, "an older run\r\n");
  s.Run("N", csv.string());
  EXPECT_EQ(ReadText(csv),
            "\xEF\xBB\xBFpersonnel,company,location,address,city,note,record,code,week,date,email,"
            "phone,web,position\r\n"
            "\"Personnel Dept\",\"Acme Corp\",,\"12 Main St\",\"Springfield, IL 62701\",\"seen in "
            "the Times\","
            "1,\"L\",3,1987-06-15,,,,\r\n"
            "\"Hiring Manager\",\"Globex\",\"Suite 9\",\"1 Elm Rd\",\"Shelbyville, IL "
            "62565\",,2,\"D\",7,1987-06-15,,,,\r\n");
  // Put in place whole: nothing of the writing is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(s.dir.path())) {
    EXPECT_EQ(entry.path().string().find(".new"), std::string::npos) << entry.path();
  }
  // The labels are the label stream as ever.
  EXPECT_EQ(s.Labels(), ExampleLabel + EmptyLines(3) + OtherLabel + EmptyLines(2));
}

// The status rule: a stopped employer, or one paused beyond today, is
// passed over as a deleted record is (no card, merge row, label, history
// date or log row); a pause that ends today or earlier is over. The others
// carry their contact details into the CSV merge file and the log.
TEST(ExtractionRun, StoppedAndPausedEmployersArePassedOver) {
  const struct {
    records::ContactStatus status;
    records::ContactDate pauseUntil;
    bool sent;
  } cases[] = {
      {records::ContactStatus::Active, 0, true},
      {records::ContactStatus::Stop, 0, false},
      {records::ContactStatus::Pause, 19870616, false},
      {records::ContactStatus::Pause, 19870615, true},
      {records::ContactStatus::Pause, 19870101, true},
  };
  std::vector<EmployerRecord> stored;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    Fields f = Example;
    f.company = "Company " + std::to_string(k + 1);
    stored.push_back(Employer(f));
  }
  Session s(stored);
  std::vector<int16_t> all;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    records::ContactDetails details;
    details.email = "jobs@company" + std::to_string(k + 1) + ".example";
    details.position = "welder";
    details.status = cases[k].status;
    details.pauseUntil = cases[k].pauseUntil;
    const auto n = static_cast<int16_t>(k + 1);
    ASSERT_TRUE(records::WriteContact(s.program.store, n, stored[k], details));
    all.push_back(n);
  }
  s.WriteIndex("local. 3", all);
  const std::filesystem::path csv = s.dir.path() / "merge.csv";
  s.Run("N", csv.string());
  const std::string merge = ReadText(csv);
  const std::string log = s.Log();
  int sent = 0;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k + 1);
    const std::string email = "jobs@company" + std::to_string(k + 1) + ".example";
    const std::string row =
        "," + std::to_string(k + 1) + ",\"L\",3,1987-06-15,\"" + email + "\",,,\"welder\"\r\n";
    EXPECT_EQ(merge.find(row) != std::string::npos, cases[k].sent);
    EXPECT_EQ(log.find(",mailed application,seen in the Times," + email + ",,,welder\r\n") !=
                  std::string::npos,
              cases[k].sent);
    const EmployerRecord now = s.Stored(static_cast<int16_t>(k + 1));
    EXPECT_EQ(now.history == stored[k].history, !cases[k].sent);
    sent += cases[k].sent ? 1 : 0;
  }
  EXPECT_EQ(s.Labels().size(), static_cast<std::size_t>(sent) * (ExampleLabel.size() + 6));
}

// An entry left by another employer of the slot is neither used for the
// status nor for the details of the employer there now.
TEST(ExtractionRun, AnEntryOfAnotherEmployerDoesNotCount) {
  Session s({Employer(Example)});
  records::ContactDetails stopped;
  stopped.email = "old@before.example";
  stopped.status = records::ContactStatus::Stop;
  Fields before = Example;
  before.company = "Before Inc";
  ASSERT_TRUE(records::WriteContact(s.program.store, 1, Employer(before), stopped));
  s.WriteIndex("local. 3", {1});
  const std::filesystem::path csv = s.dir.path() / "merge.csv";
  s.Run("N", csv.string());
  EXPECT_NE(ReadText(csv).find(",1,\"L\",3,1987-06-15,,,,\r\n"), std::string::npos);
}

TEST(ExtractionRun, ACsvMergeFileHoldsTheOldOneUntilTheRunIsOver) {
  Session s({Employer(Example), Employer(Other)});
  s.WriteIndex("local. 3", {1, 2});
  const std::filesystem::path csv = s.dir.path() / "merge.csv";
  testing_support::WriteText(csv, "an older run\r\n");
  s.Answer("N", csv.string());
  s.clock.step = 1000;  // every card is shown
  // The second card is drawn while the first row is written: the old file
  // is still the one under the name.
  std::string seen;
  s.terminal.onPresent = [&]() {
    if (seen.empty() && s.console.screen.Text(5, 5, 18) == "Record No.  2 ") seen = ReadText(csv);
  };
  ExtractionRun(s.program);
  EXPECT_EQ(seen, "an older run\r\n");
  EXPECT_EQ(ReadText(csv).substr(0, 3), "\xEF\xBB\xBF");
}

// --- Labels as a PDF of label sheets ----------------------------------------

// Employer `n` of a numbered set: every line names its number.
EmployerRecord Numbered(int n) {
  const std::string k = std::to_string(n);
  return Employer({"Person " + k, "Firm " + k + " Ltd", n % 2 ? "" : "Floor " + k, k + " Main St",
                   "Town, ST " + std::to_string(10000 + n), ""});
}

// The words of `page` that lie inside `box`, top to bottom and left to
// right, joined by blanks; false in `inside` when a word found there
// crosses the box's edge.
std::string WordsIn(const testing_support::PdfPage& page, const LabelBox& box, int& found,
                    bool& inside) {
  std::vector<testing_support::PdfWord> words;
  for (const auto& word : page.words) {
    const double x = (word.xMin + word.xMax) / 2, y = (word.yMin + word.yMax) / 2;
    if (x < box.x || x > box.x + box.width || y < box.y || y > box.y + box.height) continue;
    words.push_back(word);
    inside = inside && word.xMin >= box.x && word.xMax <= box.x + box.width && word.yMin >= box.y &&
             word.yMax <= box.y + box.height;
  }
  std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    return a.yMin + 0.5 < b.yMin || (std::abs(a.yMin - b.yMin) <= 0.5 && a.xMin < b.xMin);
  });
  std::string text;
  for (const auto& word : words) text += (text.empty() ? "" : " ") + word.text;
  found += static_cast<int>(words.size());
  return text;
}

std::string LabelWords(const EmployerRecord& record) {
  std::string text;
  for (const LabelText& line : LabelTexts(record)) text += (text.empty() ? "" : " ") + line.utf8;
  return text;
}

TEST(ExtractionRun, PdfLabelsOnEachSheet) {
  if (!testing_support::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
  struct Case {
    int sheetIndex;
    const char* name;
    int count;
    std::vector<std::string> firstAnswers;
    int firstPosition;
    bool testPage;
    int pages;
  } cases[] = {
      {0, "Avery 5160", 31, {""}, 1, false, 2},
      {0, "Avery 5160", 3, {"29"}, 29, false, 2},
      {1, "Avery 5161", 20, {"0", "21", "x", "1"}, 1, false, 1},
      {2, "Avery L7160", 5, {"t", "18"}, 18, true, 2},
      {3, "Avery L7163", 15, {"14"}, 14, false, 2},
      // Continuous stock: no first-label question.
      {4, "Continuous", 3, {}, 1, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.count) + " labels");
    std::vector<EmployerRecord> stored;
    std::vector<int16_t> entries;
    for (int n = 1; n <= c.count; ++n) {
      stored.push_back(Numbered(n));
      entries.push_back(static_cast<int16_t>(n));
    }
    Session s(stored);
    s.WriteIndex("local. 3", entries);
    const std::filesystem::path pdf = s.dir.path() / "labels.PDF";
    s.AnswerPdf(pdf, c.sheetIndex, c.firstAnswers);
    ExtractionRun(s.program);
    // Every answer was taken; the Epson question was not asked.
    EXPECT_TRUE(s.terminal.keys.empty());
    EXPECT_EQ(s.files.OpenCount(), 1);

    const LabelSheet& sheet = LabelSheets()[static_cast<std::size_t>(c.sheetIndex)];
    ASSERT_EQ(sheet.name, c.name);
    const std::vector<testing_support::PdfPage> pages = testing_support::ReadPdfPages(pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
    for (const auto& page : pages) {
      EXPECT_NEAR(page.width, sheet.pageWidth, 0.01);
      EXPECT_NEAR(page.height, sheet.pageHeight, 0.01);
    }
    const int firstLabelPage = 0;
    // The test sheet is a file of its own beside the labels: one page, the
    // number of each position inside its frame.
    const std::filesystem::path test = s.dir.path() / "labels-test.pdf";
    EXPECT_EQ(std::filesystem::exists(test), c.testPage);
    if (c.testPage) {
      const std::vector<testing_support::PdfPage> testPages = testing_support::ReadPdfPages(test);
      ASSERT_EQ(testPages.size(), 1u);
      int found = 0;
      for (int position = 1; position <= LabelsPerSheet(sheet); ++position) {
        bool inside = true;
        EXPECT_EQ(WordsIn(testPages[0], LabelPosition(sheet, position), found, inside),
                  std::to_string(position));
        EXPECT_TRUE(inside) << position;
      }
      EXPECT_EQ(found, static_cast<int>(testPages[0].words.size()));
    }
    std::vector<int> found(pages.size(), 0);
    for (int index = 0; index < c.count; ++index) {
      const LabelSlot slot = SlotOf(sheet, c.firstPosition, index);
      const std::size_t page = static_cast<std::size_t>(firstLabelPage + slot.sheet);
      bool inside = true;
      EXPECT_EQ(WordsIn(pages[page], LabelPosition(sheet, slot.position), found[page], inside),
                LabelWords(stored[static_cast<std::size_t>(index)]));
      EXPECT_TRUE(inside) << "label " << index + 1;
    }
    // No word stands outside the labels.
    for (std::size_t page = static_cast<std::size_t>(firstLabelPage); page < pages.size(); ++page) {
      EXPECT_EQ(found[page], static_cast<int>(pages[page].words.size())) << "page " << page + 1;
    }
  }
}

// Esc in the sheet menu or at the first-label question gives the run up:
// the merge file and an earlier label sheet file stay as they were, nothing
// is recorded, and false for the main menu.
TEST(ExtractionRun, EscAtTheSheetQuestionsGivesTheRunUp) {
  for (bool atFirstLabel : {false, true}) {
    SCOPED_TRACE(atFirstLabel ? "at the first-label question" : "in the sheet menu");
    Session s({Employer(Example)});
    s.WriteIndex("local. 3", {1});
    testing_support::WriteText(s.merge, "last week\r\n");
    const std::filesystem::path pdf = s.dir.path() / "labels.pdf";
    testing_support::WriteText(pdf, "old sheets");
    s.terminal.TypeLine(s.merge.string());
    s.terminal.TypeLine(pdf.string());
    if (atFirstLabel) {
      s.terminal.Keys({console::KeyReturn});
      s.terminal.Type("1");
    }
    s.terminal.Keys({console::KeyEsc});
    EXPECT_FALSE(ExtractionRun(s.program));
    EXPECT_TRUE(s.terminal.keys.empty());
    EXPECT_EQ(s.files.OpenCount(), 1);
    EXPECT_EQ(s.Merge(), "last week\r\n");
    EXPECT_EQ(ReadText(pdf), "old sheets");
    EXPECT_FALSE(s.LogExists());
    EXPECT_EQ(s.program.store.recordCount, 1);
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"deleted.rec", "employer.dat", "labels.pdf",
                                                   "local. 3", "merge.txt"}));
  }
}

// Leaving the program (Ctrl+C and Y) at the Epson question: the run's files
// are let go, the old merge file stays and nothing is recorded.
TEST(ExtractionRun, LeavingPartWayKeepsNothingOfTheRun) {
  Session s({Employer(Example)});
  s.WriteIndex("local. 3", {1});
  testing_support::WriteText(s.merge, "last week\r\n");
  s.console.onCtrlC = [] { throw console::LeaveRequested{}; };
  s.terminal.TypeLine(s.merge.string());
  s.terminal.TypeLine(s.labels.string());
  s.terminal.Keys({console::KeyCtrlC});
  EXPECT_THROW(ExtractionRun(s.program), console::LeaveRequested);
  EXPECT_EQ(s.files.OpenCount(), 1);
  EXPECT_EQ(s.Merge(), "last week\r\n");
  EXPECT_FALSE(s.LogExists());
}

TEST(ExtractionRun, PdfLabelsEmbedTheirFontAndKeepCodePage437Texts) {
  if (!testing_support::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
  Session s({Employer({"Herr M\x81ller", "Caf\x82 Ma\xE1", "",
                       "\x9C"
                       "5 Rue",
                       "", ""}),
             Employer({std::string(42, 'W'), std::string(42, 'M'), "", "", "", ""})});
  s.WriteIndex("local. 3", {1, 2});
  const std::filesystem::path pdf = s.dir.path() / "labels.pdf";
  s.AnswerPdf(pdf, 0, {""});
  ExtractionRun(s.program);
  const std::string fonts = testing_support::PdfFonts(pdf);
  EXPECT_NE(fonts.find("DejaVuSans "), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("DejaVuSans-Bold "), std::string::npos) << fonts;
  // Every font is embedded: the column "emb" says yes on every font line.
  std::size_t fontLines = 0;
  for (std::size_t at = fonts.find("DejaVu"); at != std::string::npos;
       at = fonts.find("DejaVu", at + 1)) {
    const std::size_t end = fonts.find('\n', at);
    const std::string line = fonts.substr(at, end - at);
    EXPECT_NE(line.find(" yes "), std::string::npos) << line;
    ++fontLines;
  }
  EXPECT_EQ(fontLines, 2u) << fonts;
  const std::vector<testing_support::PdfPage> pages = testing_support::ReadPdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  int found = 0;
  bool inside = true;
  EXPECT_EQ(WordsIn(pages[0], LabelPosition(LabelSheets()[0], 1), found, inside),
            "Herr M\xC3\xBCller Caf\xC3\xA9 Ma\xC3\x9F \xC2\xA3"
            "5 Rue");
  EXPECT_EQ(WordsIn(pages[0], LabelPosition(LabelSheets()[0], 2), found, inside),
            std::string(42, 'W') + " " + std::string(42, 'M'));
  EXPECT_TRUE(inside);
}

TEST(ExtractionRun, APdfThatCannotBeWrittenWholeLeavesTheOldFile) {
  {
    SCOPED_TRACE("the program ends in the middle of the run");
    Session s({Employer(Example), Employer(Other)});
    s.WriteIndex("local. 3", {1, 0, 2});
    const std::filesystem::path pdf = s.dir.path() / "labels.pdf";
    testing_support::WriteText(pdf, "the labels of last week");
    testing_support::WriteText(s.merge, "the letters of last week");
    std::vector<std::string> names = s.Names();
    s.AnswerPdf(pdf, 0, {""});
    EXPECT_THROW(ExtractionRun(s.program), session::ProgramEnd);
    EXPECT_EQ(s.program.errors.lastErrorCode, 63);
    EXPECT_EQ(ReadText(pdf), "the labels of last week");
    EXPECT_EQ(s.Merge(), "the letters of last week");
    // Nothing else but the settings, which keep the sheet chosen.
    names.push_back("marrowick.conf");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(s.Names(), names);
  }
  {
    SCOPED_TRACE("a directory that does not exist");
    Session s({Employer(Example)});
    s.WriteIndex("local. 3", {1});
    const std::filesystem::path pdf = s.dir.path() / "no such directory" / "labels.pdf";
    // The name is asked again; an empty answer gives up, writing nothing.
    s.terminal.TypeLine(s.merge.string());
    s.terminal.TypeLine(pdf.string());
    s.terminal.TypeLine("");
    ExtractionRun(s.program);
    EXPECT_TRUE(s.terminal.keys.empty());
    EXPECT_EQ(s.RowsShowing("Path not found UNRECOVERABLE FILE ERROR will attempt to continue"), 1);
    EXPECT_EQ(s.program.errors.lastErrorCode, 76);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(s.merge));
    EXPECT_EQ(s.files.OpenCount(), 1);
  }
}

// A small tmpfs mounted at `where` for one test, holding `oldFile` ("last
// week") and a filler that takes the rest of it.
struct FullDisk {
  FullDisk(std::filesystem::path at, const std::string& oldFile) : where(std::move(at)) {
    std::filesystem::create_directory(where);
    mounted = ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=16k") == 0;
    if (!mounted) return;
    testing_support::WriteText(where / oldFile, "last week");
    std::ofstream filler(where / "filler", std::ios::binary);
    const std::string block(1024, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  ~FullDisk() {
    if (mounted) ::umount2(where.c_str(), MNT_DETACH);
  }
  std::filesystem::path where;
  bool mounted = false;
};

TEST(ExtractionRun, APdfOnAFullDiskIsTheFullDiskError) {
  Session s({Employer(Example)});
  s.WriteIndex("local. 3", {1});
  FullDisk full(s.dir.path() / "small", "labels.pdf");
  if (!full.mounted) GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  const std::filesystem::path& disk = full.where;
  s.AnswerPdf(disk / "labels.pdf", 0, {""});
  EXPECT_THROW(ExtractionRun(s.program), session::ProgramEnd);
  EXPECT_EQ(s.program.errors.lastErrorCode, 61);
  EXPECT_EQ(s.RowsShowing("disk full. UNRECOVERABLE ERROR"), 1);
  EXPECT_EQ(ReadText(disk / "labels.pdf"), "last week");
  EXPECT_FALSE(std::filesystem::exists(disk / "labels.pdf.new"));
}

TEST(ExtractionRun, TheSheetQuestions) {
  Session s({Employer(Example)});
  s.WriteIndex("local. 3", {1});
  s.terminal.TypeLine(s.merge.string());
  s.terminal.TypeLine((s.dir.path() / "labels.pdf").string());
  // The bar on the second sheet; the questions that follow.
  for (int i = 0; i < 5; ++i) s.terminal.Keys({console::KeyUp});
  s.terminal.Keys({console::KeyDown});
  std::vector<std::string> menu;
  std::set<std::string> rowsSeen;
  s.terminal.onPresent = [&]() {
    if (menu.empty() && s.console.screen.Text(3).find("Which sheet") == 0) {
      for (int row = 1; row <= 13; ++row) menu.push_back(s.console.screen.Text(row));
    }
    for (int row = 1; row <= 25; ++row) {
      std::string text = s.console.screen.Text(row);
      text.erase(text.find_last_not_of(' ') + 1);
      rowsSeen.insert(text);
    }
  };
  s.terminal.Keys({console::KeyReturn});
  s.terminal.TypeLine("99");
  s.terminal.TypeLine("t");
  s.terminal.TypeLine("20");
  ExtractionRun(s.program);
  ASSERT_EQ(menu.size(), 13u);
  EXPECT_EQ(menu[2].substr(0, 38), "Which sheet of labels do you print on?");
  for (const auto& [row, sheet] :
       {std::pair{5, "Avery 5160   US Letter  3 x 10"}, std::pair{7, "Avery 5161"},
        std::pair{9, "Avery L7160  A4"}, std::pair{11, "Avery L7163"},
        std::pair{13, "Continuous   fanfold    1 a page 3 1/2\" x 15/16\""}}) {
    EXPECT_NE(menu[static_cast<std::size_t>(row - 1)].find(sheet), std::string::npos) << row;
  }
  for (const char* row :
       {"First label on the sheet (1-20)? 99", "Type a number from 1 to 20, or T for a test sheet.",
        "First label on the sheet (1-20)? t", "First label on the sheet (1-20)? 20"}) {
    EXPECT_EQ(rowsSeen.count(row), 1u) << row;
  }
  // T wrote the test sheet beside the labels, and said where.
  EXPECT_TRUE(std::filesystem::exists(s.dir.path() / "labels-test.pdf"));
  EXPECT_TRUE(std::any_of(rowsSeen.begin(), rowsSeen.end(), [](const std::string& row) {
    return row.starts_with("The test sheet is in ");
  }));
  EXPECT_EQ(rowsSeen.count("Is this device Epson Compatible (Y,N)?"), 0u);
  EXPECT_EQ(s.terminal.tones, 1);
}

// --- What the run records ------------------------------------------------------

const std::string LogHeader =
    "\xEF\xBB\xBF"
    "date,record,company,personnel,location,address,city,code,week,method,note,email,phone,web,"
    "position\r\n";

// The log row of one employer sent on the session's day, written out here.
std::string LogRow(int n, const Fields& f, const std::string& codeAndWeek) {
  auto cell = [](const std::string& text) {
    return text.find(',') == std::string::npos ? text : "\"" + text + "\"";
  };
  return "1987-06-15," + std::to_string(n) + "," + cell(f.company) + "," + cell(f.personnel) + "," +
         cell(f.location) + "," + cell(f.address) + "," + cell(f.cityStateZip) + "," + codeAndWeek +
         ",mailed application," + cell(f.note) + ",,,,\r\n";
}

// `record` with the session's day (15 June 1987) put in front of its history.
EmployerRecord Applied(EmployerRecord record) {
  record.history = "150687" + record.history.substr(0, 54);
  return record;
}

TEST(ExtractionRun, RecordsEachEmployerSentInItsHistoryAndTheLog) {
  EmployerRecord example = Employer(Example);
  example.history = "010687" + std::string(48, ' ') + "251286";
  const EmployerRecord other = Employer(Other, 'D', 7);
  const EmployerRecord deleted = Employer(Other, '\\', 0);
  Session s({example, other, deleted});
  s.WriteIndex("local. 3", {1, 3, 1});
  s.WriteIndex("distant. 7", {2});
  s.Run("N");
  EXPECT_EQ(s.Stored(1), Applied(example));
  EXPECT_EQ(s.Stored(2), Applied(other));
  EXPECT_EQ(s.Stored(3), deleted);
  const std::string firstRun = LogHeader + LogRow(1, Example, "L,3") + LogRow(2, Other, "D,7");
  EXPECT_EQ(s.Log(), firstRun);

  // The same day again (the printer jammed): the letters and labels go out
  // again, the histories and the log stay as they are.
  s.Run("N");
  EXPECT_EQ(s.Merge(), ExampleMerge + OtherMerge);
  EXPECT_EQ(s.Stored(1), Applied(example));
  EXPECT_EQ(s.Stored(2), Applied(other));
  EXPECT_EQ(s.Log(), firstRun);

  // A week later: one more date in each history, one more row each.
  s.clock.date = {6, 22, 1987};
  s.Run("N");
  EmployerRecord later = Applied(example);
  later.history = "220687" + later.history.substr(0, 54);
  EXPECT_EQ(s.Stored(1), later);
  std::string secondRun = LogRow(1, Example, "L,3") + LogRow(2, Other, "D,7");
  for (std::size_t at = 0; (at = secondRun.find("1987-06-15", at)) != std::string::npos;) {
    secondRun.replace(at, 10, "1987-06-22");
  }
  EXPECT_EQ(s.Log(), firstRun + secondRun);
}

TEST(ExtractionRun, NothingIsRecordedOfARunCutShort) {
  // Record 1 goes out, then a bad entry ends the program.
  Session s({Employer(Example), Employer(Other)});
  s.WriteIndex("local. 3", {1, 0, 2});
  s.Answer("N");
  EXPECT_THROW(ExtractionRun(s.program), session::ProgramEnd);
  EXPECT_EQ(s.Labels(), ExampleLabel + EmptyLines(3));
  records::OpenEmployerFile(s.program.store);
  EXPECT_EQ(s.Stored(1), Employer(Example));
  EXPECT_FALSE(s.LogExists());
}

TEST(ExtractionRun, AnEmployerWhoseLabelFailedIsNotRecorded) {
  // A character device of the test's own that takes no byte (it reports a
  // full device).
  const testing_support::OwnDeviceNode device("full", 7);
  if (!device.made) GTEST_SKIP() << "mknod is not allowed here";
  Session s({Employer(Example)});
  s.WriteIndex("local. 3", {1});
  // A device that fails this way and lets the run go on (an unplugged
  // printer is one): each failure is answered by going on.
  int failures = 0;
  s.files.SetFailureHandler([&](platform::ErrorCode) {
    ++failures;
    return platform::ErrorAction::ContinueNext;
  });
  s.labels = device.path;
  s.Run("N");
  EXPECT_GT(failures, 0);
  EXPECT_EQ(s.Merge(), ExampleMerge);
  EXPECT_EQ(s.Stored(1), Employer(Example));
  EXPECT_FALSE(s.LogExists());
}

TEST(ExtractionRun, ContractorsAndAgenciesInTheFirstWeekOfTheirQuarters) {
  // Record 1 a contractor, 2 an agency, 3 a local employer of cycle week 3.
  const Fields contractor{"Pat Lee", "Temps Co", "", "1 Oak Rd", "Austin, TX 78701", ""};
  const Fields agency{"Desk", "Hire Agency", "", "9 Pine St", "Reno, NV 89501", ""};
  struct Case {
    int16_t weekOfYear;
    std::vector<int> extracted;  // after the local employer
  } cases[] = {
      {52, {1}}, {1, {}}, {13, {2}}, {14, {}}, {26, {1}}, {27, {}}, {39, {2}}, {40, {}}, {12, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("week of the year " + std::to_string(c.weekOfYear));
    Session s({Employer(contractor, 'C', 5), Employer(agency, 'A', 2), Employer(Example)});
    s.program.schedule.weekOfYear = c.weekOfYear;
    s.program.schedule.weekOfQuarter = static_cast<int16_t>(c.weekOfYear % 13 + 1);
    s.WriteIndex("local. 3", {3});
    s.WriteIndex("contract.or", {1, 2});
    s.WriteIndex("agency", {2, 1});
    s.Run("N");
    std::string merge = ExampleMerge;
    for (int n : c.extracted) merge += MergeLine(Employer(n == 1 ? contractor : agency));
    EXPECT_EQ(s.Merge(), merge);
  }
}

// --- Letters as a PDF ------------------------------------------------------

// The words of a page, top to bottom and left to right, joined by blanks.
std::string PageWords(const testing_support::PdfPage& page) {
  bool inside = true;
  int found = 0;
  return WordsIn(page, LabelBox{0.0, 0.0, page.width, page.height}, found, inside);
}

const std::string LetterSettings =
    "name = Jo Bloggs\nstreet = 1 High St\ncity = Townsville TV1 2AB\n";
const std::string ShortLetter =
    "Subject: Application to {{company}}\n"
    "\n"
    "{{#personnel}}Dear {{personnel}},{{/personnel}}{{^personnel}}Dear Sir or "
    "Madam,{{/personnel}}\n"
    "\n"
    "I write to {{company}} on {{date}}.\n"
    "\n"
    "Yours faithfully,\n";

// A run of letters and labels: the settings and `letter` in the data
// directory, the letters to "letters.pdf", labels as PDF on the first sheet.
struct LetterSession : Session {
  LetterSession(const std::vector<EmployerRecord>& stored, const std::string& letter)
      : Session(stored) {
    testing_support::WriteText(dir.path() / "marrowick.conf", LetterSettings);
    testing_support::WriteText(dir.path() / "letter.txt", letter);
  }
  // The answers up to the first label; then a key for the closing screen.
  void AnswerLetters() {
    terminal.TypeLine(letters.string());
    terminal.TypeLine(labelsPdf.string());
    for (int i = 0; i < 5; ++i) terminal.Keys({console::KeyUp});
    terminal.Keys({console::KeyReturn});
    terminal.TypeLine("");
    terminal.TypeLine("");
  }
  std::filesystem::path letters = dir.path() / "letters.pdf";
  std::filesystem::path labelsPdf = dir.path() / "labels.pdf";
};

TEST(ExtractionRun, LettersAndLabelsInOneRun) {
  if (!testing_support::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
  const EmployerRecord renee =
      Employer({"Ms Ren\x82"
                "e O'Brien",
                "Stra\xE1"
                "e & Co",
                "", "12 Main St", "Springfield, IL 62701", ""});
  const EmployerRecord byHand = Employer({"", "Globex", "", "", "", "by hand"});
  LetterSession s({renee, byHand, Employer(Other)}, ShortLetter);
  s.WriteIndex("local. 3", {1, 2, 3});
  s.AnswerLetters();
  ExtractionRun(s.program);
  EXPECT_TRUE(s.terminal.keys.empty());
  EXPECT_EQ(s.files.OpenCount(), 1);

  // One page a letter, each with its employer's block and its own body.
  const std::vector<testing_support::PdfPage> pages = testing_support::ReadPdfPages(s.letters);
  ASSERT_EQ(pages.size(), 3u);
  const std::string sender = "Jo Bloggs 1 High St Townsville TV1 2AB 15 June 1987 ";
  EXPECT_EQ(PageWords(pages[0]), sender +
                                     "Ms Ren\xC3\xA9"
                                     "e O'Brien Stra\xC3\x9F"
                                     "e & Co 12 Main St Springfield, IL 62701 "
                                     "Application to Stra\xC3\x9F"
                                     "e & Co Dear Ms Ren\xC3\xA9"
                                     "e O'Brien, I write to Stra\xC3\x9F"
                                     "e & Co on 15 June 1987. Yours faithfully, Jo Bloggs");
  EXPECT_EQ(PageWords(pages[1]),
            sender +
                "Globex Application to Globex Dear Sir or Madam, I write to Globex on "
                "15 June 1987. Yours faithfully, Jo Bloggs");
  EXPECT_EQ(PageWords(pages[2]),
            sender +
                "Hiring Manager Globex Suite 9 1 Elm Rd Shelbyville, IL 62565 "
                "Application to Globex Dear Hiring Manager, I write to Globex on "
                "15 June 1987. Yours faithfully, Jo Bloggs");
  const platform::Paper paper = platform::SystemPaper();
  for (const auto& page : pages) {
    EXPECT_NEAR(page.width, paper == platform::Paper::A4 ? 595.276 : 612.0, 0.01);
    EXPECT_NEAR(page.height, paper == platform::Paper::A4 ? 841.89 : 792.0, 0.01);
  }
  // Every face is embedded.
  const std::string fonts = testing_support::PdfFonts(s.letters);
  std::size_t fontLines = 0;
  for (std::size_t at = fonts.find("DejaVu"); at != std::string::npos;
       at = fonts.find("DejaVu", at + 1)) {
    const std::string line = fonts.substr(at, fonts.find('\n', at) - at);
    EXPECT_NE(line.find(" yes "), std::string::npos) << line;
    ++fontLines;
  }
  EXPECT_GE(fontLines, 2u) << fonts;

  // The employer without an address gets a letter but no label.
  const std::vector<testing_support::PdfPage> sheets = testing_support::ReadPdfPages(s.labelsPdf);
  ASSERT_EQ(sheets.size(), 1u);
  int found = 0;
  bool inside = true;
  EXPECT_EQ(WordsIn(sheets[0], LabelPosition(LabelSheets()[0], 1), found, inside),
            LabelWords(renee));
  EXPECT_EQ(WordsIn(sheets[0], LabelPosition(LabelSheets()[0], 2), found, inside),
            LabelWords(Employer(Other)));
  EXPECT_EQ(found, static_cast<int>(sheets[0].words.size()));

  // The letters replace the merge data; all three are logged, one as "no address".
  EXPECT_FALSE(std::filesystem::exists(s.merge));
  const std::string log = s.Log();
  EXPECT_NE(log.find(",1,Stra\xC3\x9F"
                     "e & Co,Ms Ren\xC3\xA9"
                     "e O'Brien,,12 Main St,\"Springfield, IL 62701\",L,3,"
                     "mailed application,,"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(",2,Globex,,,,,L,3,no address,by hand,"), std::string::npos) << log;
  EXPECT_NE(log.find(",3,Globex,Hiring Manager,Suite 9,1 Elm Rd,\"Shelbyville, IL "
                     "62565\",L,3,mailed application,"),
            std::string::npos)
      << log;
  EXPECT_EQ(s.Stored(2).history.substr(0, 8), s.Stored(1).history.substr(0, 8));

  // The closing screen says what was made.
  const int row = s.RowStartingWith("The run is over.");
  ASSERT_GT(row, 0);
  // Its sentence is broken between words to fit the screen.
  EXPECT_EQ(
      s.RowsShowing("3 letters in letters.pdf (3 pages), 2 labels on 1 sheet of Avery 5160 in"), 1);
  EXPECT_EQ(s.RowsShowing("labels.pdf; 3 applications logged"), 1);
  EXPECT_EQ(s.RowsShowing("1 employer has no address: no label"), 1);
}

TEST(ExtractionRun, ParagraphsOfALetterAreWrappedAndJustifiedInsideTheMargins) {
  if (!testing_support::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
  std::string body;
  for (int paragraph = 1; paragraph <= 3; ++paragraph) {
    for (int word = 1; word <= 60; ++word)
      body += "word" + std::to_string(paragraph) + "x" + std::to_string(word) + " ";
    body.back() = '\n';
  }
  LetterSession s({Employer(Example)}, "Subject: Three paragraphs\n\n" + body);
  s.WriteIndex("local. 3", {1});
  s.AnswerLetters();
  ExtractionRun(s.program);
  const std::vector<testing_support::PdfPage> pages = testing_support::ReadPdfPages(s.letters);
  ASSERT_EQ(pages.size(), 1u);
  const double left = 72.0, right = pages[0].width - 72.0;
  // The words of the body by line: their line's top, left to right.
  std::map<int, std::vector<testing_support::PdfWord>> lines;
  int bodyWords = 0;
  for (const auto& word : pages[0].words) {
    EXPECT_GE(word.xMin, left - 0.5) << word.text;
    EXPECT_LE(word.xMax, right + 0.5) << word.text;
    if (!word.text.starts_with("word")) continue;
    ++bodyWords;
    lines[static_cast<int>(std::lround(word.yMin))].push_back(word);
  }
  EXPECT_EQ(bodyWords, 180);
  // Each paragraph takes several lines; every line but a paragraph's last
  // reaches the right margin.
  std::map<char, int> linesOf;
  for (auto& [top, words] : lines) {
    std::sort(words.begin(), words.end(),
              [](const auto& a, const auto& b) { return a.xMin < b.xMin; });
    const char paragraph = words.front().text[4];
    ++linesOf[paragraph];
    EXPECT_NEAR(words.front().xMin, left, 0.5);
    const bool last = words.back().text.ends_with("x60");
    if (!last) {
      EXPECT_NEAR(words.back().xMax, right, 0.5) << words.back().text;
    } else {
      EXPECT_LT(words.back().xMax, right - 5.0);
    }
  }
  for (char paragraph : {'1', '2', '3'}) EXPECT_GE(linesOf[paragraph], 3) << paragraph;
}

TEST(ExtractionRun, ARefusedTemplateWritesNothing) {
  LetterSession s({Employer(Example)}, "Subject: x\n\nDear {{nmae}},\n");
  s.WriteIndex("local. 3", {1});
  testing_support::WriteText(s.letters, "last week's letters");
  const std::vector<std::string> names = s.Names();
  // The name is asked again; an empty answer gives up.
  s.terminal.TypeLine(s.letters.string());
  s.terminal.TypeLine("");
  ExtractionRun(s.program);
  EXPECT_TRUE(s.terminal.keys.empty());
  EXPECT_EQ(s.RowsShowing("letter.txt line 3: unknown field {{nmae}}"), 1);
  // The label device was never asked for.
  EXPECT_EQ(s.RowStartingWith("Enter the device name"), 0);
  EXPECT_EQ(ReadText(s.letters), "last week's letters");
  EXPECT_EQ(s.Names(), names);
  EXPECT_EQ(s.files.OpenCount(), 1);
}

TEST(ExtractionRun, LettersOnAFullDiskLeaveTheOldFile) {
  LetterSession s({Employer(Example), Employer(Other)}, ShortLetter);
  s.WriteIndex("local. 3", {1, 2});
  FullDisk full(s.dir.path() / "small", "letters.pdf");
  if (!full.mounted) GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  const std::filesystem::path& disk = full.where;
  s.letters = disk / "letters.pdf";
  s.AnswerLetters();
  EXPECT_THROW(ExtractionRun(s.program), session::ProgramEnd);
  EXPECT_EQ(s.program.errors.lastErrorCode, 61);
  EXPECT_EQ(s.RowsShowing("disk full. UNRECOVERABLE ERROR"), 1);
  EXPECT_EQ(ReadText(disk / "letters.pdf"), "last week");
  EXPECT_FALSE(std::filesystem::exists(disk / "letters.pdf.new"));
  EXPECT_FALSE(s.LogExists());
}

TEST(ExtractionRun, ARunWithLettersThatFindsNobodySaysWhenTheNextAreDue) {
  // The first of the next weeks whose cycle week is not this run's (3).
  int nextWeek = 0;
  for (const char* day : {"06-22-1987", "06-29-1987"}) {
    nextWeek = calendar::ComputeSchedule(day).cycleWeek;
    if (nextWeek != 3) break;
  }
  LetterSession s({Employer(Example, 'L', static_cast<int16_t>(nextWeek)),
                   Employer(Other, 'L', static_cast<int16_t>(nextWeek))},
                  ShortLetter);
  s.AnswerLetters();
  ExtractionRun(s.program);
  EXPECT_TRUE(s.terminal.keys.empty());
  EXPECT_GT(s.RowStartingWith("The run is over."), 0);
  EXPECT_EQ(s.RowsShowing("Nobody is due this week; the next employers are due in week " +
                          std::to_string(nextWeek) + " (2 employers)"),
            1);
  EXPECT_FALSE(s.LogExists());
  EXPECT_EQ(s.files.OpenCount(), 1);
}

}  // namespace
}  // namespace app

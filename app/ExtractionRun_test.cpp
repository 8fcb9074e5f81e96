// The weekly extraction run on a data directory in a temporary directory:
// the merge file and the label stream (a plain file as the device) are
// compared byte for byte with what the fixtures call for.
#include "app/ExtractionRun.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ErrorHandler.h"
#include "app/Program.h"
#include "app/WorkLog.h"
#include "calendar/Calendar.h"
#include "console/Console.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "records/History.h"
#include "tests/support/TempDir.h"
#include "text/NumberText.h"
#include "tests/support/TestTerminal.h"

namespace app {
namespace {

using records::EmployerRecord;
using testing_support::FixedClock;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::TestTerminal;

const std::string FileNotFound = "file not found UNRECOVERABLE FILE ERROR will attempt to continue";
const std::string EpsonBytes = "\x1b" "C\x06\x1b" "A\x0a\x1b" "M\x1bx\x01";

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
  return std::string(static_cast<std::size_t>(t), ' ') + text +
         std::string(42 - text.size(), ' ');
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
const Fields Example{"Personnel Dept", "Acme Corp", "", "12 Main St", "Springfield, IL 62701",
                     "seen in the Times"};
const std::string ExampleMerge =
    "Personnel Dept\\Acme Corp\\\\12 Main St\\Springfield, IL 62701\\seen in the Times\r\n";
const std::string ExampleLabel = Line(13, "Personnel Dept") + CompanyLine(15, "Acme Corp") +
                                 Line(15, "12 Main St") + Line(9, "Springfield, IL 62701");

const Fields Other{"Hiring Manager", "Globex", "Suite 9", "1 Elm Rd", "Shelbyville, IL 62565", ""};
const std::string OtherMerge = "Hiring Manager\\Globex\\Suite 9\\1 Elm Rd\\Shelbyville, IL 62565\\\r\n";
const std::string OtherLabel = Line(13, "Hiring Manager") + CompanyLine(17, "Globex") +
                               Line(17, "Suite 9") + Line(16, "1 Elm Rd") +
                               Line(9, "Shelbyville, IL 62565");

// A program on a data directory holding `stored` as "employer.dat", set up
// with cycle week 3 and week of the quarter 7.
struct Session {
  explicit Session(const std::vector<EmployerRecord>& stored) {
    testing_support::WriteText(dir.path() / "deleted.rec", " 0 \r\n");
    std::vector<uint8_t> bytes;
    for (const EmployerRecord& record : stored) {
      records::RecordBytes encoded = records::EncodeEmployer(record);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    testing_support::WriteBytes(dir.path() / "employer.dat", bytes);
    program.dataPrefix = dir.Prefix();
    program.store.dataPrefix = dir.Prefix();
    program.schedule = calendar::ComputeSchedule("06-15-1987");
    program.schedule.cycleWeek = 3;
    program.schedule.weekOfQuarter = 7;
    records::LoadDeletedList(program.store);
    records::OpenEmployerFile(program.store);
    program.filesSetUp = true;
  }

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
    term.TypeLine(mergeName.empty() ? merge.string() : mergeName);
    term.TypeLine(labels.string());
    term.TypeLine(epsonAnswer);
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

  TempDir dir;
  std::filesystem::path merge = dir.path() / "merge.txt";
  std::filesystem::path labels = dir.path() / "labels.prn";
  TestTerminal term;
  FixedClock clock{{6, 15, 1987}};
  console::Console console{term, clock};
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
      // Leading blanks, a backslash and the byte 26 inside a field stay.
      {{"  Ann", "A\\B", "x\x1ay", "", "", "  note  end"}, "  Ann\\A\\B\\x\x1ay\\\\\\  note  end\r\n"},
      {{std::string(42, 'p'), "", "", "", "", std::string(70, 'n')},
       std::string(42, 'p') + "\\\\\\\\\\" + std::string(70, 'n') + "\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(MergeLine(Employer(c.fields)), c.line);
}

TEST(LabelLines, TextIsCentredOnColumn21) {
  struct Case {
    int length;
    int blanks;
  } cases[] = {{1, 19},  {2, 19},  {3, 19},  {4, 18}, {5, 17}, {10, 15},
               {20, 10}, {21, 9},  {40, 0},  {41, 0}, {42, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(static_cast<std::size_t>(c.length), 'x');
    std::vector<std::string> lines = LabelLines(Employer({text, "", "", "", "", ""}), false);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], Line(c.blanks, text));
  }
}

TEST(LabelLines, OneWritePerLineAndTheEndOfTheLabel) {
  EmployerRecord record = Employer(Example);
  std::vector<std::string> plain = LabelLines(record, false);
  EXPECT_EQ(plain, (std::vector<std::string>{Line(13, "Personnel Dept"),
                                             CompanyLine(15, "Acme Corp"), Line(15, "12 Main St"),
                                             Line(9, "Springfield, IL 62701"), "\r\n", "\r\n",
                                             "\r\n"}));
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
      {"no address line",
       {"", "", "", "", "", "only a note"},
       "\\\\\\\\\\only a note\r\n",
       "",
       7},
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
      EXPECT_EQ(s.Labels(), epson ? EpsonBytes + c.labelLines + "\f"
                                  : c.labelLines + EmptyLines(c.emptyLines));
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
  // An old merge file of that name is replaced.
  testing_support::WriteText(s.merge, "an older run\r\n");
  s.Run("Y");
  EXPECT_EQ(s.RowsShowing(FileNotFound), 2);
  EXPECT_EQ(s.program.errors.lastErrorCode, 53);
  EXPECT_TRUE(std::filesystem::exists(s.merge));
  EXPECT_EQ(s.Merge(), "");
  EXPECT_EQ(s.Labels(), EpsonBytes);
  const std::string question = "Enter is the Merge file d:\\path\\file.ext you want written ? ";
  EXPECT_EQ(s.console.screen.Text(1, 1, static_cast<int>(question.size())), question);
}

TEST(ExtractionRun, AMissingLocalFileDoesNotStopTheDistantOne) {
  Session s({Employer(Example), Employer(Other, 'D', 7)});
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
  } cases[] = {{"y", true},    {"Y", true}, {" y ", true}, {"yes", false},
               {"Yes", false}, {"N", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.answer + "\"");
    Session s({Employer(Example)});
    s.WriteIndex("local. 3", {1});
    s.Run(c.answer);
    EXPECT_EQ(s.Labels(), c.epson ? EpsonBytes + ExampleLabel + "\f" : ExampleLabel + EmptyLines(3));
  }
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
  EXPECT_THROW(ExtractionRun(s.program), ProgramEnd);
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

// A name that cannot be used shows its message and the question is asked
// again: a usable name then runs as usual; an empty answer ends the run,
// writing nothing, with the message still on the screen above the question.
TEST(ExtractionRun, UnusableNamesAreAskedAgain) {
  struct Case {
    const char* name;
    bool forLabels;  // else the merge file
    std::string answer;
    std::string message;
  } cases[] = {
      {"merge file in a missing folder", false, "no such folder/merge.txt",
       "Path not found UNRECOVERABLE FILE ERROR will attempt to continue"},
      {"merge file that is a folder", false, "folder", AccessError},
      {"merge file nobody may write", false, "read-only.txt", AccessError},
      {"empty merge file name", false, "",
       "Bad file name. UNRECOVERABLE FILE ERROR will attempt to continue"},
      {"label device in a missing folder", true, "no such folder/labels.prn",
       "Path not found UNRECOVERABLE FILE ERROR will attempt to continue"},
      {"label device that is a folder", true, "folder", AccessError},
  };
  for (const Case& c : cases) {
    for (bool giveUp : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (giveUp ? ", then an empty answer" : ", then a usable one"));
      Session s({Employer(Example)});
      s.WriteIndex("local. 3", {1});
      std::filesystem::create_directory(s.dir.path() / "folder");
      testing_support::WriteText(s.dir.path() / "read-only.txt", "keep");
      ::chmod((s.dir.path() / "read-only.txt").c_str(), 0444);
      testing_support::WriteText(s.merge, "last week\r\n");
      const std::string bad = c.answer.empty() ? "" : (s.dir.path() / c.answer).string();
      if (c.forLabels) s.term.TypeLine(s.merge.string());
      s.term.TypeLine(bad);
      if (giveUp) {
        s.term.TypeLine("");
      } else {
        s.term.TypeLine(c.forLabels ? s.labels.string() : s.merge.string());
        if (!c.forLabels) s.term.TypeLine(s.labels.string());
        s.term.TypeLine("N");
      }
      ExtractionRun(s.program);
      EXPECT_TRUE(s.term.keys.empty());
      EXPECT_EQ(s.files.OpenCount(), 1);
      EXPECT_EQ(ReadText(s.dir.path() / "read-only.txt"), "keep");
      EXPECT_FALSE(std::filesystem::exists(s.dir.path() / "no such folder"));
      if (giveUp) {
        // The message, and the same question asked again below it.
        const std::string& question = c.forLabels ? DeviceAsked : MergeAsked;
        EXPECT_EQ(s.RowsShowing(c.message), 1);
        const int messageRow = s.RowStartingWith(c.message);
        EXPECT_EQ(s.RowStartingWith(question, messageRow + 1), messageRow + 1);
        EXPECT_GT(messageRow, s.RowStartingWith(question));
        EXPECT_EQ(s.Merge(), "last week\r\n");
        EXPECT_FALSE(std::filesystem::exists(s.labels));
        EXPECT_EQ(s.Names(), (std::vector<std::string>{"deleted.rec", "employer.dat", "folder",
                                                       "local. 3", "merge.txt", "read-only.txt"}));
      } else {
        EXPECT_EQ(s.Merge(), ExampleMerge);
        EXPECT_EQ(s.Labels(), ExampleLabel + EmptyLines(3));
      }
    }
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
    const std::vector<uint8_t> employers = testing_support::ReadBytes(s.dir.path() / "employer.dat");
    const std::vector<std::string> names = s.Names();

    if (c.forLabels) s.term.TypeLine(s.merge.string());
    s.term.TypeLine((s.dir.path() / c.answer).string());
    s.term.TypeLine("");
    ExtractionRun(s.program);

    EXPECT_EQ(s.RowsShowing(AccessError), 1);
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
  s.term.TypeLine(s.dir.Prefix() + "Donn\x82" "es/lettr\x82.txt");
  s.term.TypeLine("~/labels.prn");
  s.term.TypeLine("N");
  ExtractionRun(s.program);
  if (savedHome) setenv("HOME", home.c_str(), 1); else unsetenv("HOME");
  EXPECT_EQ(ReadText(s.dir.path() / "Donn\u00e9es" / "lettr\u00e9.txt"), ExampleMerge);
  EXPECT_EQ(s.Labels(), ExampleLabel + EmptyLines(3));
  EXPECT_EQ(s.program.errors.lastErrorCode, 53);  // only the missing distant file
}

// Labels a print queue could not print are kept in the data directory; the
// print command runs once, and the screen says where they are.
TEST(ExtractionRun, LabelsThatCouldNotBePrintedAreKept) {
  Session s({Employer(Example)});
  s.WriteIndex("local. 3", {1});
  const std::filesystem::path bin = s.dir.path() / "bin";
  std::filesystem::create_directory(bin);
  testing_support::WriteText(bin / "lp", "#!/bin/sh\necho run >> '" + (bin / "runs").string() +
                                            "'\nexit 1\n");
  std::filesystem::permissions(bin / "lp", std::filesystem::perms::owner_all);
  const char* savedPath = std::getenv("PATH");
  const std::string path = savedPath ? savedPath : "";
  setenv("PATH", bin.c_str(), 1);
  s.term.TypeLine(s.merge.string());
  s.term.TypeLine("lp:");
  s.term.TypeLine("N");
  EXPECT_THROW(ExtractionRun(s.program), ProgramEnd);
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(ReadText(bin / "runs"), "run\n");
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
    } catch (const ProgramEnd&) {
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
  const int keyShows = static_cast<int>(s.term.keys.size());
  ExtractionRun(s.program);
  EXPECT_TRUE(s.term.keys.empty());
  EXPECT_LT(s.term.presents - keyShows, 30);
  EXPECT_EQ(s.console.screen.Text(5, 5, 19), "Record No.  30 ");
}

// --- What the run records ------------------------------------------------------

const std::string LogHeader =
    "\xEF\xBB\xBF" "date,record,company,personnel,location,address,city,code,week,method,note\r\n";

// The log row of one employer sent on the session's day, written out here.
std::string LogRow(int n, const Fields& f, const std::string& codeAndWeek) {
  auto cell = [](const std::string& text) {
    return text.find(',') == std::string::npos ? text : "\"" + text + "\"";
  };
  return "1987-06-15," + std::to_string(n) + "," + cell(f.company) + "," + cell(f.personnel) + "," +
         cell(f.location) + "," + cell(f.address) + "," + cell(f.cityStateZip) + "," + codeAndWeek +
         ",mailed application," + cell(f.note) + "\r\n";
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
  EXPECT_THROW(ExtractionRun(s.program), ProgramEnd);
  EXPECT_EQ(s.Labels(), ExampleLabel + EmptyLines(3));
  records::OpenEmployerFile(s.program.store);
  EXPECT_EQ(s.Stored(1), Employer(Example));
  EXPECT_FALSE(s.LogExists());
}

// A character device of the test's own that takes no byte (it reports a
// full device, like the system's "full" device).
class FullDevice {
 public:
  FullDevice() : path_("/dev/ferlint-test-full-" + std::to_string(::getpid())) {
    made_ = ::mknod(path_.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
  }
  ~FullDevice() {
    if (made_) ::unlink(path_.c_str());
  }
  bool Made() const { return made_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool made_ = false;
};

TEST(ExtractionRun, AnEmployerWhoseLabelFailedIsNotRecorded) {
  FullDevice device;
  if (!device.Made()) GTEST_SKIP() << "mknod is not allowed here";
  Session s({Employer(Example)});
  s.WriteIndex("local. 3", {1});
  // A device that fails this way and lets the run go on (an unplugged
  // printer is one): each failure is answered by going on.
  int failures = 0;
  s.files.SetFailureHandler([&](platform::ErrorCode) {
    ++failures;
    return platform::ErrorAction::ContinueNext;
  });
  s.labels = device.path();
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

}  // namespace
}  // namespace app
// SPDX-License-Identifier: MIT
// The work-search log: rows as spreadsheets read them (quoting, code page
// 437 to UTF-8, trailing blanks, formula signs), and the appending of a
// run's rows to the file (header once, the same day's rows not twice).
#include "app/WorkLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace app {
namespace {

using records::EmployerRecord;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

const std::string Header =
    "\xEF\xBB\xBF"
    "date,record,company,personnel,location,address,city,code,week,method,note,email,phone,web,"
    "position\r\n";

// Builds a record with its texts passed through FitField, as the benchmark database does. The
// location is never set, which is why the expected rows have an empty cell after the personnel.
Application Sent(int16_t number, const std::string& company, char code = 'L', int16_t week = 3,
                 const std::string& personnel = "Ann Smith", const std::string& note = "") {
  Application application;
  application.number = number;
  EmployerRecord& record = application.record;
  record.code = code;
  record.week = week;
  record.personnel = records::FitField(personnel, records::AddressWidth);
  record.company = records::FitField(company, records::AddressWidth);
  record.address = records::FitField("12 Main St", records::AddressWidth);
  record.cityStateZip = records::FitField("Springfield, IL 62701", records::AddressWidth);
  record.note = records::FitField(note, records::NoteWidth);
  return application;
}

Application WithContact(Application application) {
  application.contact.email = "jobs@initech.example";
  application.contact.phone = "+1 555-0100";
  application.contact.web = "https://initech.example/a,b";
  application.contact.position = "Caf\x82 cook";
  return application;
}

TEST(WorkLogRow, CellsAsSpreadsheetsReadThem) {
  struct Case {
    const char* name;
    Application application;
    std::string row;
  } cases[] = {
      {"plain; the city line has its comma quoted", Sent(7, "Acme Corp"),
       "2026-12-05,7,Acme Corp,Ann Smith,,12 Main St,\"Springfield, IL 62701\",L,3,mailed "
       "application,,,,,\r\n"},
      {"quotes doubled", Sent(12, "The \"Best\" Co", 'D', 11, "Ann", "said \"call\""),
       "2026-12-05,12,\"The \"\"Best\"\" Co\",Ann,,12 Main St,\"Springfield, IL 62701\",D,11,"
       "mailed application,\"said \"\"call\"\"\",,,,\r\n"},
      {"code page 437 to UTF-8", Sent(3, "Caf\x82 M\x81ller \xAB\x9C", 'C', 4, "Ren\x82"),
       "2026-12-05,3,Café Müller ½£,René,,12 Main St,\"Springfield, IL 62701\",C,,mailed "
       "application,,,,,\r\n"},
      {"formula signs kept as text", Sent(9, "=SUM(A1)", 'A', 2, "+1 555", "@home -"),
       "2026-12-05,9,'=SUM(A1),'+1 555,,12 Main St,\"Springfield, IL 62701\",A,,mailed application,"
       "'@home -,,,,\r\n"},
      {"contact details after the note", WithContact(Sent(8, "Initech")),
       "2026-12-05,8,Initech,Ann Smith,,12 Main St,\"Springfield, IL 62701\",L,3,mailed "
       "application,,"
       "jobs@initech.example,'+1 555-0100,\"https://initech.example/a,b\",Caf\xC3\xA9 cook\r\n"},
      {"leading blanks stay, zero bytes are blanks", Sent(30, std::string("  Lead\0\0", 8)),
       "2026-12-05,30,  Lead,Ann Smith,,12 Main St,\"Springfield, IL 62701\",L,3,mailed "
       "application,,,,,\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkLogRow("2026-12-05", c.application), c.row);
  }
}

TEST(WorkLogRow, AnEmailSaysHowItWentAndTheAddressUsed) {
  Application written = Sent(7, "Acme Corp");
  written.method = EmailWrittenNotSent;
  written.contact.email = "jobs@acme.example.com";
  EXPECT_EQ(WorkLogRow("2026-12-05", written),
            "2026-12-05,7,Acme Corp,Ann Smith,,12 Main St,\"Springfield, IL 62701\",L,3,"
            "\"e-mail written, not sent\",,jobs@acme.example.com,,,\r\n");
  written.method = EmailedApplication;
  EXPECT_EQ(WorkLogRow("2026-12-05", written),
            "2026-12-05,7,Acme Corp,Ann Smith,,12 Main St,\"Springfield, IL 62701\",L,3,"
            "e-mailed application,,jobs@acme.example.com,,,\r\n");
}

TEST(CsvCells, QuotesUndone) {
  // The third cell is wrapped in quotes and holds two doubled ones, so it reads d "e"; the two
  // commas in a row must still give an empty cell.
  EXPECT_EQ(CsvCells("a,\"b, c\",\"d \"\"e\"\"\",,f"),
            (std::vector<std::string>{"a", "b, c", "d \"e\"", "", "f"}));
}

struct LogFile : ::testing::Test {
  void Append(const std::string& date, const std::vector<Application>& applications) {
    AppendWorkLog(files, 3, path, date, applications);
  }
  // Declared before path, whose initializer calls dir.path(): members are initialized in the order
  // they are declared.
  TempDir dir;
  std::string path = (dir.path() / "worklog.csv").string();
  // A file error reported to this handler fails the test, even when the log's text would still
  // match.
  platform::FileTable files{[](platform::ErrorCode code) {
    ADD_FAILURE() << "error " << code;
    return platform::ErrorAction::ContinueNext;
  }};
};

TEST_F(LogFile, HeaderOnceThenTheRowsOfEachRun) {
  const Application ann = Sent(1, "Acme"), bob = Sent(2, "Globex"), cid = Sent(3, "Initech");
  Append("2026-12-05", {ann, bob});
  EXPECT_EQ(ReadText(path), Header + WorkLogRow("2026-12-05", ann) + WorkLogRow("2026-12-05", bob));
  // Acme was logged a week earlier, but the date is part of the comparison, so it gets a new row.
  Append("2026-12-12", {ann, cid});
  EXPECT_EQ(ReadText(path), Header + WorkLogRow("2026-12-05", ann) + WorkLogRow("2026-12-05", bob) +
                                WorkLogRow("2026-12-12", ann) + WorkLogRow("2026-12-12", cid));
  // Each append must give back the file number it opened.
  EXPECT_EQ(files.OpenCount(), 0);
}

// A log made before the contact columns keeps its header and older rows;
// new rows carry the new columns, and the same day's employers are still
// found among the older rows.
TEST_F(LogFile, AnOlderLogKeepsItsHeader) {
  const std::string older =
      "\xEF\xBB\xBF"
      "date,record,company,personnel,location,address,city,code,week,method,note\r\n"
      "2026-12-05,1,Acme,Ann Smith,,12 Main St,\"Springfield, IL 62701\",L,3,mailed "
      "application,\r\n";
  WriteText(path, older);
  const Application ann = Sent(1, "Acme"), bob = WithContact(Sent(2, "Globex"));
  Append("2026-12-05", {ann, bob});
  EXPECT_EQ(ReadText(path), older + WorkLogRow("2026-12-05", bob));
}

TEST_F(LogFile, TheSameDaysSecondRunAddsOnlyEmployersNotLoggedYet) {
  // The comma puts this company in quotes in the file, so the second run recognizes it only if the
  // logged cell is unquoted before it is compared.
  const Application ann = Sent(1, "Acme, Inc."), bob = Sent(2, "Globex");
  // A slot reused the same day by another employer is another employer.
  const Application other = Sent(1, "Umbrella");
  Append("2026-12-05", {ann});
  Append("2026-12-05", {ann, bob, other, bob});
  EXPECT_EQ(ReadText(path), Header + WorkLogRow("2026-12-05", ann) + WorkLogRow("2026-12-05", bob) +
                                WorkLogRow("2026-12-05", other));
  // With nothing new to add, the file must stay byte for byte the same.
  Append("2026-12-05", {ann, bob});
  EXPECT_EQ(ReadText(path), Header + WorkLogRow("2026-12-05", ann) + WorkLogRow("2026-12-05", bob) +
                                WorkLogRow("2026-12-05", other));
}

// A message left in the outbox and sent by a later run of the same day is
// logged twice, as written and as sent; each only once.
TEST_F(LogFile, AnEmailWrittenAndThenSentTheSameDayHasARowOfEach) {
  Application written = Sent(1, "Acme");
  written.method = EmailWrittenNotSent;
  written.contact.email = "jobs@acme.example.com";
  Application sent = written;
  sent.method = EmailedApplication;
  Append("2026-12-05", {written});
  Append("2026-12-05", {sent, written});
  Append("2026-12-05", {sent});
  EXPECT_EQ(ReadText(path),
            Header + WorkLogRow("2026-12-05", written) + WorkLogRow("2026-12-05", sent));
}

// Also in a new log, one list logs each employer once: a record number
// that comes again is the same employer only with the same company.
TEST_F(LogFile, OneListLogsEachEmployerOnce) {
  const Application ann = Sent(1, "Acme"), other = Sent(1, "Umbrella"), bob = Sent(2, "Globex");
  Append("2026-12-05", {ann, other, ann, bob, bob, other});
  EXPECT_EQ(ReadText(path), Header + WorkLogRow("2026-12-05", ann) +
                                WorkLogRow("2026-12-05", other) + WorkLogRow("2026-12-05", bob));
}

TEST_F(LogFile, RowsOfTheDayAreFoundAcrossALongLog) {
  // More than one block of earlier days before today's rows.
  std::string text = Header;
  for (int i = 0; i < 2000; ++i)
    text += WorkLogRow("2026-11-28", Sent(static_cast<int16_t>(i + 1), "Old"));
  const Application ann = Sent(5, "Acme");
  for (int i = 0; i < 1000; ++i)
    text += WorkLogRow("2026-12-05", Sent(static_cast<int16_t>(i + 100), "Early"));
  text += WorkLogRow("2026-12-05", ann);
  ASSERT_GT(text.size(), 3u * 64 * 1024);
  WriteText(path, text);
  const Application first = Sent(100, "Early"), old = Sent(1, "Old");
  Append("2026-12-05", {first, ann, old});
  EXPECT_EQ(ReadText(path), text + WorkLogRow("2026-12-05", old));
}

TEST_F(LogFile, ALogSavedWithoutItsLastLineEnd) {
  WriteText(path,
            "\xEF\xBB\xBF"
            "date,record\r\n2026-11-28,4");
  const Application ann = Sent(1, "Acme");
  Append("2026-12-05", {ann});
  EXPECT_EQ(ReadText(path),
            "\xEF\xBB\xBF"
            "date,record\r\n2026-11-28,4\r\n" +
                WorkLogRow("2026-12-05", ann));
}

// The rows of a day, read as the log may have been saved back by a
// spreadsheet: another separator, other date forms, anywhere in the log.
TEST(ReadWorkLogOfDay, ReadsTheFormsASpreadsheetSavesIn) {
  struct Case {
    const char* what;
    std::string log;
    bool dayFirst;
    std::set<WorkLogRowKey> keys;
    char separator;
  };
  // Rows without a method cell are of mailed applications.
  const std::set<WorkLogRowKey> ann = {{"1", "Acme", "mailed application"}};
  const std::vector<Case> cases = {
      {"as written", Header + WorkLogRow("2026-12-05", Sent(1, "Acme")), false, ann, ','},
      {"semicolons, no byte-order mark",
       "date;record;company\r\n2026-12-05;1;Acme\r\n2026-12-06;2;\"Globex; Ltd\"\r\n", false, ann,
       ';'},
      {"tabs, quoted date", "Date\tRecord\tCompany\n\"2026-12-05\"\t1\tAcme\n", false, ann, '\t'},
      {"month first", "date,record,company\r\n12/5/2026,1,Acme\r\n5/12/2026,2,Globex\r\n", false,
       ann, ','},
      {"day first", "date,record,company\r\n5/12/2026,1,Acme\r\n12/5/2026,2,Globex\r\n", true, ann,
       ','},
      {"two-digit year, leading zeros", "date,record,company\r\n12/05/26,1,Acme\r\n", false, ann,
       ','},
      {"before a later day (a clock that was ahead)",
       "date,record,company\r\n2026-12-05,1,Acme\r\n2027-05-20,2,Globex\r\n2026-12-04,3,"
       "Initech\r\n",
       false, ann, ','},
      {"a quoted line break", "date,record,company,note\r\n2026-12-05,1,Acme,\"two\r\nlines\"\r\n",
       false, ann, ','},
      {"blanks around the date", "date,record,company\r\n 2026-12-05 ,1,Acme\r\n", false, ann, ','},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WorkLogOfDay day = ReadWorkLogOfDay(c.log, "2026-12-05", c.dayFirst);
    EXPECT_TRUE(day.readable);
    EXPECT_EQ(day.keys, c.keys);
    EXPECT_EQ(day.separator, c.separator);
    EXPECT_FALSE(day.partialRow);
  }
  for (const char* unreadable :
       {"record,date\r\n1,2026-12-05\r\n", "date,record\r\n31.12.2026,1\r\n",
        "date,record\r\n2026-12-05,1\r\n2026.12.06,2\r\n", "date,record\r\n2026-13-05,1\r\n",
        "date,record\r\n2026-12-32,1\r\n", "a spreadsheet of its own\r\n"}) {
    SCOPED_TRACE(unreadable);
    EXPECT_FALSE(ReadWorkLogOfDay(unreadable, "2026-12-05").readable);
  }
}

// A last row an append cut short (fewer cells than the header) is not read
// and is cut back before the next rows; a whole last row without its line
// end gets one.
TEST_F(LogFile, APartialLastRowIsCutBackBeforeTheNextRows) {
  const std::string earlier = Header + WorkLogRow("2026-12-05", Sent(1, "Acme"));
  const std::string cut = WorkLogRow("2026-12-05", Sent(2, "Globex")).substr(0, 25);
  WriteText(path, earlier + cut);
  const WorkLogOfDay day = ReadWorkLogOfDay(earlier + cut, "2026-12-05");
  EXPECT_TRUE(day.partialRow);
  EXPECT_EQ(day.wholeLength, static_cast<int64_t>(earlier.size()));
  const WorkLogWrite write =
      AppendWorkLog(files, 3, path, "2026-12-05", {Sent(1, "Acme"), Sent(2, "Globex")});
  EXPECT_TRUE(write.cutPartialRow);
  EXPECT_EQ(write.rowsAdded, 1);
  EXPECT_EQ(ReadText(path), earlier + WorkLogRow("2026-12-05", Sent(2, "Globex")));
  // Once only: the next append finds nothing to cut.
  EXPECT_FALSE(AppendWorkLog(files, 3, path, "2026-12-06", {Sent(1, "Acme")}).cutPartialRow);
}

// A last row that has every cell but no line end: a stop inside its last
// cell leaves the start of the program's own row, which is finished before
// the next rows; a user's own row (other text) is left as it is.
TEST_F(LogFile, ALastRowCutInsideItsLastCellIsFinished) {
  Application initech = WithContact(Sent(8, "Initech"));
  initech.contact.position = "Cook, nights";  // quoted: a comma in it
  const std::string earlier = Header + WorkLogRow("2026-12-04", Sent(1, "Acme"));
  const std::string row = WorkLogRow("2026-12-05", initech);
  const std::size_t lastCell = row.rfind(",\"Cook");
  struct Case {
    const char* name;
    std::size_t kept;  // bytes of the row left
  } cases[] = {
      {"after the separator", lastCell + 1},
      {"after the opening quote", lastCell + 2},
      {"inside the quotes, before the comma", lastCell + 6},
      {"inside the quotes, after the comma", lastCell + 7},
      {"before the closing quote", row.size() - 3},
      {"before the line end", row.size() - 2},
      {"between CR and LF", row.size() - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cut = row.substr(0, c.kept);
    const WorkLogOfDay day = ReadWorkLogOfDay(earlier + cut, "2026-12-05");
    ASSERT_TRUE(day.readable);
    EXPECT_FALSE(day.partialRow);
    EXPECT_EQ(day.unendedNumber, 8);
    EXPECT_EQ(RestOfUnendedRow(day, initech), row.substr(c.kept));
    WriteText(path, earlier + cut);
    EXPECT_TRUE(FinishUnendedRow(files, 3, path, day.wholeLength, RestOfUnendedRow(day, initech)));
    EXPECT_EQ(ReadText(path), earlier + row);
  }
  // A user's own rows: another text in its last cell, another company,
  // another record number.
  Application cook = initech, initrode = initech, nine = initech;
  cook.contact.position = "Cook, ni";
  initrode.record.company = records::FitField("Initrode", records::AddressWidth);
  nine.number = 9;
  for (const Application& own : {cook, initrode, nine}) {
    const std::string ownRow = WorkLogRow("2026-12-05", own);
    SCOPED_TRACE(ownRow);
    const WorkLogOfDay day =
        ReadWorkLogOfDay(earlier + ownRow.substr(0, ownRow.size() - 2), "2026-12-05");
    EXPECT_FALSE(day.partialRow);
    EXPECT_EQ(day.unendedNumber, own.number);
    EXPECT_EQ(RestOfUnendedRow(day, initech), "");
  }
  // A log that ends in its line end has no such row.
  EXPECT_EQ(ReadWorkLogOfDay(earlier + row, "2026-12-05").unendedNumber, 0);
}

// A log saved back with semicolons gets its rows with semicolons; one whose
// form cannot be read gets nothing.
TEST_F(LogFile, RowsFollowTheLogsFormOrAreNotWrittenAtAll) {
  WriteText(path, "date;record;company\r\n2026-12-05;1;Acme\r\n");
  EXPECT_EQ(
      AppendWorkLog(files, 3, path, "2026-12-05", {Sent(1, "Acme"), Sent(2, "Globex")}).rowsAdded,
      1);
  // The city cell holds a comma: quoted, as ever.
  EXPECT_EQ(ReadText(path),
            "date;record;company\r\n2026-12-05;1;Acme\r\n"
            "2026-12-05;2;Globex;Ann Smith;;12 Main St;\"Springfield, IL 62701\";L;3;mailed "
            "application;;;;;\r\n");
  const std::string foreign = "date,record\r\n31.12.2026,1\r\n";
  WriteText(path, foreign);
  EXPECT_EQ(AppendWorkLog(files, 3, path, "2026-12-05", {Sent(1, "Acme")}).result,
            WorkLogWrite::Result::Unreadable);
  EXPECT_EQ(ReadText(path), foreign);
}

// A last line of 100 MiB (a sparse file: its hole reads as zero bytes, no
// line end in it) is a damaged end: found in the first block read, nothing
// appended, the file as it was; so is a last line of 1 MiB in a log read
// whole. A long line among whole rows, ending in a
// line end within its last block, is read past as a row of another day.
TEST_F(LogFile, ADamagedEndIsFoundAtOnceAndNothingIsAppended) {
  WriteText(path, Header + WorkLogRow("2026-11-28", Sent(1, "Old")));
  const auto whole = std::filesystem::file_size(path);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(whole + 100 * 1024 * 1024)), 0);
  EXPECT_EQ(AppendWorkLog(files, 3, path, "2026-12-05", {Sent(2, "Acme")}).result,
            WorkLogWrite::Result::Damaged);
  EXPECT_EQ(std::filesystem::file_size(path), whole + 100 * 1024 * 1024);
  EXPECT_EQ(files.OpenCount(), 0);
  // The same in a log short enough to be read whole: a last line of 1 MiB.
  const std::string longLast =
      Header + WorkLogRow("2026-11-28", Sent(1, "Old")) + std::string(1024 * 1024, 'x');
  WriteText(path, longLast);
  EXPECT_EQ(AppendWorkLog(files, 3, path, "2026-12-05", {Sent(2, "Acme")}).result,
            WorkLogWrite::Result::Damaged);
  EXPECT_EQ(ReadText(path), longLast);

  const std::string text =
      Header + std::string(70 * 1024, 'x') + "\r\n" + WorkLogRow("2026-12-05", Sent(2, "Acme"));
  WriteText(path, text);
  EXPECT_EQ(AppendWorkLog(files, 3, path, "2026-12-05", {Sent(2, "Acme"), Sent(3, "Bolt")}).result,
            WorkLogWrite::Result::Done);
  EXPECT_EQ(ReadText(path), text + WorkLogRow("2026-12-05", Sent(3, "Bolt")));
}

// The rows of the day are looked for over a window: 32,767 keys at most
// (as many as there are records), and rows of the day beyond them are not
// read. A row of the day found within the window is not logged twice.
TEST_F(LogFile, TheRowsOfTheDayAreReadOverAWindow) {
  std::string text = Header + WorkLogRow("2026-12-05", Sent(1, "Oldest"));
  for (int i = 0; i < 40000; ++i) {
    text += WorkLogRow("2026-12-05",
                       Sent(static_cast<int16_t>(i % 32767 + 1), "Co " + std::to_string(i)));
  }
  WriteText(path, text);
  // "Co 39999" is the last row; "Oldest" lies beyond 32,767 keys.
  EXPECT_EQ(AppendWorkLog(files, 3, path, "2026-12-05", {Sent(7233, "Co 39999"), Sent(1, "Oldest")})
                .rowsAdded,
            1);
  EXPECT_EQ(ReadText(path), text + WorkLogRow("2026-12-05", Sent(1, "Oldest")));
}

}  // namespace
}  // namespace app

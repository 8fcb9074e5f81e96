// SPDX-License-Identifier: MIT
// The work-search report as a command of the real program and of the
// launcher, on a fixed date: what it writes, its exit statuses and its
// one-line reasons.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/PdfReading.h"
#include "tests/support/RealProgram.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tmux.h"
#include "text/CsvText.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

const std::string Launcher = std::string(FERLINT_BINARY_DIR) + "/bin/ferlint";

// Thursday 31 December 2026: the last complete claim week is 20-26 December.
constexpr Date Today{2026, 12, 31};

const std::string Log =
    "\xEF\xBB\xBF"
    "date,record,company,personnel,location,address,city,code,week,method,note\r\n"
    "2026-12-14,1,Acme Tools,Ann Archer,,12 Elm St,\"Springfield, IL 62701\",L,1,mailed "
    "application,\r\n"
    "2026-12-21,1,Acme Tools,Ann Archer,,12 Elm St,\"Springfield, IL 62701\",L,1,mailed "
    "application,\r\n"
    "2026-12-22,2,Bolt Co,Bob Brown,,1 Main St,\"Salem, OR 97301\",L,2,mailed application,\r\n"
    "2026-12-29,3,Cog Inc,Cy,,,,C,,mailed application,\r\n";

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

Ran RunReport(const TempDir& dir, const std::vector<std::string>& arguments,
              const std::string& program = "", const std::vector<std::string>& environment = {}) {
  Launch launch;
  launch.date = Today;
  launch.arguments = arguments;
  launch.program = program;
  launch.environment = environment;
  const fs::path in = dir.path() / "in", out = dir.path() / "out", err = dir.path() / "err";
  WriteText(in, "");
  const int status =
      std::system(("(" + ShellCommand(launch) + ") <" + ShellQuote(in.string()) + " >" +
                   ShellQuote(out.string()) + " 2>" + ShellQuote(err.string()))
                      .c_str());
  Ran ran;
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ran.out = ReadText(out);
  ran.err = ReadText(err);
  return ran;
}

class ReportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FixedDateAvailable()) GTEST_SKIP() << "libfaketime is not installed";
    fs::create_directory(data.path() / "jobs");
    WriteText(data.path() / "jobs" / "worklog.csv", Log);
    prefix = (data.path() / "jobs").string() + "/";
  }
  TempDir data;
  std::string prefix;
};

TEST_F(ReportCommand, WritesTheLastCompleteWeekOrTheDaysAskedFor) {
  const Ran text = RunReport(data, {"--report", "-", prefix});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.err, "");
  EXPECT_TRUE(text.out.starts_with("Work-search report: 2026-12-20 to 2026-12-26\n")) << text.out;
  EXPECT_NE(text.out.find("  2026-12-21 | Acme Tools |"), std::string::npos);
  EXPECT_NE(text.out.find("  2 contacts: 1 new, 1 repeat\n"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("Cog Inc"), std::string::npos);

  // A name with a blank, the days from --from to today.
  const fs::path csvFile = data.path() / "my report.csv";
  const Ran csv = RunReport(data, {"--report", csvFile.string(), "--from", "2026-12-14", prefix});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out + csv.err, "");
  std::string utf16;
  const std::string bytes = ReadText(csvFile);
  const std::vector<text::CsvRow> rows = text::SplitCsv(text::ReadInputText(bytes, utf16).body);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4].fields[2], "Cog Inc");

  // Through the launcher, with an ordinary directory name.
  const Ran launched = RunReport(
      data, {"--report", "-", "--to", "2026-12-16", (data.path() / "jobs").string()}, Launcher);
  EXPECT_EQ(launched.status, 0) << launched.err;
  EXPECT_TRUE(launched.out.starts_with("Work-search report: 2026-12-13 to 2026-12-16\n"))
      << launched.out;
}

TEST_F(ReportCommand, TheSettingsNameTheRuleTheMinimumAndTheWeek) {
  WriteText(data.path() / "jobs" / "marrowick.conf",
            "# mine\nname = Ann Archer\nweek_starts = monday\nweek_minimum = 2\nrepeat_rule = "
            "not_consecutive\n"
            "no such key = 1\n");
  const Ran ran = RunReport(data, {"--report", "-", prefix});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  EXPECT_TRUE(ran.out.starts_with(
      "Work-search report of Ann Archer: 2026-12-21 to 2026-12-27\n"
      "Claim weeks Monday to Sunday. Repeat rule: not_consecutive: not the same "
      "employer in two consecutive weeks.\n"
      "Contacts a week at least: 2. * marks a contact the rule may not count.\n"))
      << ran.out;
  EXPECT_NE(ran.out.find("\n* 2026-12-21 | Acme Tools |"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("\n  2 contacts: 1 new, 1 repeat; 1 count; minimum 2: 1 short\n"),
            std::string::npos)
      << ran.out;

  WriteText(data.path() / "jobs" / "marrowick.conf", "repeat_rule = twice a month\n");
  const Ran refused = RunReport(data, {"--report", "-", prefix});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "ferlint: marrowick.conf: repeat_rule \"twice a month\" is none of none, new_only, "
            "not_consecutive, at_most N in W\n");
  EXPECT_EQ(refused.out, "");
}

// The words of page `p` of `pages`, each followed by a blank, checked for
// the table's header and the page's number out of all.
std::string TablePageWords(const std::vector<PdfPage>& pages, std::size_t p) {
  std::string words;
  for (const PdfWord& word : pages[p].words) words += word.text + " ";
  SCOPED_TRACE("page " + std::to_string(p + 1) + ": " + words);
  for (const char* heading :
       {"Date", "Employer", "Address", "Contact", "Person", "Method", "Position", "Result"}) {
    EXPECT_NE(words.find(std::string(heading) + " "), std::string::npos) << heading;
  }
  EXPECT_NE(words.find("Page " + std::to_string(p + 1) + " of " + std::to_string(pages.size())),
            std::string::npos);
  return words;
}

// A week of 90 contacts runs over pages: every page carries the table's
// header and its number, every contact and the totals are there.
TEST_F(ReportCommand, PdfOfAWeekOverSeveralPages) {
  if (!PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils are not installed";
  std::string log = Log;
  for (int k = 1; k <= 90; ++k) {
    log += "2026-12-23," + std::to_string(100 + k) + ",Firm" + std::to_string(k) +
           " Ltd,Pat,,1 Road,\"Town, ST\",L,1,"
           "mailed application,\r\n";
  }
  WriteText(data.path() / "jobs" / "worklog.csv", log);
  WriteText(data.path() / "jobs" / "marrowick.conf", "name = Ann Ærcher\nweek_minimum = 5\n");
  const fs::path pdf = data.path() / "report.pdf";
  const Ran ran = RunReport(data, {"--report", pdf.string(), prefix});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out + ran.err, "");
  const std::vector<PdfPage> pages = ReadPdfPages(pdf);
  ASSERT_GE(pages.size(), 2u);
  std::string all;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_GT(pages[p].width, pages[p].height);
    all += TablePageWords(pages, p);
  }
  EXPECT_NE(all.find("Work-search report of Ann Ærcher: 2026-12-20 to 2026-12-26"),
            std::string::npos);
  for (int k = 1; k <= 90; ++k)
    EXPECT_NE(all.find("Firm" + std::to_string(k) + " Ltd"), std::string::npos) << k;
  EXPECT_NE(all.find("Acme Tools"), std::string::npos);
  EXPECT_NE(all.find("92 contacts: 91 new, 1 repeat; minimum 5: reached"), std::string::npos);
  EXPECT_NE(PdfFonts(pdf).find("DejaVu"), std::string::npos);
}

// Three weeks of the same 120 employers, one of them with an accented name
// and one with an address broken into two lines in its column: the cells
// that come again are drawn from the layouts the document kept, and every
// page still numbers itself out of the right total, every contact is there
// in date order each week, and the totals and the accented name read back.
TEST_F(ReportCommand, PdfOfWeeksThatRepeatTheirEmployersOverManyPages) {
  if (!PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils are not installed";
  std::string log = "date,record,company,personnel,location,address,city,code,week,method,note\r\n";
  const auto company = [](int k) {
    return (k == 7 ? "\xC3\x86r\xC3\xB8 Stra\xC3\x9F"
                     "e Firm"
                   : "Firm") +
           std::to_string(k) + " Ltd";
  };
  for (const char* day : {"2026-12-08", "2026-12-15", "2026-12-22"}) {
    for (int k = 1; k <= 120; ++k) {
      const std::string address =
          k == 9 ? "1234 Long Road Industrial Estate Wrapping" : std::to_string(k) + " Road";
      log += std::string(day) + "," + std::to_string(k) + "," + company(k) + ",Pat,," + address +
             ",\"Town, ST\",L,1,mailed application,\r\n";
    }
  }
  WriteText(data.path() / "jobs" / "worklog.csv", log);
  const fs::path pdf = data.path() / "weeks.pdf";
  const Ran ran = RunReport(
      data, {"--report", pdf.string(), "--from", "2026-12-06", "--to", "2026-12-26", prefix});
  ASSERT_EQ(ran.status, 0) << ran.err;
  const std::vector<PdfPage> pages = ReadPdfPages(pdf);
  ASSERT_GE(pages.size(), 8u);
  std::string all;
  for (std::size_t p = 0; p < pages.size(); ++p) all += TablePageWords(pages, p);
  std::size_t at = 0;
  for (const char* week : {"2026-12-06", "2026-12-13", "2026-12-20"}) {
    at = all.find(std::string("Week Sunday ") + week, at);
    ASSERT_NE(at, std::string::npos) << week;
    for (int k = 1; k <= 120; ++k) {
      const std::size_t found = all.find(company(k) + " ", at);
      ASSERT_NE(found, std::string::npos) << week << " " << company(k);
      at = found;
    }
    EXPECT_NE(all.find(week == std::string("2026-12-06") ? "120 contacts: 120 new, 0 repeats"
                                                         : "120 contacts: 0 new, 120 repeats",
                       at),
              std::string::npos)
        << week;
  }
  // The long address: its last word on a line of its own below the first.
  double first = -1.0, last = -1.0;
  for (const PdfWord& word : pages[0].words) {
    if (word.text == "Industrial" && first < 0) first = word.yMin;
    if (word.text.starts_with("Wrapping") && last < 0) last = word.yMin;
  }
  EXPECT_GT(last, first + 5.0);
}

// A long report as a PDF (some 300 kB) to a disk of 64 kB that fills up
// while its pages are shown on the document's own thread (the first bytes
// go out after 256 kB): the command fails with its one-line reason, the old
// report stays as it was and nothing else is left beside it.
TEST_F(ReportCommand, PdfToAFullDiskKeepsTheOldReport) {
  std::string log = Log;
  for (int k = 1; k <= 7000; ++k) {
    log += "2026-12-23," + std::to_string(100 + k) + ",Firm" + std::to_string(k) + " Ltd,Pat " +
           std::to_string(k) + ",," + std::to_string(k) +
           " Road,\"Town, ST\",L,1,mailed application,\r\n";
  }
  WriteText(data.path() / "jobs" / "worklog.csv", log);
  const fs::path out = data.path() / "small";
  fs::create_directory(out);
  SmallDisk disk(out);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  const fs::path pdf = out / "report.pdf";
  WriteText(pdf, "old report");
  const Ran ran = RunReport(data, {"--report", pdf.string(), prefix});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out, "");
  EXPECT_NE(ran.err.find("disk full"), std::string::npos) << ran.err;
  EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
  EXPECT_EQ(ReadText(pdf), "old report");
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(out))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"report.pdf"});
}

// The size of each page of `pdf` as pdfinfo gives it ("Page    1 size:
// 792 x 612 pts (letter)"): width, height and the paper's name.
struct PdfInfoPage {
  double width = 0.0, height = 0.0;
  std::string paper;
};
std::vector<PdfInfoPage> PdfInfoPages(const fs::path& pdf) {
  const std::string info =
      RunCommand("pdfinfo -f 1 -l 100000 " + ShellQuote(pdf.string()) + " 2>&1");
  static const std::regex line(
      R"re(Page +[0-9]+ size: +([0-9.]+) x ([0-9.]+) pts(?: \(([^)]*)\))?)re");
  std::vector<PdfInfoPage> pages;
  for (std::sregex_iterator it(info.begin(), info.end(), line), end; it != end; ++it) {
    pages.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
  }
  return pages;
}

// The report on each paper the system may name: every page landscape of
// that paper, and every word (the title that wraps across the page, the
// cells that wrap in their columns, the page numbers at the right) inside
// the half-inch margins of that page, the page number against the right one.
TEST_F(ReportCommand, PdfOnA4AndLetterPaperStaysInsideTheMargins) {
  if (!PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils are not installed";
  std::string log = Log;
  for (int k = 1; k <= 60; ++k) {
    log += "2026-12-23," + std::to_string(100 + k) + ",Firm" + std::to_string(k) +
           " Consolidated Holdings Ltd,"
           "Patricia Longname-Smythe,Building " +
           std::to_string(k) +
           ",1234 Long Road Industrial Estate,"
           "\"Springfield-on-the-Marsh, Hampshire SO40 2XX\",L,1,mailed application,\r\n";
  }
  WriteText(data.path() / "jobs" / "worklog.csv", log);
  std::string name = "Ann";
  for (int k = 0; k < 20; ++k) name += " Wordy";
  WriteText(data.path() / "jobs" / "marrowick.conf", "name = " + name + "\n");
  constexpr double Margin = 36.0, Slack = 0.5;
  const struct {
    const char* papersize;
    double width, height;
    const char* paper;
  } cases[] = {
      {"a4", 841.89, 595.28, "A4"},
      {"letter", 792.0, 612.0, "letter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.papersize);
    const fs::path pdf = data.path() / (std::string(c.papersize) + ".pdf");
    const Ran ran = RunReport(data, {"--report", pdf.string(), prefix}, "",
                              {std::string("PAPERSIZE=") + c.papersize});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::vector<PdfInfoPage> sizes = PdfInfoPages(pdf);
    const std::vector<PdfPage> pages = ReadPdfPages(pdf);
    ASSERT_GE(pages.size(), 2u);
    ASSERT_EQ(sizes.size(), pages.size());
    std::string all;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      EXPECT_NEAR(sizes[p].width, c.width, 0.01);
      EXPECT_NEAR(sizes[p].height, c.height, 0.01);
      EXPECT_EQ(sizes[p].paper, c.paper);
      double right = 0.0;
      for (const PdfWord& word : pages[p].words) {
        EXPECT_GE(word.xMin, Margin - Slack) << word.text;
        EXPECT_LE(word.xMax, c.width - Margin + Slack) << word.text;
        EXPECT_GE(word.yMin, Margin - Slack) << word.text;
        EXPECT_LE(word.yMax, c.height - Margin + Slack) << word.text;
        right = std::max(right, word.xMax);
        all += word.text + " ";
      }
      EXPECT_GT(right, c.width - Margin - 2.0) << "the page number stands against the right margin";
    }
    for (int k = 1; k <= 60; ++k)
      EXPECT_NE(all.find("Firm" + std::to_string(k) + " "), std::string::npos) << k;
    EXPECT_NE(all.find("62 contacts: 61 new, 1 repeat"), std::string::npos);
  }
}

TEST_F(ReportCommand, RefusalsSayWhyOnOneLine) {
  const std::string log = ReadText(data.path() / "jobs" / "worklog.csv");
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--report"},
       "ferlint: --report needs a value; usage: ferlint --report FILE [--from YYYY-MM-DD] "
       "[--to YYYY-MM-DD] [DATA_DIRECTORY]\n"},
      {{"--report", "r.doc", prefix},
       "ferlint: the report's name r.doc must end in .pdf, .csv or .txt (or be -)\n"},
      {{"--report", "r.txt", "--from", "12/1/2026", prefix},
       "ferlint: --from 12/1/2026 is not a date of the form YYYY-MM-DD\n"},
      {{"--report", "r.txt", "--from", "2026-12-20", "--to", "2026-12-01", prefix},
       "ferlint: --from 2026-12-20 is after --to 2026-12-01\n"},
      {{"--report", "r.txt", "--week", "1", prefix},
       "ferlint: unknown option --week; usage: ferlint --report FILE [--from YYYY-MM-DD] [--to "
       "YYYY-MM-DD] "
       "[DATA_DIRECTORY]\n"},
      {{"--report", "r.txt", prefix, prefix},
       "ferlint: one data directory at most; usage: ferlint --report FILE "
       "[--from YYYY-MM-DD] [--to YYYY-MM-DD] [DATA_DIRECTORY]\n"},
      {{"--report", prefix + "worklog.csv", prefix},
       "ferlint: the report cannot be written over " + prefix +
           "worklog.csv, a file of the data directory\n"},
      {{"--report", prefix + "no such folder/r.txt", prefix},
       "ferlint: cannot write " + prefix + "no such folder/r.txt: Path not found\n"},
      {{"--report", "r.txt", data.path().string() + "/elsewhere/"},
       "ferlint: no worklog.csv and no employer.dat in " + data.path().string() + "/elsewhere/\n"},
  };
  for (const Case& c : cases) {
    const Ran ran = RunReport(data, c.arguments);
    EXPECT_EQ(ran.status, 1) << c.error;
    EXPECT_EQ(ran.err, c.error);
    EXPECT_EQ(ran.out, "");
  }
  EXPECT_EQ(ReadText(data.path() / "jobs" / "worklog.csv"), log);
  EXPECT_FALSE(fs::exists(data.path() / "r.txt"));

  const Ran launched =
      RunReport(data, {"--report", "r.txt", (data.path() / "nowhere").string()}, Launcher);
  EXPECT_EQ(launched.status, 1);
  EXPECT_EQ(launched.err,
            "ferlint: there is no data directory " + (data.path() / "nowhere").string() + "\n");
}

}  // namespace

// SPDX-License-Identifier: MIT
// The work-search report from the main menu, in a real terminal (tmux,
// xterm-256color, 31 December 2026): F6, the days asked with their
// defaults, a date refused, a data file refused as the report's name, the
// report written and said, back to the menu; Esc at a day's question
// goes back to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

class ReportScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
    WriteEmployers(data.path() / "employer.dat",
                   {Employer('L', 1, "Ann Archer", "Acme Tools", "", "12 Elm St",
                             "Springfield, IL 62701", "")});
    WriteText(data.path() / "deleted.rec", DeletedRecText({}));
    WriteText(data.path() / "worklog.csv",
              "\xEF\xBB\xBF"
              "date,record,company,personnel,location,address,city,code,week,method,note\r\n"
              "2026-12-21,1,Acme Tools,Ann Archer,,12 Elm St,\"Springfield, IL 62701\",L,1,mailed "
              "application,\r\n");
  }
  TempDir data, work;
};

TEST_F(ReportScreen, F6AtTheMainMenuWritesTheReport) {
  Launch launch;
  launch.date = {2026, 12, 31};
  launch.arguments = {ProgramPath(), data.Prefix()};
  ProgramSession s(launch, "xterm-256color", work.path());
  ASSERT_TRUE(ToAddQuestion(s)) << s.ScreenText();
  ASSERT_TRUE(ToExtractionRun(s)) << s.ScreenText();
  s.Line("");
  ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForAt(25, 1, "F9 creation menu (Create, Load)   F6 work-search report"))
      << s.ScreenText();
  s.Keys({"F6"});
  ASSERT_TRUE(s.WaitForAt(1, 1, "Work-search report")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForAt(3, 1, "From (YYYY-MM-DD, Return for 2026-12-20)?")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForAt(25, 5, "Esc goes back to the menu, writing nothing")) << s.ScreenText();
  s.Line("20/12/2026");
  ASSERT_TRUE(s.WaitForAt(24, 1, "20/12/2026 is not a date of the form YYYY-MM-DD"))
      << s.ScreenText();
  s.Line("");
  ASSERT_TRUE(s.WaitForAt(4, 1, "To (YYYY-MM-DD, Return for 2026-12-26)?")) << s.ScreenText();
  s.Line("");
  ASSERT_TRUE(s.WaitFor("Report file name (.pdf to print, .csv, .txt)?")) << s.ScreenText();
  s.Line(data.Prefix() + "worklog.csv");
  ASSERT_TRUE(s.WaitFor("Path/File access error")) << s.ScreenText();
  s.Line((work.path() / "report.doc").string());
  ASSERT_TRUE(s.WaitFor("The name must end in .pdf, .csv or .txt")) << s.ScreenText();
  const fs::path report = work.path() / "report.txt";
  s.Line(report.string());
  ASSERT_TRUE(s.WaitFor("1 week, 1 contact.")) << s.ScreenText();
  ASSERT_TRUE(s.WaitFor("The report of 2026-12-20 to 2026-12-26 is in")) << s.ScreenText();
  ASSERT_TRUE(s.WaitFor("press RETURN/ENTER to continue")) << s.ScreenText();
  const std::string text = ReadText(report);
  EXPECT_TRUE(text.starts_with("Work-search report: 2026-12-20 to 2026-12-26\n")) << text;
  EXPECT_NE(text.find("  2026-12-21 | Acme Tools | 12 Elm St, Springfield, IL 62701 |"),
            std::string::npos)
      << text;
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants")) << s.ScreenText();
  // Esc at a day's question goes back to the menu with nothing written.
  const fs::file_time_type written = fs::last_write_time(report);
  s.Keys({"F6"});
  ASSERT_TRUE(s.WaitForAt(3, 1, "From (YYYY-MM-DD, Return for 2026-12-20)?")) << s.ScreenText();
  s.Line("");
  ASSERT_TRUE(s.WaitForAt(4, 1, "To (YYYY-MM-DD, Return for 2026-12-26)?")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForAt(25, 5, "Esc goes back to the menu, writing nothing")) << s.ScreenText();
  s.Keys({"Escape"});
  ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants")) << s.ScreenText();
  EXPECT_EQ(fs::last_write_time(report), written);
  s.Type("5");
  s.Keys({"Enter"});
  const std::optional<int> status = s.WaitForExit();
  ASSERT_TRUE(status.has_value()) << s.ScreenText();
  EXPECT_EQ(*status, 0);
}

}  // namespace

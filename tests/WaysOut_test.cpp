// SPDX-License-Identifier: MIT
// The ways out of every screen, in a real terminal (tmux, xterm-256color,
// 15 June 1987): Ctrl+C asking whether to leave (and ending as Quit does),
// Ctrl+Z and Ctrl+\ answered with a tone, Esc at the number questions and
// in the creation menu, the creation menu reached from the main menu with
// F9 and a Load from there, Ctrl+C in the loader; and the program in a
// terminal of 80 x 24 that does not grow, and in one of 120 x 40.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using records::EmployerRecord;

const Date Day{1987, 6, 15};
constexpr int CycleWeek = 4;
constexpr const char* LeaveQuestion = "Leave ferlint? Work is saved as by Quit (Y,N)?";

EmployerRecord Ann() {
  return Employer('L', CycleWeek, "Ann Archer", "Acme Tools", "", "12 Elm St",
                  "Springfield, IL 62701", "");
}
EmployerRecord Bob() {
  return Employer('L', CycleWeek, "Bob Baker", "Baker Bros", "", "4 Ash Ave", "Salem, OR 97301",
                  "");
}

class WaysOut : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
    WriteEmployers(data.path() / "employer.dat", {Ann(), Bob()});
    WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  }

  std::unique_ptr<ProgramSession> Start(int columns = 80, int rows = 25) {
    Launch launch;
    launch.date = Day;
    launch.arguments = {ProgramPath(), data.Prefix()};
    return std::make_unique<ProgramSession>(launch, "xterm-256color", work.path(), columns, rows);
  }

  // From the Add question through Edit and Delete (Esc at both) and the
  // run given up at its first question (an empty answer), to the main menu,
  // which says that nothing was written.
  static bool ToMainMenu(ProgramSession& s) {
    if (!s.WaitFor("any more to add (Y,N)?")) return false;
    s.Line("n");
    if (!s.WaitFor("What record do you want to edit 0 for none?")) return false;
    s.Escape();
    if (!s.WaitFor("What record do you what to Delete 0 for none?")) return false;
    s.Escape();
    if (!s.WaitFor("you want written ?")) return false;
    s.Line("");
    return s.WaitForAt(3, 1, "Nothing was written.") &&
           s.WaitFor("5. Quit this weeks job applicants");
  }

  // From the start into a new record's form, `typed` in its Personnel.
  static bool ToPersonnelTyped(ProgramSession& s, const std::string& typed) {
    if (!ToAddQuestion(s)) return false;
    s.Line("y");
    if (!s.WaitFor("Extraction code")) return false;
    s.Keys({"Enter", "Enter"});
    s.Type(typed);
    return s.WaitForAt(7, 21, typed);
  }

  static void ExpectEnded(ProgramSession& s, int expected) {
    const std::optional<int> status = s.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end:\n" << s.ScreenText();
    EXPECT_EQ(*status, expected);
  }

  // Every file of the data directory with its time of change and bytes.
  std::map<std::string, std::pair<fs::file_time_type, std::string>> Files() const {
    std::map<std::string, std::pair<fs::file_time_type, std::string>> files;
    for (const auto& entry : fs::directory_iterator(data.path())) {
      files[entry.path().filename().string()] = {entry.last_write_time(), ReadText(entry.path())};
    }
    return files;
  }

  TempDir data;
  TempDir work;
};

// Ctrl+C in the entry form asks on row 25; N gives the form back as it was
// and the typing goes on. Ctrl+Z and Ctrl+\ only sound. At the main menu
// Ctrl+C and Y end as Quit does: the deletion made is saved, status 0.
TEST_F(WaysOut, CtrlCAsksAndYEndsAsQuit) {
  auto s = Start();
  ASSERT_TRUE(ToPersonnelTyped(*s, "Cara")) << s->ScreenText();
  s->Keys({"C-c"});
  ASSERT_TRUE(s->WaitForAt(25, 1, LeaveQuestion)) << s->ScreenText();
  s->Type("x");
  s->Type("n");
  s->StartCountingBells();
  s->Keys({"C-z", "'C-\\'"});  // quoted for the shell
  s->Type(" Cole");
  ASSERT_TRUE(s->WaitForAt(7, 21, "Cara Cole")) << s->ScreenText();
  EXPECT_EQ(s->ScreenText().find("Leave ferlint?"), std::string::npos) << s->ScreenText();
  EXPECT_EQ(s->Bells(), 2);
  s->Keys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter"});
  ASSERT_TRUE(s->WaitFor("Is the that entered here complete"));
  s->Type("n");
  ASSERT_TRUE(s->WaitFor("any more to add (Y,N)?"));
  s->Line("n");
  ASSERT_TRUE(s->WaitFor("What record do you want to edit 0 for none?"));
  s->Line("0");
  ASSERT_TRUE(s->WaitFor("What record do you what to Delete 0 for none?"));
  s->Line("2");
  ASSERT_TRUE(s->WaitFor("if not press {n} or {Esc}."));
  s->Type("y");
  ASSERT_TRUE(s->WaitFor("Press {Return/Enter} to delete another record"));
  s->Escape();
  ASSERT_TRUE(s->WaitFor("F9 creation menu (Create, Load)"));
  s->Keys({"C-c"});
  ASSERT_TRUE(s->WaitForAt(25, 1, LeaveQuestion)) << s->ScreenText();
  s->Type("y");
  ExpectEnded(*s, 0);
  EXPECT_EQ(ReadText(data.path() / "deleted.rec"), DeletedRecText({2}));
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat").size(), 2u);
}

// Ctrl+C at the opening screens, before anything is set up: Y ends with
// nothing written.
TEST_F(WaysOut, CtrlCBeforeSetUpWritesNothing) {
  auto s = Start();
  ASSERT_TRUE(s->WaitFor("press return to continue?"));
  s->Line("");
  ASSERT_TRUE(s->WaitFor("press {Return} if you wish to continue or"));
  const auto before = Files();
  s->Keys({"C-c"});
  ASSERT_TRUE(s->WaitForAt(25, 1, LeaveQuestion)) << s->ScreenText();
  s->Type("Y");
  ExpectEnded(*s, 0);
  EXPECT_EQ(Files(), before);
}

// Esc in the creation menu is R: the files are set up and Add begins.
TEST_F(WaysOut, EscInTheCreationMenuReturnsToTheMainProgram) {
  auto s = Start();
  ASSERT_TRUE(ToCreationMenu(*s)) << s->ScreenText();
  s->Escape();
  ASSERT_TRUE(s->WaitFor("any more to add (Y,N)?")) << s->ScreenText();
  ASSERT_TRUE(ToMainMenu(*s)) << s->ScreenText();
  s->Type("5");
  s->Keys({"Enter"});
  ExpectEnded(*s, 0);
}

// F9 at the main menu: the creation menu, Esc back to the main menu, F9
// again and Load: the loader takes over; Ctrl+C and Y there leave it at
// once, without ferlint coming back.
TEST_F(WaysOut, LoadFromTheMainMenuAndCtrlCInTheLoader) {
  auto s = Start();
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  ASSERT_TRUE(ToMainMenu(*s)) << s->ScreenText();
  s->Keys({"F9"});
  ASSERT_TRUE(s->WaitFor("L. Load data from outside source")) << s->ScreenText();
  s->Escape();
  ASSERT_TRUE(s->WaitFor("5. Quit this weeks job applicants")) << s->ScreenText();
  s->Keys({"F9"});
  ASSERT_TRUE(s->WaitFor("L. Load data from outside source")) << s->ScreenText();
  s->Type("l");
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("file name?")) << s->ScreenText();
  s->Keys({"C-c"});
  ASSERT_TRUE(s->WaitForAt(25, 1, "Leave loaddata? Nothing more is written (Y,N)?"))
      << s->ScreenText();
  s->Type("n");
  s->Type("x");
  ASSERT_TRUE(s->WaitFor("file name? x")) << s->ScreenText();
  EXPECT_EQ(s->ScreenText().find("Leave loaddata?"), std::string::npos) << s->ScreenText();
  s->Keys({"C-c"});
  ASSERT_TRUE(s->WaitFor("Leave loaddata?")) << s->ScreenText();
  s->Type("y");
  ExpectEnded(*s, 0);
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat").size(), 2u);
  EXPECT_EQ(ReadText(data.path() / "deleted.rec"), DeletedRecText({}));
}

// Esc in the sheet menu, and later at the first-label question, gives the
// run up: the main menu says so, the merge file and the label sheets of
// last week stay as they were, and nothing is recorded.
TEST_F(WaysOut, TheRunIsGivenUpAtTheSheetQuestions) {
  const fs::path merge = work.path() / "merge.txt";
  const fs::path pdf = work.path() / "labels.pdf";
  WriteText(merge, "last week\r\n");
  WriteText(pdf, "last week's sheets");
  auto s = Start();
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  for (bool atFirstLabel : {false, true}) {
    SCOPED_TRACE(atFirstLabel ? "at the first label" : "in the sheet menu");
    ASSERT_TRUE(ToExtractionRun(*s)) << s->ScreenText();
    s->Line(merge.string());
    ASSERT_TRUE(s->WaitFor("extracted labels to?"));
    s->Line(pdf.string());
    ASSERT_TRUE(s->WaitForAt(
        3, 1, "Which sheet of labels do you print on? (Esc goes back, writing nothing)"))
        << s->ScreenText();
    if (atFirstLabel) {
      s->Keys({"Enter"});
      ASSERT_TRUE(s->WaitFor("First label on the sheet")) << s->ScreenText();
      EXPECT_TRUE(s->WaitForAt(25, 5, "Esc goes back, writing nothing")) << s->ScreenText();
      s->Type("3");
    }
    s->Escape();
    ASSERT_TRUE(s->WaitForAt(3, 1, "Nothing was written.")) << s->ScreenText();
    ASSERT_TRUE(s->WaitFor("5. Quit this weeks job applicants"));
    EXPECT_EQ(ReadText(merge), "last week\r\n");
    EXPECT_EQ(ReadText(pdf), "last week's sheets");
    EXPECT_FALSE(fs::exists(data.path() / "worklog.csv"));
    s->Type("1");
    s->Keys({"Enter"});
  }
  ASSERT_TRUE(s->WaitFor("any more to add (Y,N)?"));
  s->CloseTerminal();
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            (std::vector<EmployerRecord>{Ann(), Bob()}));
}

// In a locale that is not UTF-8 the first screen says so on its row 25,
// where it stays readable (standard error is covered by the screen).
TEST_F(WaysOut, TheFirstScreenWarnsOfALocaleThatIsNotUtf8) {
  Launch launch;
  launch.date = Day;
  launch.arguments = {ProgramPath(), data.Prefix()};
  launch.environment = {"LC_ALL=C"};
  ProgramSession s(launch, "xterm-256color", work.path());
  ASSERT_TRUE(s.WaitForAt(24, 1, "press return to continue?")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForAt(
      25, 1, "Letters outside ASCII need a UTF-8 locale (LANG=C.UTF-8); this one is not."))
      << s.ScreenText();
  s.CloseTerminal();
}

// 80 x 24: every row above the one left out stands where it stands on 25
// rows, and the row-25 hints stay in sight (on the terminal's row 24): the
// Edit question's, the leaving question, the main menu's, the Edit
// question's again when reached from the main menu (alone on its row), and
// the first-label question's.
TEST_F(WaysOut, A24RowTerminalShowsWhatIsAsked) {
  auto s = Start(80, 24);
  ASSERT_TRUE(s->WaitForAt(24, 1, "press return to continue?")) << s->ScreenText();
  s->Line("");
  ASSERT_TRUE(s->WaitFor("press {Return} if you wish to continue or"));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("any more to add (Y,N)?"));
  s->Line("n");
  ASSERT_TRUE(s->WaitForAt(18, 5, "What record do you want to edit 0 for none?"))
      << s->ScreenText();
  EXPECT_TRUE(s->WaitForAt(24, 5, "F2 find by name")) << s->ScreenText();
  s->Keys({"C-c"});
  ASSERT_TRUE(s->WaitForAt(24, 1, LeaveQuestion)) << s->ScreenText();
  s->Type("n");
  ASSERT_TRUE(s->WaitForAt(24, 5, "F2 find by name")) << s->ScreenText();
  s->Line("1");
  ASSERT_TRUE(s->WaitFor("Extraction code")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForAt(7, 21, "Ann Archer")) << s->ScreenText();
  s->Keys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter"});
  ASSERT_TRUE(s->WaitFor("Is the that entered here complete")) << s->ScreenText();
  s->Type("y");
  ASSERT_TRUE(s->WaitForAt(18, 5, "Press {Return/Enter} to edit another record"))
      << s->ScreenText();
  s->Escape();
  ASSERT_TRUE(s->WaitForAt(5, 28, "1. Add data to database")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForAt(1, 1, "Use arrows or first character in menu")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForAt(24, 1, "F9 creation menu (Create, Load)")) << s->ScreenText();
  s->Type("2");
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitForAt(18, 5, "What record do you want to edit 0 for none?"))
      << s->ScreenText();
  ASSERT_TRUE(s->WaitForAt(24, 5, "F2 find by name")) << s->ScreenText();
  EXPECT_EQ(s->Shown().Row(24), "    F2 find by name" + std::string(61, ' '));
  s->Escape();
  ASSERT_TRUE(s->WaitFor("What record do you what to Delete 0 for none?")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForAt(24, 5, "F2 find by name")) << s->ScreenText();
  s->Escape();
  ASSERT_TRUE(s->WaitFor("you want written ?")) << s->ScreenText();
  s->Line((work.path() / "merge.txt").string());
  ASSERT_TRUE(s->WaitFor("extracted labels to?")) << s->ScreenText();
  s->Line((work.path() / "labels.pdf").string());
  ASSERT_TRUE(
      s->WaitForAt(3, 1, "Which sheet of labels do you print on? (Esc goes back, writing nothing)"))
      << s->ScreenText();
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitForAt(3, 1, "First label on the sheet")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForAt(24, 5, "Esc goes back, writing nothing")) << s->ScreenText();
  s->Escape();
  ASSERT_TRUE(s->WaitForAt(3, 1, "Nothing was written.")) << s->ScreenText();
  s->Type("5");
  s->Keys({"Enter"});
  ExpectEnded(*s, 0);
}

// 120 x 40: the screen at the top left, and nothing around it coloured,
// also while a brown form field is typed in.
TEST_F(WaysOut, AWideWindowColoursOnlyTheScreen) {
  auto s = Start(120, 40);
  ASSERT_TRUE(ToPersonnelTyped(*s, "Cara")) << s->ScreenText();
  const ShownScreen shown = s->Shown();
  EXPECT_TRUE(shown.Coloured(7, 21, 42, 9, 6)) << shown.ColoursAlong(7, 1, 120);
  // Around the screen every cell is the terminal's own black (or was never
  // written at all).
  for (int row : {5, 7, 25, 30, 40}) {
    for (int column = row <= 25 ? 81 : 1; column <= 120; ++column) {
      const ShownCell cell = shown.At(row, column);
      EXPECT_TRUE(!cell.captured || cell.background == 0)
          << row << "," << column << ": " << shown.ColoursAlong(row, 1, 120);
    }
  }
  s->CloseTerminal();
}

}  // namespace

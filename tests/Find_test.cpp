// SPDX-License-Identifier: MIT
// Finding an employer by name with the real program in a real terminal
// (tmux, 80 x 25, two terminal types), on a data directory of forty
// employers: F2 at the Edit question, part of a company typed, Down and
// Enter, the form of that record; Esc from the find screen back to the
// question; Ctrl+F at the Delete question, an accented company found by its
// plain letters, its card and the confirmation, the record deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

using namespace testing_support;
using records::EmployerRecord;

constexpr int Black = 0, LightGrey = 7;

class Find : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
    for (int n = 1; n <= 40; ++n) {
      std::string company = "Shop " + std::to_string(n);
      if (n == 9) company = "Acme Corp";
      if (n == 23) company = "Big ACME Tools";
      if (n == 31) company = "Caf\x82 No\x89l";  // code page 437 "Café Noël"
      employers.push_back(Employer('L', 2, "Person " + std::to_string(n), company,
                                   "Dock " + std::to_string(n), std::to_string(n) + " Main St",
                                   "Dayton, OH 45402", ""));
    }
    WriteEmployers(data.path() / "employer.dat", employers);
    WriteText(data.path() / "deleted.rec", " 0 \r\n");
  }

  Launch Start() const {
    Launch launch;
    launch.arguments = {ProgramPath(), data.Prefix()};
    return launch;
  }

  TempDir data;
  TempDir work;
  std::vector<EmployerRecord> employers;
};

TEST_P(Find, FindByNameAtTheEditAndDeleteQuestions) {
  const bool whole = std::string(GetParam()) == "tmux-256color";
  ProgramSession s(Start(), GetParam(), work.path());
  ASSERT_TRUE(ToAddQuestion(s)) << s.ScreenText();
  // The Add question has no hint.
  EXPECT_EQ(s.Shown().Row(25).find("F2"), std::string::npos);
  s.Line("n");

  // Edit: the hint, F2, part of a company, Down, Enter.
  ASSERT_TRUE(s.WaitForAt(25, 5, "F2 find by name")) << s.ScreenText();
  s.Type("5");
  s.Keys({"F2"});
  ASSERT_TRUE(s.WaitFor("Find by name:"));
  ASSERT_TRUE(s.WaitFor("40 of 40 employers"));
  s.Type("acme");
  ASSERT_TRUE(s.WaitFor("2 of 40 employers")) << s.ScreenText();
  {
    ShownScreen shown = s.Shown();
    EXPECT_EQ(shown.Text(1, 1, 18), "Find by name: acme");
    EXPECT_EQ(shown.Text(4, 1, 5), "    9");
    EXPECT_EQ(shown.Text(4, 37, 9), "Acme Corp");
    EXPECT_EQ(shown.Text(5, 1, 5), "   23");
    EXPECT_EQ(shown.Text(5, 37, 14), "Big ACME Tools");
    EXPECT_EQ(shown.Text(6, 1, 20), std::string(20, ' '));
    EXPECT_TRUE(shown.Coloured(4, 1, whole ? 79 : 40, Black, LightGrey))
        << shown.ColoursAlong(4, 1, 80);
    EXPECT_TRUE(shown.Coloured(5, 1, 40, LightGrey, Black)) << shown.ColoursAlong(5, 1, 80);
  }
  s.Keys({"Down"});
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitForAt(5, 5, "Record No.  23 ")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForAt(8, 21, "Big ACME Tools"));
  EXPECT_EQ(s.Shown().Row(25).find("F2"), std::string::npos);
  // Through the form unchanged, accepted, and Edit again.
  for (int field = 0; field < 6; ++field) s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Is the that entered here complete"));
  s.Type("y");
  ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to edit another record"));
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitForAt(25, 5, "F2 find by name"));

  // Esc at the find screen: the question again, nothing typed.
  const std::string asked = s.ScreenText();
  s.Type("12");
  s.Keys({"F2"});
  ASSERT_TRUE(s.WaitFor("Find by name:"));
  s.Type("shop");
  ASSERT_TRUE(s.WaitFor("37 of 40 employers"));
  s.Escape();
  ASSERT_TRUE(s.WaitForAt(18, 5, "What record do you want to edit 0 for none?")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForAt(25, 5, "F2 find by name"));
  EXPECT_EQ(s.ScreenText(), asked);
  s.Line("0");

  // Delete: Ctrl+F, the accented company by its plain letters, Enter.
  ASSERT_TRUE(s.WaitFor("What record do you what to Delete 0 for none?"));
  ASSERT_TRUE(s.WaitForAt(25, 5, "F2 find by name"));
  s.Keys({"C-f"});
  ASSERT_TRUE(s.WaitFor("Find by name:"));
  s.Type("CAFE  noel");
  ASSERT_TRUE(s.WaitFor("1 of 40 employers"));
  EXPECT_EQ(s.Shown().Text(4, 37, 9), "Caf\u00e9 No\u00ebl");
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitForAt(5, 5, "Record No.  31 ")) << s.ScreenText();
  ASSERT_TRUE(
      s.WaitForAt(18, 5, "if this is the record you wish to delete press {y} or {Return/Enter},"));
  EXPECT_TRUE(s.WaitForAt(19, 5, "if not press {n} or {Esc}."));
  EXPECT_TRUE(s.WaitForAt(8, 21, "Caf\u00e9 No\u00ebl"));
  s.Type("y");
  ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to delete another record"));
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat")[30], Deleted(employers[30]));
  // The deleted employer is no longer found.
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitForAt(25, 5, "F2 find by name"));
  s.Keys({"F2"});
  ASSERT_TRUE(s.WaitFor("39 of 39 employers"));
  s.Type("noel");
  ASSERT_TRUE(s.WaitFor("No employer matches."));
  s.Escape();
  ASSERT_TRUE(s.WaitForAt(25, 5, "F2 find by name"));
  s.Line("0");
  ASSERT_TRUE(s.WaitFor("you want written ?"));
  EXPECT_EQ(s.Shown().Row(25).find("F2"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Find, ::testing::Values("tmux-256color", "xterm-256color"));

}  // namespace

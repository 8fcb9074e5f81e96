// SPDX-License-Identifier: MIT
// The second page of the card (contact details, results, status) with the
// real program in a real terminal (tmux, 80 x 25), each session on a day
// fixed from outside the program: a result recorded with F4 and the
// employer stopped, passed over by the run of its week and sent again once
// set active; a pause passed over before its day and ended on it; details
// typed in Add and found with F2 by their e-mail address. The data files
// are checked byte for byte (history dates, merge lines, log rows).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using records::EmployerRecord;

// A Thursday; the same cycle week comes again 35 days later.
constexpr Date Day{2027, 1, 7};

class ContactSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
    const int16_t week = static_cast<int16_t>(ScheduleOn(Day).cycleWeek);
    employers = {
        Employer('L', week, "Ann Archer", "Acme Corp", "", "12 Elm St", "Springfield, IL 62701", ""),
        Employer('L', week, "Bob Baker", "Globex", "Dock 4", "4 Ash Ave", "Salem, OR 97301", "by hand"),
    };
    WriteEmployers(File("employer.dat"), employers);
    WriteText(File("deleted.rec"), DeletedRecText({}));
    WriteIndex(File(LocalIndexName(week)), {1, 2});
  }

  fs::path File(const std::string& name) const { return data.path() / name; }

  std::unique_ptr<ProgramSession> Start(Date date) {
    Launch launch;
    launch.date = date;
    launch.arguments = {ProgramPath(), data.Prefix()};
    return std::make_unique<ProgramSession>(launch, "tmux-256color", work.path());
  }

  // Return at the card's fields until the form's last question, then y.
  static void AcceptTheCard(ProgramSession& s) {
    for (int field = 0; field < 10 && !s.WaitFor("Is the that entered here complete", std::chrono::milliseconds(600));
         ++field) {
      s.Keys({"Enter"});
    }
    ASSERT_TRUE(s.WaitFor("Is the that entered here complete")) << s.ScreenText();
    s.Type("y");
    ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to edit another record")) << s.ScreenText();
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor("What record do you want to edit 0 for none?"));
  }

  // From the Edit question with nothing more to edit, through the run of
  // the week (merge file `merge`), to the end of the program.
  void RunTheWeekAndQuit(ProgramSession& s, const std::string& merge) {
    s.Line("0");
    ASSERT_TRUE(s.WaitFor("What record do you what to Delete 0 for none?"));
    s.Line("");
    ASSERT_TRUE(s.WaitFor("Enter is the Merge file d:\\path\\file.ext you want written ?")) << s.ScreenText();
    s.Line((work.path() / merge).string());
    ASSERT_TRUE(s.WaitFor("Enter the device name you wish to type extracted labels to?"));
    s.Line((work.path() / (merge + ".labels")).string());
    ASSERT_TRUE(s.WaitFor("Is this device Epson Compatible (Y,N)?"));
    s.Line("n");
    ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants")) << s.ScreenText();
    s.Type("5");
    s.Keys({"Enter"});
    std::optional<int> status = s.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
  }

  // To the card of record n at the Edit question.
  static void EditRecord(ProgramSession& s, int n) {
    ASSERT_TRUE(ToAddQuestion(s)) << s.ScreenText();
    s.Line("n");
    ASSERT_TRUE(s.WaitFor("What record do you want to edit 0 for none?"));
    s.Line(std::to_string(n));
    ASSERT_TRUE(s.WaitForAt(5, 5, "Record No.  " + std::to_string(n) + " ")) << s.ScreenText();
  }

  // On the page (F3 from the card's first field): Return past the five
  // texts to the status, which is cleared and typed.
  static void TypeStatus(ProgramSession& s, const std::string& status) {
    s.Keys({"F3"});
    ASSERT_TRUE(s.WaitForAt(5, 25, "Contact details")) << s.ScreenText();
    for (int field = 0; field < 5; ++field) s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor("Type a, p or s.")) << s.ScreenText();
    s.Keys({"C-y"});
    s.Line(status);
  }

  // After a run on `first` that passed employer 2 over: only employer 1
  // has a merge line, a log row and the day in its history.
  void ExpectOnlyTheFirstSent(Date first) {
    EXPECT_EQ(ReadText(work.path() / "merge.txt"), ExpectedMergeLine(employers[0]));
    EXPECT_EQ(ReadText(File("worklog.csv")), ExpectedLogHeader() + ExpectedLogRow(first, 1, employers[0]));
    const std::vector<EmployerRecord> expected = {AppliedOn(employers[0], first), employers[1]};
    EXPECT_EQ(ReadEmployers(File("employer.dat")), expected);
  }

  // After that and a run on `second` that sent both.
  void ExpectBothSentThen(Date first, Date second) {
    EXPECT_EQ(ReadText(work.path() / "merge-2.txt"),
              ExpectedMergeLine(employers[0]) + ExpectedMergeLine(employers[1]));
    const EmployerRecord once = AppliedOn(employers[0], first);
    EXPECT_EQ(ReadText(File("worklog.csv")), ExpectedLogHeader() + ExpectedLogRow(first, 1, employers[0]) +
                                                 ExpectedLogRow(second, 1, once) +
                                                 ExpectedLogRow(second, 2, employers[1]));
    const std::vector<EmployerRecord> expected = {AppliedOn(once, second), AppliedOn(employers[1], second)};
    EXPECT_EQ(ReadEmployers(File("employer.dat")), expected);
  }

  TempDir data;
  TempDir work;
  std::vector<EmployerRecord> employers;
};

// F4 on the card: a result of today, "do not contact", a note; the page
// offers to stop the employer, y. The run of the week passes it over as a
// deleted record: no merge line, no log row, no history date. Five weeks
// later, set active again on its page, the run sends it as before.
TEST_F(ContactSessions, AStoppedEmployerIsPassedOverUntilSetActive) {
  {
    auto s = Start(Day);
    EditRecord(*s, 2);
    s->Keys({"F4"});
    ASSERT_TRUE(s->WaitForAt(21, 5, "Date")) << s->ScreenText();
    EXPECT_EQ(s->Shown().Text(21, 10, 10), IsoText(Day));
    s->Keys({"Enter"});
    s->Line("d");
    s->Line("asked not to write again");
    ASSERT_TRUE(s->WaitFor("Stop writing to this employer?")) << s->ScreenText();
    s->Type("y");
    ASSERT_TRUE(s->WaitForAt(8, 21, "Globex")) << s->ScreenText();
    AcceptTheCard(*s);
    RunTheWeekAndQuit(*s, "merge.txt");
  }
  ExpectOnlyTheFirstSent(Day);

  // The page shows the result and the status; set active again.
  const Date later = AddDays(Day, 35);
  ASSERT_EQ(ScheduleOn(later).cycleWeek, ScheduleOn(Day).cycleWeek);
  {
    auto s = Start(later);
    EditRecord(*s, 2);
    s->Keys({"F3"});
    ASSERT_TRUE(s->WaitForAt(5, 25, "Contact details")) << s->ScreenText();
    EXPECT_NE(s->ScreenText().find(IsoText(Day) + " do not contact asked not to write again"), std::string::npos)
        << s->ScreenText();
    EXPECT_EQ(s->Shown().Text(12, 5, 6), "Status");
    EXPECT_NE(s->Shown().Row(12).find("stop"), std::string::npos) << s->Shown().Row(12);
    s->Keys({"F3"});
    ASSERT_TRUE(s->WaitForAt(8, 21, "Globex")) << s->ScreenText();
    TypeStatus(*s, "a");
    for (int field = 0; field < 2; ++field) s->Keys({"Enter"});
    ASSERT_TRUE(s->WaitForAt(8, 21, "Globex")) << s->ScreenText();
    AcceptTheCard(*s);
    RunTheWeekAndQuit(*s, "merge-2.txt");
  }
  ExpectBothSentThen(Day, later);
}

// Paused until a Thursday: the run of the day before (the same week)
// passes the employer over, the run on the day sends it.
TEST_F(ContactSessions, APauseEndsOnItsDay) {
  const Date until = AddDays(Day, 35);
  const Date before = AddDays(until, -1);
  ASSERT_EQ(ScheduleOn(before).cycleWeek, ScheduleOn(until).cycleWeek);
  {
    auto s = Start(before);
    EditRecord(*s, 2);
    TypeStatus(*s, "p");
    s->Keys({"C-y"});
    s->Line(IsoText(until));
    for (int field = 0; field < 2; ++field) s->Keys({"Enter"});
    ASSERT_TRUE(s->WaitForAt(8, 21, "Globex")) << s->ScreenText();
    AcceptTheCard(*s);
    RunTheWeekAndQuit(*s, "merge.txt");
  }
  ExpectOnlyTheFirstSent(before);
  {
    auto s = Start(until);
    ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
    s->Line("n");
    ASSERT_TRUE(s->WaitFor("What record do you want to edit 0 for none?"));
    RunTheWeekAndQuit(*s, "merge-2.txt");
  }
  ExpectBothSentThen(before, until);
}

// Add: F3 in the company field, an e-mail address and a phone typed on the
// page, F3 back to the card. At the Edit question F2 finds the new employer
// by a part of its e-mail address, and its page shows what was typed.
TEST_F(ContactSessions, DetailsTypedInAddAreFoundByEMail) {
  auto s = Start(Day);
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  s->Line("y");
  ASSERT_TRUE(s->WaitForAt(5, 5, "Record No.  3 ")) << s->ScreenText();
  s->Keys({"Enter"});
  s->Keys({"Enter"});
  s->Line("Cy Cole");
  s->Type("Initech");
  s->Keys({"F3"});
  ASSERT_TRUE(s->WaitForAt(5, 25, "Contact details")) << s->ScreenText();
  s->Line("hr@widgets.example");
  s->Type("555-0199");
  s->Keys({"F3"});
  ASSERT_TRUE(s->WaitForAt(8, 21, "Initech")) << s->ScreenText();
  for (int field = 0; field < 10 && !s->WaitFor("Is the that entered here complete", std::chrono::milliseconds(600));
       ++field) {
    s->Keys({"Enter"});
  }
  ASSERT_TRUE(s->WaitFor("Is the that entered here complete")) << s->ScreenText();
  s->Type("y");
  ASSERT_TRUE(s->WaitFor("Press {Return/Enter} to add another record")) << s->ScreenText();
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitFor("any more to add (Y,N)?")) << s->ScreenText();
  s->Line("n");
  ASSERT_TRUE(s->WaitFor("What record do you want to edit 0 for none?"));
  s->Keys({"F2"});
  ASSERT_TRUE(s->WaitFor("3 of 3 employers")) << s->ScreenText();
  s->Type("widgets");
  ASSERT_TRUE(s->WaitFor("1 of 3 employers")) << s->ScreenText();
  EXPECT_EQ(s->Shown().Text(4, 1, 5), "    3");
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitForAt(5, 5, "Record No.  3 ")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForAt(8, 21, "Initech"));
  s->Keys({"F3"});
  ASSERT_TRUE(s->WaitForAt(5, 25, "Contact details")) << s->ScreenText();
  EXPECT_NE(s->Shown().Row(7).find("hr@widgets.example"), std::string::npos) << s->Shown().Row(7);
  EXPECT_NE(s->Shown().Row(8).find("555-0199"), std::string::npos) << s->Shown().Row(8);
  s->Keys({"F3"});
  ASSERT_TRUE(s->WaitForAt(8, 21, "Initech")) << s->ScreenText();
  AcceptTheCard(*s);
  RunTheWeekAndQuit(*s, "merge.txt");
  // The new employer is stored in the third record, the details beside it.
  const std::vector<EmployerRecord> stored = ReadEmployers(File("employer.dat"));
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[2].company.substr(0, 8), "Initech ");
  EXPECT_EQ(stored[2].personnel.substr(0, 8), "Cy Cole ");
  EXPECT_TRUE(fs::exists(File("contacts.dat")));
}

}  // namespace

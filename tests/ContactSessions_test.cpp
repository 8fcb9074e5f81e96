// SPDX-License-Identifier: MIT
// The second page of the card (contact details, results, status) with the
// real program in a real terminal (tmux, 80 x 25), each session on a day
// fixed from outside the program: a result recorded with F4 and the
// employer stopped, passed over by the run of its week and sent again once
// set active; a pause passed over before its day and ended on it; details
// typed in Add and found with F2 by their e-mail address; due follow-ups
// named on row 25 and cleared from the F5 list; a record deleted and its
// slot reused by Add without the old details. The data files are checked
// byte for byte (history dates, merge lines, log rows) and the side file
// read back as the program reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/ContactDetails.h"
#include "records/EmployerFile.h"
#include "tests/support/DataFiles.h"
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
        Employer('L', week, "Ann Archer", "Acme Corp", "", "12 Elm St", "Springfield, IL 62701",
                 ""),
        Employer('L', week, "Bob Baker", "Globex", "Dock 4", "4 Ash Ave", "Salem, OR 97301",
                 "by hand"),
    };
    WriteEmployers(File("employer.dat"), employers);
    WriteText(File("deleted.rec"), DeletedRecText({}));
    WriteIndex(File(LocalIndexName(week)), {1, 2});
  }

  fs::path File(const std::string& name) const { return data.path() / name; }

  // The details of record n for the employer `owner`, written as the
  // program writes them (details.Empty(): only read), and read back.
  std::optional<records::ContactDetails> Contact(int16_t n, const EmployerRecord& owner,
                                                 const records::ContactDetails* write = nullptr) {
    platform::FileTable files;
    records::EmployerStore store(files, data.Prefix());
    DataFiles::SetUp(store);
    if (write) {
      EXPECT_TRUE(records::WriteContact(store, n, owner, *write));
    }
    std::optional<records::ContactDetails> read = records::ReadContact(store, n, owner);
    files.CloseAll();
    return read;
  }

  std::unique_ptr<ProgramSession> Start(Date date) {
    Launch launch;
    launch.date = date;
    launch.arguments = {ProgramPath(), data.Prefix()};
    return std::make_unique<ProgramSession>(launch, "tmux-256color", work.path());
  }

  // Return at the card's fields until the form's last question.
  static void ToTheLastQuestion(ProgramSession& s) {
    for (int field = 0; field < 10 && !s.WaitFor("Is the that entered here complete",
                                                 std::chrono::milliseconds(600));
         ++field) {
      s.Keys({"Enter"});
    }
    ASSERT_TRUE(s.WaitFor("Is the that entered here complete")) << s.ScreenText();
  }

  // That, then y, back at the Edit question.
  static void AcceptTheCard(ProgramSession& s) {
    ToTheLastQuestion(s);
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
    RunFromTheDeleteQuestion(s, merge);
  }

  // The same from the Delete question.
  void RunFromTheDeleteQuestion(ProgramSession& s, const std::string& merge) {
    s.Line("");
    ASSERT_TRUE(s.WaitFor("Enter is the Merge file d:\\path\\file.ext you want written ?"))
        << s.ScreenText();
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

  // From the start, y at the Add question: the card of new record n, the
  // code and the week kept as offered.
  static void ToNewCard(ProgramSession& s, int n) {
    ASSERT_TRUE(ToAddQuestion(s)) << s.ScreenText();
    s.Line("y");
    ASSERT_TRUE(s.WaitForAt(5, 5, "Record No.  " + std::to_string(n) + " ")) << s.ScreenText();
    s.Keys({"Enter"});
    s.Keys({"Enter"});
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
    EXPECT_EQ(ReadText(File("worklog.csv")),
              ExpectedLogHeader() + ExpectedLogRow(first, 1, employers[0]));
    const std::vector<EmployerRecord> expected = {AppliedOn(employers[0], first), employers[1]};
    EXPECT_EQ(ReadEmployers(File("employer.dat")), expected);
  }

  // After that and a run on `second` that sent both.
  void ExpectBothSentThen(Date first, Date second) {
    EXPECT_EQ(ReadText(work.path() / "merge-2.txt"),
              ExpectedMergeLine(employers[0]) + ExpectedMergeLine(employers[1]));
    const EmployerRecord once = AppliedOn(employers[0], first);
    EXPECT_EQ(ReadText(File("worklog.csv")),
              ExpectedLogHeader() + ExpectedLogRow(first, 1, employers[0]) +
                  ExpectedLogRow(second, 1, once) + ExpectedLogRow(second, 2, employers[1]));
    const std::vector<EmployerRecord> expected = {AppliedOn(once, second),
                                                  AppliedOn(employers[1], second)};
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
    EXPECT_NE(s->ScreenText().find(IsoText(Day) + " do not contact asked not to write again"),
              std::string::npos)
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
  ToNewCard(*s, 3);
  s->Line("Cy Cole");
  s->Type("Initech");
  s->Keys({"F3"});
  ASSERT_TRUE(s->WaitForAt(5, 25, "Contact details")) << s->ScreenText();
  s->Line("hr@widgets.example");
  s->Type("555-0199");
  s->Keys({"F3"});
  ASSERT_TRUE(s->WaitForAt(8, 21, "Initech")) << s->ScreenText();
  ToTheLastQuestion(*s);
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

// Two follow-ups due: the record questions say so on row 25; F5 lists them
// by record number; C clears the chosen one, Return takes the other to
// the Edit question. The cleared one is gone from the row, the list and the
// side file; the other stays due.
TEST_F(ContactSessions, ADueFollowUpIsShownAndCleared) {
  records::ContactDetails ann;
  ann.followUp = 20270107;
  ann.followUpNote = "send the references";
  records::ContactDetails bob;
  bob.followUp = 20270105;
  bob.followUpNote = "call back after the interview";
  Contact(1, employers[0], &ann);
  Contact(2, employers[1], &bob);
  auto s = Start(Day);
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  s->Line("n");
  ASSERT_TRUE(s->WaitFor("What record do you want to edit 0 for none?"));
  ASSERT_TRUE(s->WaitForAt(25, 5, "F2 find by name   F5 2 follow-ups due")) << s->Shown().Row(25);
  s->Keys({"F5"});
  ASSERT_TRUE(s->WaitForAt(1, 1, "Follow-ups due")) << s->ScreenText();
  {
    ShownScreen shown = s->Shown();
    EXPECT_EQ(shown.Text(3, 1, 46), "  No. Date       Company                  Note");
    EXPECT_EQ(shown.Text(4, 1, 61),
              "    1 2027-01-07 Acme Corp                send the references");
    EXPECT_EQ(shown.Text(5, 1, 71),
              "    2 2027-01-05 Globex                   call back after the interview");
  }
  s->Keys({"Down"});
  s->Type("c");
  ASSERT_TRUE(s->WaitForAt(4, 1, "    1 2027-01-07 Acme Corp")) << s->ScreenText();
  EXPECT_EQ(s->ScreenText().find("Globex"), std::string::npos) << s->ScreenText();
  s->Keys({"Up", "Enter"});
  ASSERT_TRUE(s->WaitForAt(5, 5, "Record No.  1 ")) << s->ScreenText();
  ASSERT_TRUE(s->WaitForAt(8, 21, "Acme Corp"));
  AcceptTheCard(*s);
  ASSERT_TRUE(s->WaitForAt(25, 5, "F2 find by name   F5 one follow-up due")) << s->Shown().Row(25);
  RunTheWeekAndQuit(*s, "merge.txt");
  std::optional<records::ContactDetails> read = Contact(2, employers[1]);
  EXPECT_TRUE(!read || read->followUp == 0) << read->followUp;
  read = Contact(1, employers[0]);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->followUp, 20270107);
  EXPECT_EQ(read->followUpNote, "send the references");
}

// Delete a record whose page holds an e-mail address (looked at with F3 at
// the confirmation), then Add: the new employer takes the freed slot and
// its page is empty; nothing of the old details belongs to it.
TEST_F(ContactSessions, ASlotReusedAfterDeleteShowsNoOldDetails) {
  records::ContactDetails bob;
  bob.email = "bob@globex.example";
  bob.phone = "555-0142";
  Contact(2, employers[1], &bob);
  {
    auto s = Start(Day);
    ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
    s->Line("n");
    ASSERT_TRUE(s->WaitFor("What record do you want to edit 0 for none?"));
    s->Line("0");
    ASSERT_TRUE(s->WaitFor("What record do you what to Delete 0 for none?"));
    s->Line("2");
    ASSERT_TRUE(s->WaitFor("if this is the record you wish to delete")) << s->ScreenText();
    s->Keys({"F3"});
    ASSERT_TRUE(s->WaitFor("Press any key to go back to the card.")) << s->ScreenText();
    EXPECT_NE(s->Shown().Row(7).find("bob@globex.example"), std::string::npos) << s->Shown().Row(7);
    s->Keys({"Enter"});
    ASSERT_TRUE(s->WaitFor("if this is the record you wish to delete")) << s->ScreenText();
    s->Type("y");
    ASSERT_TRUE(s->WaitFor("Press {Return/Enter} to delete another record"));
    s->Keys({"Enter"});
    ASSERT_TRUE(s->WaitFor("What record do you what to Delete 0 for none?"));
    RunFromTheDeleteQuestion(*s, "merge.txt");
  }
  EXPECT_FALSE(Contact(2, employers[1]));
  EXPECT_EQ(ReadText(File("deleted.rec")), DeletedRecText({2}));
  {
    auto s = Start(Day);
    // The same employer again, field for field, so that only the cleared
    // slot keeps the old details away from it.
    ToNewCard(*s, 2);
    for (const char* field :
         {"Bob Baker", "Globex", "Dock 4", "4 Ash Ave", "Salem, OR 97301", "by hand"}) {
      s->Line(field);
    }
    ToTheLastQuestion(*s);
    s->Keys({"F3"});
    ASSERT_TRUE(s->WaitForAt(5, 25, "Contact details")) << s->ScreenText();
    {
      ShownScreen shown = s->Shown();
      for (int row = 7; row <= 11; ++row)
        EXPECT_EQ(shown.Text(row, 19, 40), std::string(40, ' ')) << row;
      EXPECT_EQ(s->ScreenText().find("bob@"), std::string::npos) << s->ScreenText();
      EXPECT_EQ(s->ScreenText().find("555-0142"), std::string::npos) << s->ScreenText();
    }
    s->Keys({"F3"});
    ASSERT_TRUE(s->WaitFor("Is the that entered here complete")) << s->ScreenText();
    s->Type("y");
    ASSERT_TRUE(s->WaitFor("Press {Return/Enter} to add another record")) << s->ScreenText();
    s->Keys({"Enter"});
    ASSERT_TRUE(s->WaitFor("any more to add (Y,N)?")) << s->ScreenText();
    s->Line("n");
    ASSERT_TRUE(s->WaitFor("What record do you want to edit 0 for none?"));
    RunTheWeekAndQuit(*s, "merge-2.txt");
  }
  const std::vector<EmployerRecord> stored = ReadEmployers(File("employer.dat"));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].personnel, employers[1].personnel);
  EXPECT_EQ(stored[1].cityStateZip, employers[1].cityStateZip);
  EXPECT_FALSE(Contact(2, stored[1]));
}

}  // namespace

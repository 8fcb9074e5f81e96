// SPDX-License-Identifier: MIT
// Whole weeks of work with the real program in a real terminal (tmux, 80 x
// 25), under two terminal types, each run on a day fixed from outside the
// program: a database is created, employers of every code are added through
// the form, edited and deleted, and then the weekly extraction is run on
// each week of a whole five-week cycle that also crosses a quarter boundary.
// The five weeks run in a window of 80 x 24 as well, which shows 24 of the
// 25 rows: the same screens, the same rows, the row-25 hints on its last row.
// The screens are checked as text and in colour, and every data file byte
// for byte. Also: the creation menu's Load handing over to a loader, and a
// session ended by closing its terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/FormTyping.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using records::EmployerRecord;

constexpr int Brown = 6, LightGrey = 7, Black = 0, LightBlue = 9, Yellow = 14, White = 15;

int Length(const std::string& ascii) { return static_cast<int>(ascii.size()); }

std::string Num(long long value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}

// The first day of a week whose week of the quarter is 12, on or after
// `from`, and the middle of that seven-day block.
Date MiddleOfWeekTwelve(Date from) {
  for (int offset = 0; offset < 800; ++offset) {
    Date day = AddDays(from, offset);
    if (ScheduleOn(day).weekOfQuarter == 12 && ScheduleOn(AddDays(day, -1)).weekOfQuarter != 12) {
      return AddDays(day, 3);
    }
  }
  ADD_FAILURE() << "no week 12 found";
  return from;
}

// The index files present in a data directory, by name, with their entries.
std::map<std::string, std::vector<int16_t>> IndexFiles(const fs::path& data) {
  std::map<std::string, std::vector<int16_t>> found;
  for (const auto& entry : fs::directory_iterator(data)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("local.", 0) == 0 || name.rfind("distant.", 0) == 0 || name == "agency" ||
        name == "contract.or") {
      found[name] = ReadIndex(entry.path());
    }
  }
  return found;
}

// The colours of a range of cells, with the colours found along the row
// when they differ.
#define EXPECT_COLOURS(shown, row, column, length, foreground, background)   \
  EXPECT_TRUE((shown).Coloured(row, column, length, foreground, background)) \
      << "row " << (row) << " from column " << (column) << ": "              \
      << (shown).ColoursAlong(row, 1, 80)

// A terminal window the sessions run in: its type and its rows (80 columns).
struct Window {
  const char* term;
  int rows;
};
std::string WindowName(const Window& window) {
  std::string name = std::string(window.term) + "_80x" + std::to_string(window.rows);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}
void PrintTo(const Window& window, std::ostream* out) { *out << WindowName(window); }
std::string NameOfWindow(const ::testing::TestParamInfo<Window>& info) {
  return WindowName(info.param);
}

// Sessions of the program on days of a week, in the terminal window the
// test is given; the data and work directories are the test's own.
class WeekSessions : public ::testing::TestWithParam<Window> {
 protected:
  virtual const TempDir& DataDirectory() const = 0;

  const char* Term() const { return GetParam().term; }
  int Rows() const { return GetParam().rows; }
  // Whether the terminal's capture holds every cell (see ShownScreen).
  bool Whole() const { return std::string(Term()) == "tmux-256color"; }
  // The window's row that shows the screen's row 25: its last, as a 24-row
  // window leaves out an empty row above it.
  int HintRow() const { return std::min(Rows(), 25); }

  std::unique_ptr<ProgramSession> Started(const Launch& launch, const fs::path& work) const {
    return std::make_unique<ProgramSession>(launch, Term(), work, 80, Rows());
  }

  void SetUp() override {
    if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  }

  Launch On(Date date) const {
    Launch launch;
    launch.date = date;
    launch.arguments = {ProgramPath(), DataDirectory().Prefix()};
    return launch;
  }
  fs::path File(const std::string& name) const { return DataDirectory().path() / name; }

  // From the start to the Add question, through Enter at both opening screens.
  static void ThroughOpeningScreens(ProgramSession& s) {
    ASSERT_TRUE(ToAddQuestion(s)) << s.ScreenText();
  }

  // From the Add question with nothing to add, through Edit and Delete to
  // the extraction run.
  static void PassToExtraction(ProgramSession& s) {
    s.Line("n");
    ASSERT_TRUE(s.WaitFor("What record do you want to edit 0 for none?"));
    s.Line("0");
    ASSERT_TRUE(s.WaitFor("What record do you what to Delete 0 for none?"));
    s.Line("");
  }

  // The extraction run's answers, then the main menu and Quit.
  static void ExtractAndQuit(ProgramSession& s, const fs::path& merge, const fs::path& labels,
                             bool epson) {
    ASSERT_TRUE(s.WaitFor("Enter is the Merge file d:\\path\\file.ext you want written ?"));
    s.Line(merge.string());
    ASSERT_TRUE(s.WaitFor("Enter the device name you wish to type extracted labels to?"));
    s.Line(labels.string());
    ASSERT_TRUE(s.WaitFor("Is this device Epson Compatible (Y,N)?"));
    s.Line(epson ? "y" : "n");
    ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants"));
    s.Type("5");
    s.Keys({"Enter"});
  }

  static void ExpectEndedWell(ProgramSession& s) {
    std::optional<int> status = s.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(TerminalInLineMode(s.SttyAfterwards())) << s.SttyAfterwards();
  }
};

class Week : public WeekSessions {
 protected:
  const TempDir& DataDirectory() const override { return data; }

  TempDir data;
  TempDir work;
};

// What the stages of the five weeks share under one terminal type: the
// data and work directories, the first week's session while it lasts, and
// what the files should hold by now.
struct FiveWeeksState {
  TempDir data;
  TempDir work;
  std::vector<Date> days;
  std::vector<calendar::ScheduleNumbers> weeks;
  calendar::ScheduleNumbers today{};
  int c0 = 0;
  int previousCycleWeek = 0;  // the week the form suggests
  int nextCycleWeek = 0;
  std::vector<NewEntry> entries;
  std::vector<EmployerRecord> expected;
  std::string log;
  std::map<std::string, std::vector<int16_t>> indexes;
  std::unique_ptr<ProgramSession> session;
  int stagesDone = 0;
  bool failed = false;

  // What a run sent gets the day in its history and a row in the log.
  void Sent(Date day, const std::vector<int>& numbers) {
    for (int n : numbers) {
      log += ExpectedLogRow(day, n, expected[static_cast<std::size_t>(n - 1)]);
      expected[static_cast<std::size_t>(n - 1)] =
          AppliedOn(expected[static_cast<std::size_t>(n - 1)], day);
    }
  }
};

// A whole five-week cycle that crosses a quarter boundary, one test per
// stage, the stages in order on one data directory per terminal type. A
// stage run alone (by a filter) first runs the stages before it; after a
// stage has failed, the later ones are skipped.
class FiveWeeks : public WeekSessions {
 protected:
  static constexpr int Stages = 10;

  static std::map<std::string, std::unique_ptr<FiveWeeksState>>& States() {
    static std::map<std::string, std::unique_ptr<FiveWeeksState>> states;
    return states;
  }
  static void TearDownTestSuite() { States().clear(); }

  FiveWeeksState& State() const {
    std::unique_ptr<FiveWeeksState>& state = States()[WindowName(GetParam())];
    if (!state) state = std::make_unique<FiveWeeksState>();
    return *state;
  }
  const TempDir& DataDirectory() const override { return State().data; }

  // Runs the stages up to `stage` that have not run yet.
  void Reach(int stage) {
    FiveWeeksState& w = State();
    while (w.stagesDone < stage) {
      if (w.failed) GTEST_SKIP() << "an earlier stage of the five weeks failed";
      const int next = w.stagesDone + 1;
      SCOPED_TRACE("stage " + std::to_string(next));
      RunStage(next);
      w.stagesDone = next;
      if (HasFailure() || IsSkipped()) w.failed = true;
    }
  }

  void RunStage(int stage) {
    switch (stage) {
      case 1: return TheDatabaseIsCreated();
      case 2: return TheFirstRecordsAreAdded();
      case 3: return MoreRecordsAreAddedFromTheMainMenu();
      case 4: return ARecordIsEdited();
      case 5: return ARecordIsDeletedAndTheFirstWeekRuns();
      default: return TheFollowingWeekRuns(stage - 5);
    }
  }

  void TheDatabaseIsCreated() {
    FiveWeeksState& w = State();
    std::vector<Date>& days = w.days;
    std::vector<calendar::ScheduleNumbers>& weeks = w.weeks;
    const Date first = MiddleOfWeekTwelve({2024, 1, 1});
    for (int k = 0; k <= 5; ++k) {
      days.push_back(AddDays(first, 7 * k));
      weeks.push_back(ScheduleOn(days.back()));
    }
    // The quarter turns between the second and the third week; the five
    // weeks meet every cycle week once, and the sixth starts the cycle again.
    ASSERT_EQ(weeks[0].weekOfQuarter, 12);
    ASSERT_EQ(weeks[1].weekOfQuarter, 13);
    ASSERT_EQ(weeks[2].weekOfQuarter, 1);
    ASSERT_EQ(weeks[4].weekOfQuarter, 3);
    ASSERT_EQ(weeks[5].cycleWeek, weeks[0].cycleWeek);
    w.today = weeks[0];
    const calendar::ScheduleNumbers& today = w.today;
    w.c0 = today.cycleWeek;
    const int c0 = w.c0;
    w.previousCycleWeek = c0 == 1 ? 5 : c0 - 1;
    w.nextCycleWeek = c0 % 5 + 1;
    const int previousCycleWeek = w.previousCycleWeek;
    const int nextCycleWeek = w.nextCycleWeek;
    ASSERT_EQ(weeks[4].cycleWeek, previousCycleWeek);
    ASSERT_EQ(weeks[1].cycleWeek, nextCycleWeek);

    w.entries = {
        {"", "", "Ann Archer", "Acme Tools", "", "12 Elm St", "Springfield, IL 62701",
         "from the Sunday paper"},
        {"", std::to_string(previousCycleWeek), "Personnel Dept", "Bolt & Nut Co", "Suite 400",
         "1 Main St", "Dayton, OH 45402", ""},
        {"d", "", "Carla Diaz", "Delta Systems", "Floor 3", "77 Harbor Way", "Portland, OR 97201",
         "met at the job fair"},
        {"D", "13", "Human Resources", "Eagle Freight", "", "PO Box 9", "Boise, ID 83702", ""},
        {"c", "", "Frank Gill", "Gill Temps", "", "5 Oak Rd", "Austin, TX 78701", "contract work"},
        {"a", "", "Placement Desk", "Hire Agency", "", "9 Pine St", "Reno, NV 89501", ""},
        {"l", std::to_string(nextCycleWeek), "Ivy Jones", "Jones Machining", "", "3 Mill Ln",
         "Akron, OH 44308", "second shift"},
    };
    for (const NewEntry& entry : w.entries) w.expected.push_back(StoredRecord(entry, today));

    w.session = Started(On(days[0]), w.work.path());
    ProgramSession& s = *w.session;
    // First screen: whatever is typed before Enter has no effect. A window
    // of 24 rows is told, once, that it leaves a row out.
    ASSERT_TRUE(s.WaitForAt(24, 1, "press return to continue?")) << s.ScreenText();
    const std::string shortWindowNote =
        "This window shows 24 of the 25 rows; a window of 25 rows shows everything.";
    EXPECT_EQ(s.ScreenText().find(shortWindowNote) != std::string::npos, Rows() < 25)
        << s.ScreenText();
    s.Line("anything");
    ASSERT_TRUE(s.WaitFor("press {Return} if you wish to continue or"));
    {
      ShownScreen shown = s.Shown();
      char weeksText[32];
      std::snprintf(weeksText, sizeof weeksText, "%.7g", today.centuryWeeks);
      const std::string row14 = "The day of the century is" + Num(today.centuryDays) +
                                "witch means that " + weeksText + " ";
      const std::string row16 = "making it the" + Num(today.weekOfQuarter) +
                                "week of the quarter and the mod of 5 is" + Num(c0);
      EXPECT_EQ(shown.Text(14, 1, Length(row14)), row14);
      EXPECT_EQ(shown.Text(16, 1, Length(row16)), row16);
      // The second screen is bright white on brown, all of it.
      EXPECT_COLOURS(shown, 14, 1, Length(row14), White, Brown);
      if (Whole()) {
        EXPECT_COLOURS(shown, 1, 1, 80, White, Brown);
        EXPECT_COLOURS(shown, Rows(), 1, 80, White, Brown);
      }
    }
    // Only Enter and Esc leave it.
    s.Type("x7");
    s.Keys({"Up", "F1"});
    s.Escape();
    ASSERT_TRUE(s.WaitFor("C. Create new database"));
    {
      ShownScreen shown = s.Shown();
      EXPECT_EQ(shown.Text(1, 1, 58), "Use arrows or first character in menu to locate cursor bar");
      EXPECT_EQ(shown.Text(5, 29, 22), "C. Create new database");
      EXPECT_COLOURS(shown, 5, 1, 50, Black, LightGrey);
      if (Whole()) {
        EXPECT_COLOURS(shown, 5, 1, 79, Black, LightGrey);
      }
      EXPECT_EQ(shown.Text(7, 24, 32), "L. Load data from outside source");
      EXPECT_COLOURS(shown, 7, 1, 55, LightGrey, Black);
    }
    // The bar follows the arrows and first characters; Down stops at R.
    s.Keys({"Down", "Down", "Down"});
    ASSERT_TRUE(s.WaitFor("R. Return to main program"));
    s.Type("c");
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitForAt(10, 1, "any more to add (Y,N)?"));
    EXPECT_EQ(ReadText(File("deleted.rec")), " 0 \r\n 0 \r\n");
  }

  void TheFirstRecordsAreAdded() {
    FiveWeeksState& w = State();
    ProgramSession& s = *w.session;
    const std::vector<NewEntry>& entries = w.entries;
    const int c0 = w.c0;
    const int previousCycleWeek = w.previousCycleWeek;
    // Record 1, the form checked on the way.
    s.Line("y");
    ASSERT_TRUE(s.WaitFor("Agencies 'A' are reapplied in the 2nd and 4th quarters."));
    {
      ShownScreen shown = s.Shown();
      const std::string row5 = "Record No.  1       Extraction code L Week no." + Num(c0);
      EXPECT_EQ(shown.Text(5, 5, Length(row5)), row5);
      EXPECT_COLOURS(shown, 5, 5, 10, LightGrey, Black);
      EXPECT_COLOURS(shown, 5, 16, 3, LightBlue, Brown);
      EXPECT_COLOURS(shown, 5, 25, 16, LightGrey, Black);
      EXPECT_COLOURS(shown, 5, 41, 1, LightBlue, Brown);
      EXPECT_COLOURS(shown, 5, 51, 2, LightBlue, Brown);
      EXPECT_COLOURS(shown, 13, 10, 59, LightBlue, Brown);
      if (Whole()) {
        EXPECT_COLOURS(shown, 7, 21, 42, LightBlue, Brown);
        EXPECT_COLOURS(shown, 16, 5, 70, LightBlue, Brown);
      }
      EXPECT_EQ(shown.Text(13, 10, 12),
                "  /??"
                "?/   - ");
      EXPECT_COLOURS(shown, 1, 1, 79, Yellow, Black);
      EXPECT_COLOURS(shown, 3, 1, 57, Yellow, Black);
      EXPECT_EQ(shown.Text(1, 1, 5), "{\u2192} {");
      for (int row = 18; row <= 23; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_COLOURS(shown, row, 5, 55, Black, LightGrey);
        EXPECT_COLOURS(shown, row, 1, 4, LightGrey, Black);
        if (Whole()) {
          EXPECT_COLOURS(shown, row, 5, 70, Black, LightGrey);
          EXPECT_COLOURS(shown, row, 75, 6, LightGrey, Black);
        }
      }
      EXPECT_EQ(shown.Text(18, 5, 70),
                "Default 'L' refers to a local employer in driving distance, reapplied ");
    }
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor("shall be extracted one month from now."));
    {
      ShownScreen shown = s.Shown();
      const std::string row18 = "The Default" + Num(c0) + "shall be extracted this week.";
      const std::string row19 =
          "a non-resume application you may enter" + Num(previousCycleWeek) + " and it";
      EXPECT_EQ(shown.Text(18, 5, Length(row18)), row18);
      EXPECT_EQ(shown.Text(19, 5, Length(row19)), row19);
      // The week is edited black on light grey.
      EXPECT_COLOURS(shown, 5, 51, 1, Black, LightGrey);
      if (Whole()) {
        EXPECT_COLOURS(shown, 5, 51, 2, Black, LightGrey);
      }
    }
    s.Keys({"Enter"});
    for (const std::string* field :
         {&entries[0].personnel, &entries[0].company, &entries[0].location, &entries[0].address,
          &entries[0].cityStateZip, &entries[0].note}) {
      s.Line(*field);
    }
    ASSERT_TRUE(s.WaitFor("use the {\u2191} {\u2193} to edit the record"));
    {
      ShownScreen shown = s.Shown();
      EXPECT_EQ(shown.Text(7, 21, 10), "Ann Archer");
      EXPECT_COLOURS(shown, 7, 21, 10, LightBlue, Brown);
      EXPECT_COLOURS(shown, 16, 5, 21, LightBlue, Brown);
    }
    s.Type("y");
    ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to add another record"));
    {
      ShownScreen shown = s.Shown();
      EXPECT_EQ(shown.Text(19, 5, 28), "Edit, or {Esc} to enter menu");
      EXPECT_COLOURS(shown, 18, 5, 42, Black, LightGrey);
      EXPECT_COLOURS(shown, 19, 5, 28, Black, LightGrey);
      if (Whole()) {
        EXPECT_COLOURS(shown, 19, 5, 70, Black, LightGrey);
        EXPECT_COLOURS(shown, 5, 1, 80, LightGrey, Black);
      }
    }
    s.Keys({"Enter"});

    // Record 2; then a record rejected at the final question, whose number
    // is offered again.
    TypeNewEmployer(s, entries[1]);
    ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to add another record"));
    s.Keys({"Enter"});
    TypeNewEmployer(s, {"", "", "Not Wanted", "Reject Inc", "", "", "", ""}, false);
    ASSERT_TRUE(s.WaitFor("any more to add (Y,N)?"));
    s.Line("y");
    ASSERT_TRUE(s.WaitFor("Record No.  3 "));
    // Record 3 ("d" is stored as "D" with the quarter's week as default).
    s.Line("d");
    ASSERT_TRUE(s.WaitFor("The Default 12 shall be extracted this week."));
    EXPECT_TRUE(s.WaitFor("be in two weeks 1 would be the number to enter"));
    s.Keys({"Enter"});
    for (const std::string* field :
         {&entries[2].personnel, &entries[2].company, &entries[2].location, &entries[2].address,
          &entries[2].cityStateZip, &entries[2].note}) {
      s.Line(*field);
    }
    s.Type("y");
    ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to add another record"));
    s.Keys({"Enter"});
    TypeNewEmployer(s, entries[3]);
    ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to add another record"));
  }

  void MoreRecordsAreAddedFromTheMainMenu() {
    FiveWeeksState& w = State();
    ProgramSession& s = *w.session;
    const std::vector<NewEntry>& entries = w.entries;
    const int c0 = w.c0;
    // Esc to the main menu (the four numbers already in their index files);
    // Add again from there.
    s.Escape();
    ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants"));
    {
      ShownScreen shown = s.Shown();
      EXPECT_EQ(shown.Text(5, 28, 23), "1. Add data to database");
      EXPECT_COLOURS(shown, 5, 1, 50, Black, LightGrey);
      EXPECT_EQ(shown.Text(13, 24, 33), "5. Quit this weeks job applicants");
      EXPECT_COLOURS(shown, 13, 1, 56, LightGrey, Black);
      EXPECT_EQ(shown.Text(HintRow(), 1, 31), "F9 creation menu (Create, Load)");
    }
    EXPECT_TRUE(fs::exists(File(LocalIndexName(c0)))) << "each number is appended with its record";
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitForAt(14, 1, "any more to add (Y,N)?"));
    TypeNewEmployer(s, entries[4]);
    ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to add another record"));
    s.Keys({"Enter"});
    TypeNewEmployer(s, entries[5]);
    ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to add another record"));
    s.Keys({"Enter"});

    // Record 7: a wrong code and a wrong week are refused with a beep each.
    s.StartCountingBells();
    s.Line("y");
    s.Line("x");
    ASSERT_TRUE(s.WaitFor("Hit any Key to continue"));
    EXPECT_TRUE(s.WaitForAt(18, 5, "the program requires you enter: L, D, C, or A"));
    s.Type("q");
    ASSERT_TRUE(s.WaitFor("Default 'L' refers to a local employer"));
    s.Line("l");
    s.Keys({"C-y"});
    s.Line("7");
    ASSERT_TRUE(s.WaitFor("Press any key to continue"));
    EXPECT_TRUE(s.WaitForAt(18, 5, "Valid weeks are 1 through 5"));
    s.Type("q");
    ASSERT_TRUE(s.WaitFor("The Default" + Num(c0) + "shall be extracted"));
    s.Keys({"C-y"});
    s.Line(entries[6].week);
    for (const std::string* field :
         {&entries[6].personnel, &entries[6].company, &entries[6].location, &entries[6].address,
          &entries[6].cityStateZip, &entries[6].note}) {
      s.Line(*field);
    }
    s.Type("y");
    ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to add another record"));
    EXPECT_EQ(s.Bells(), 2);
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor("any more to add (Y,N)?"));
    s.Line("n");
  }

  void ARecordIsEdited() {
    ProgramSession& s = *State().session;
    // Edit: a number out of range is refused; record 2 gets a new company.
    ASSERT_TRUE(s.WaitForAt(18, 5, "What record do you want to edit 0 for none?"));
    EXPECT_TRUE(s.WaitForAt(HintRow(), 5, "F2 find by name")) << s.ScreenText();
    s.Line("99");
    ASSERT_TRUE(s.WaitForAt(20, 5, "record must be between 1 and 7"));
    EXPECT_EQ(s.Shown().Text(20, 5, 32), "record must be between 1 and 7  ");
    s.Line("2");
    ASSERT_TRUE(s.WaitFor("Personnel is the person or department"));
    s.Keys({"Down", "C-y"});
    s.Type("Bolt Works Ltd");
    s.Keys({"Enter", "Enter", "Enter", "Enter", "Enter"});
    ASSERT_TRUE(s.WaitFor("Is the that entered here complete"));
    s.Type("y");
    ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to edit another record"));
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor("What record do you want to edit 0 for none?"));
    s.Line("0");
  }

  void ARecordIsDeletedAndTheFirstWeekRuns() {
    FiveWeeksState& w = State();
    const TempDir& data = w.data;
    const TempDir& work = w.work;
    std::vector<EmployerRecord>& expected = w.expected;
    const std::vector<Date>& days = w.days;
    const int c0 = w.c0;
    const int previousCycleWeek = w.previousCycleWeek;
    const int nextCycleWeek = w.nextCycleWeek;
    {
      ProgramSession& s = *w.session;
      // Delete record 7 (other keys at the confirmation only ask again).
      ASSERT_TRUE(s.WaitFor("What record do you what to Delete 0 for none?"));
      s.Line("7");
      ASSERT_TRUE(s.WaitFor("if this is the record you wish to delete"));
      EXPECT_EQ(s.Shown().Text(7, 21, 9), "Ivy Jones");
      s.Type("x");
      s.Keys({"Left"});
      s.Type("y");
      ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to delete another record"));
      s.Keys({"Enter"});
      ASSERT_TRUE(s.WaitFor("What record do you what to Delete 0 for none?"));
      s.Line("7");
      ASSERT_TRUE(s.WaitForAt(20, 5, "That record has been deleted"));
      s.Line("0");
      ExtractAndQuit(s, work.path() / "merge-0.txt", work.path() / "labels-0.prn", false);
      ExpectEndedWell(s);
    }
    w.session.reset();
    expected[1].company = records::FitField("Bolt Works Ltd", 42);
    expected[6] = Deleted(expected[6]);
    // What each run sent gets the day in its history and a row in the log.
    w.log = ExpectedLogHeader();
    const std::string& log = w.log;
    const std::vector<EmployerRecord> firstWeekSent = {expected[0], expected[2]};
    w.Sent(days[0], {1, 3});
    ASSERT_EQ(fs::file_size(File("employer.dat")), 7u * 343u);
    EXPECT_EQ(ReadEmployers(File("employer.dat")), expected);
    EXPECT_EQ(ReadText(File("worklog.csv")), log);
    w.indexes = {
        {LocalIndexName(c0), {1}},
        {LocalIndexName(previousCycleWeek), {2}},
        {DistantIndexName(12), {3}},
        {DistantIndexName(13), {4}},
        {"contract.or", {5}},
        {"agency", {6}},
        {LocalIndexName(nextCycleWeek), {7}},
    };
    const std::map<std::string, std::vector<int16_t>>& indexes = w.indexes;
    EXPECT_EQ(IndexFiles(data.path()), indexes);
    EXPECT_EQ(ReadText(File("deleted.rec")), DeletedRecText({7}));
    EXPECT_EQ(ReadText(work.path() / "merge-0.txt"),
              ExpectedMergeLine(firstWeekSent[0]) + ExpectedMergeLine(firstWeekSent[1]));
    EXPECT_EQ(ReadText(work.path() / "labels-0.prn"),
              ExpectedLabel(firstWeekSent[0], false) + ExpectedLabel(firstWeekSent[1], false));
  }

  // Week `k` (1 to 5) after the first: its run extracts that week's
  // employers only.
  void TheFollowingWeekRuns(int k) {
    FiveWeeksState& w = State();
    const TempDir& data = w.data;
    const TempDir& work = w.work;
    const std::vector<EmployerRecord>& expected = w.expected;
    const std::vector<Date>& days = w.days;
    const std::vector<calendar::ScheduleNumbers>& weeks = w.weeks;
    const std::string& log = w.log;
    const std::map<std::string, std::vector<int16_t>>& indexes = w.indexes;
    struct WeekRun {
      std::vector<int> due;  // record numbers, in extraction order
      bool epson;
    };
    // The third week is the first of a quarter: the contractors come up in
    // quarters 1 and 3 (weeks of the year 52 and 26), the agencies in 2 and 4.
    const int firstOfQuarter = weeks[2].weekOfYear;
    ASSERT_TRUE(firstOfQuarter == 13 || firstOfQuarter == 26 || firstOfQuarter == 39 ||
                firstOfQuarter == 52);
    const int contractorOrAgency = firstOfQuarter == 26 || firstOfQuarter == 52 ? 5 : 6;
    const WeekRun runs[] = {
        {{}, false},                    // (the first week, above)
        {{4}, true},                    // record 7 is due too, but deleted
        {{contractorOrAgency}, false},  // neither local nor distant file exists
        {{}, false},
        {{2}, false},  // with the company of the edit
        {{1}, false},  // the cycle begins again
    };
    {
      SCOPED_TRACE("week " + std::to_string(k) + ", " + IsoText(days[static_cast<std::size_t>(k)]));
      fs::path merge = work.path() / ("merge-" + std::to_string(k) + ".txt");
      fs::path labels = work.path() / ("labels-" + std::to_string(k) + ".prn");
      {
        const std::unique_ptr<ProgramSession> started =
            Started(On(days[static_cast<std::size_t>(k)]), work.path());
        ProgramSession& s = *started;
        ThroughOpeningScreens(s);
        PassToExtraction(s);
        ExtractAndQuit(s, merge, labels, runs[k].epson);
        ExpectEndedWell(s);
      }
      std::string mergeText;
      std::string labelText = runs[k].epson ? ExpectedEpsonSetup() : "";
      for (int n : runs[k].due) {
        mergeText += ExpectedMergeLine(expected[static_cast<std::size_t>(n - 1)]);
        labelText += ExpectedLabel(expected[static_cast<std::size_t>(n - 1)], runs[k].epson);
      }
      w.Sent(days[static_cast<std::size_t>(k)], runs[k].due);
      EXPECT_TRUE(fs::exists(merge));
      EXPECT_EQ(ReadText(merge), mergeText);
      EXPECT_EQ(ReadText(labels), labelText);
      EXPECT_EQ(ReadText(File("worklog.csv")), log);
      // Nothing else changed.
      EXPECT_EQ(ReadEmployers(File("employer.dat")), expected);
      EXPECT_EQ(IndexFiles(data.path()), indexes);
      EXPECT_EQ(ReadText(File("deleted.rec")), DeletedRecText({7}));
    }
  }
};

TEST_P(FiveWeeks, TheDatabaseIsCreated) { Reach(1); }
TEST_P(FiveWeeks, TheFirstRecordsAreAdded) { Reach(2); }
TEST_P(FiveWeeks, MoreRecordsAreAddedFromTheMainMenu) { Reach(3); }
TEST_P(FiveWeeks, ARecordIsEdited) { Reach(4); }
TEST_P(FiveWeeks, ARecordIsDeletedAndTheFirstWeekRuns) { Reach(5); }
TEST_P(FiveWeeks, TheSecondWeekRuns) { Reach(6); }
TEST_P(FiveWeeks, TheThirdWeekRunsAtTheStartOfAQuarter) { Reach(7); }
TEST_P(FiveWeeks, TheFourthWeekRuns) { Reach(8); }
TEST_P(FiveWeeks, TheFifthWeekRuns) { Reach(9); }
TEST_P(FiveWeeks, TheSixthWeekBeginsTheCycleAgain) { Reach(10); }

INSTANTIATE_TEST_SUITE_P(Terminals, FiveWeeks,
                         ::testing::Values(Window{"tmux-256color", 25},
                                           Window{"xterm-256color", 25},
                                           Window{"xterm-256color", 24}),
                         NameOfWindow);

// An employer moved in Edit: Up from Personnel to the week, Up again to
// the code, a distant employer made of a local one with a week of its own.
// The run of its old week passes it over, the run of its new week sends it
// and records it.
TEST_P(Week, AnEditOfCodeAndWeekMovesTheEmployerToItsNewWeek) {
  const Date day{1987, 6, 15};  // cycle week 4, week of the quarter 2
  const Date newWeekDay = AddDays(day, 21);
  ASSERT_EQ(ScheduleOn(newWeekDay).weekOfQuarter, 5);
  const EmployerRecord ann =
      Employer('L', 4, "Ann Archer", "Acme Tools", "", "12 Elm St", "Springfield, IL 62701", "");
  const EmployerRecord carla = Employer('L', 4, "Carla Diaz", "Delta Systems", "", "77 Harbor Way",
                                        "Portland, OR 97201", "");
  WriteEmployers(File("employer.dat"), {ann, carla});
  WriteText(File("deleted.rec"), DeletedRecText({}));
  WriteIndex(File(LocalIndexName(4)), {1, 2});
  {
    ProgramSession s(On(day), Term(), work.path());
    ThroughOpeningScreens(s);
    s.Line("n");
    ASSERT_TRUE(s.WaitFor("What record do you want to edit 0 for none?"));
    s.Line("1");
    ASSERT_TRUE(s.WaitFor("Personnel is the person or department"));
    s.Keys({"Up"});
    ASSERT_TRUE(s.WaitFor("shall be extracted one month from now."));
    {
      ShownScreen shown = s.Shown();
      EXPECT_EQ(shown.Text(18, 5, 16), "The Default 4 sh");
      // The week is edited from the stored one, as typed digits.
      EXPECT_EQ(shown.Text(5, 51, 2), "4 ");
      EXPECT_EQ(shown.Text(7, 21, 10), "Ann Archer");
    }
    s.Keys({"Up"});
    ASSERT_TRUE(s.WaitFor("Agencies 'A' are reapplied in the 2nd and 4th quarters."));
    s.Line("d");
    ASSERT_TRUE(s.WaitFor("be in two weeks 4 would be the number to enter"));
    EXPECT_EQ(s.Shown().Text(18, 5, 16), "The Default 2 sh");
    s.Keys({"C-y"});
    s.Line("5");
    ASSERT_TRUE(s.WaitFor("Personnel is the person or department"));
    {
      ShownScreen shown = s.Shown();
      EXPECT_EQ(shown.Text(5, 41, 1), "D");
      EXPECT_EQ(shown.Text(5, 51, 3), " 5 ");
    }
    s.Keys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter"});
    ASSERT_TRUE(s.WaitFor("Is the that entered here complete"));
    s.Type("y");
    ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to edit another record"));
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor("What record do you want to edit 0 for none?"));
    s.Line("0");
    ASSERT_TRUE(s.WaitFor("What record do you what to Delete 0 for none?"));
    s.Line("0");
    ExtractAndQuit(s, work.path() / "merge-old.txt", work.path() / "labels-old.prn", false);
    ExpectEndedWell(s);
  }
  EmployerRecord moved = ann;
  moved.code = 'D';
  moved.week = 5;
  // Filed in its new week's file at once; the old entry stays, inert.
  EXPECT_EQ(ReadIndex(File(LocalIndexName(4))), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(ReadIndex(File(DistantIndexName(5))), (std::vector<int16_t>{1}));
  EXPECT_EQ(ReadText(work.path() / "merge-old.txt"), ExpectedMergeLine(carla));
  EXPECT_EQ(ReadEmployers(File("employer.dat")),
            (std::vector<EmployerRecord>{moved, AppliedOn(carla, day)}));
  {
    ProgramSession s(On(newWeekDay), Term(), work.path());
    ThroughOpeningScreens(s);
    // The card shows the date the first run wrote into the history.
    s.Line("n");
    ASSERT_TRUE(s.WaitFor("What record do you want to edit 0 for none?"));
    s.Line("2");
    ASSERT_TRUE(s.WaitFor("Personnel is the person or department"));
    EXPECT_EQ(s.Shown().Text(13, 10, 24),
              "15/Jun/87 -   /??"
              "?/   - ");
    s.Keys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter"});
    ASSERT_TRUE(s.WaitFor("Is the that entered here complete"));
    s.Type("n");
    ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to edit another record"));
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitFor("What record do you want to edit 0 for none?"));
    s.Line("0");
    ASSERT_TRUE(s.WaitFor("What record do you what to Delete 0 for none?"));
    s.Line("0");
    ExtractAndQuit(s, work.path() / "merge-new.txt", work.path() / "labels-new.prn", false);
    ExpectEndedWell(s);
  }
  EXPECT_EQ(ReadText(work.path() / "merge-new.txt"), ExpectedMergeLine(moved));
  EXPECT_EQ(ReadText(work.path() / "labels-new.prn"), ExpectedLabel(moved, false));
  EXPECT_EQ(ReadEmployers(File("employer.dat")),
            (std::vector<EmployerRecord>{AppliedOn(moved, newWeekDay), AppliedOn(carla, day)}));
  EXPECT_EQ(ReadText(File("worklog.csv")), ExpectedLogHeader() + ExpectedLogRow(day, 2, carla) +
                                               ExpectedLogRow(newWeekDay, 1, moved));
}

// Load hands the terminal back and starts "loaddata" beside the program's
// name in its place, with exactly the arguments the program got.
TEST_P(Week, LoadStartsTheLoaderInPlaceOfTheProgram) {
  TempDir loaderDir;
  const fs::path received = work.path() / "arguments";
  const fs::path loaderStty = work.path() / "loader-stty";
  WriteText(loaderDir.path() / "loaddata", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " +
                                               ShellQuote(received.string()) + "\nstty -a > " +
                                               ShellQuote(loaderStty.string()) + " 2>&1\nexit 7\n");
  fs::permissions(loaderDir.path() / "loaddata", fs::perms::owner_all);
  WriteText(File("deleted.rec"), DeletedRecText({}));
  Launch launch = On({1987, 6, 15});
  const std::string programName = (loaderDir.path() / "ferlint").string();
  launch.arguments = {programName, data.Prefix()};
  ProgramSession s(launch, Term(), work.path());
  ASSERT_TRUE(ToCreationMenu(s)) << s.ScreenText();
  s.Type("l");
  s.Keys({"Enter"});
  std::optional<int> status = s.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 7) << "the loader's own exit status ends the session";
  EXPECT_EQ(ReadText(received), "2\n" + programName + "\n" + data.Prefix() + "\n");
  EXPECT_TRUE(TerminalInLineMode(ReadText(loaderStty)))
      << "the terminal is given back before the loader starts";
  EXPECT_EQ(ReadText(File("deleted.rec")), DeletedRecText({}));
  EXPECT_FALSE(fs::exists(File("employer.dat")));
}

// Closing the terminal while the data files are open, after Add was left
// with Esc (each new number already in its index file) and with a deletion
// not yet saved: the program saves as Quit would.
TEST_P(Week, ClosingTheTerminalLosesNothing) {
  const Date day{1987, 6, 15};
  const calendar::ScheduleNumbers today = ScheduleOn(day);
  WriteText(File("deleted.rec"), DeletedRecText({}));
  const std::vector<NewEntry> entries = {
      {"", "", "Ann Archer", "Acme Tools", "", "12 Elm St", "Springfield, IL 62701", ""},
      {"d", "", "Carla Diaz", "Delta Systems", "", "77 Harbor Way", "Portland, OR 97201", ""},
      {"", "", "Ivy Jones", "Jones Machining", "", "3 Mill Ln", "Akron, OH 44308", ""},
  };
  ProgramSession s(On(day), Term(), work.path());
  ThroughOpeningScreens(s);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    TypeNewEmployer(s, entries[i]);
    ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to add another record"));
    if (i + 1 < entries.size()) {
      s.Keys({"Enter"});
      ASSERT_TRUE(s.WaitFor("any more to add (Y,N)?"));
    }
  }
  s.Escape();
  ASSERT_TRUE(s.WaitFor("3. Delete records from database"));
  s.Type("3");
  s.Keys({"Enter"});
  ASSERT_TRUE(s.WaitFor("What record do you what to Delete 0 for none?"));
  s.Line("2");
  ASSERT_TRUE(s.WaitFor("if this is the record you wish to delete"));
  s.Type("y");
  ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to delete another record"));
  s.Escape();
  ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants"));
  std::optional<pid_t> pid = s.Pid();
  ASSERT_TRUE(pid.has_value());
  EXPECT_EQ(ReadIndex(File(LocalIndexName(today.cycleWeek))), (std::vector<int16_t>{1, 3}));
  s.CloseTerminal();
  ASSERT_TRUE(WaitProcessEnd(*pid, 5000)) << "the program goes on after its terminal was closed";
  std::vector<EmployerRecord> expected;
  for (const NewEntry& entry : entries) expected.push_back(StoredRecord(entry, today));
  expected[1] = Deleted(expected[1]);
  EXPECT_EQ(ReadEmployers(File("employer.dat")), expected);
  EXPECT_EQ(fs::file_size(File("employer.dat")), 3u * 343u);
  EXPECT_EQ(ReadIndex(File(LocalIndexName(today.cycleWeek))), (std::vector<int16_t>{1, 3}));
  EXPECT_EQ(ReadIndex(File(DistantIndexName(today.weekOfQuarter))), (std::vector<int16_t>{2}));
  EXPECT_EQ(ReadText(File("deleted.rec")), DeletedRecText({2}));
}

INSTANTIATE_TEST_SUITE_P(Terminals, Week,
                         ::testing::Values(Window{"tmux-256color", 25},
                                           Window{"xterm-256color", 25}),
                         NameOfWindow);

}  // namespace

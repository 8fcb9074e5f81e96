// SPDX-License-Identifier: MIT
// Tests of the record entry form. Every key the form reads is read on a
// frame shown just before; the fixture keeps those frames, and
// PlaceOf names where the form stood on each (the field the cursor is in,
// the final question or a refusal message). Key scripts are then checked
// against the sequence of places, the record and the record number.
#include "records/EntryForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Keys.h"
#include "tests/support/TestConsole.h"

namespace records {
namespace {

using console::KeyCtrlY;
using console::KeyDown;
using console::KeyEsc;
using console::KeyF1;
using console::KeyReturn;
using console::KeyUp;
using platform::Frame;
using platform::KeyValue;

constexpr KeyValue Ret = KeyReturn;

std::string RowText(const Frame& frame, int row, int first = 1, int last = 80) {
  std::string out;
  for (int c = first; c <= last; ++c)
    out += static_cast<char>(frame.cells[row - 1][c - 1].character);
  return out;
}

// The prompt-area text of `row` (columns 5..74) without trailing blanks.
std::string PromptRow(const Frame& frame, int row) {
  return std::string(WithoutTrailingBlanks(RowText(frame, row, 5, 74)));
}

std::string PlaceOf(const Frame& frame) {
  const std::string first = PromptRow(frame, 18);
  if (first.starts_with("Is the that")) return "final";
  if (first.starts_with("the program requires")) return "code?";
  if (first.starts_with("Valid weeks")) return "week?";
  switch (frame.cursorRow) {
    case 5: return frame.cursorColumn < 51 ? "code" : "week";
    case 7: return "personnel";
    case 8: return "company";
    case 9: return "location";
    case 10: return "address";
    case 11: return "city";
    case 16: return "note";
    default: return "?";
  }
}

std::vector<KeyValue> Returns(int count) {
  return std::vector<KeyValue>(static_cast<std::size_t>(count), Ret);
}

std::vector<KeyValue> Join(std::initializer_list<std::vector<KeyValue>> parts) {
  std::vector<KeyValue> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

using Places = std::vector<std::string>;

const Places AllFields = {"personnel", "company", "location", "address", "city", "note"};

Places Then(Places a, const Places& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct EntryFormTest : ::testing::Test, testing_support::TestConsole {
  // Every frame shown, in order.
  std::vector<Frame> frames;
  calendar::ScheduleNumbers schedule;
  int16_t number = 12;
  EmployerRecord record;
  FormUse use = FormUse::NewRecord;

  EntryFormTest() {
    terminal.onPresent = [this] { frames.push_back(terminal.last); };
    schedule.cycleWeek = 3;
    schedule.weekOfQuarter = 11;
  }

  // A record as Add mode prepares it.
  void NewRecord(int16_t week = 3) {
    record = EmployerRecord{};
    record.code = 'L';
    record.week = week;
  }
  // A record as Edit mode reads it.
  void EditedRecord() {
    NewRecord();
    record.code = 'Q';
    record.week = 99;
    record.personnel = FitField("Jane", AddressWidth);
    record.company = FitField("Acme", AddressWidth);
    record.history = FitField("120391", HistoryWidth);
  }

  // Runs the form on `keys`; false when the keys ran out before it returned.
  bool Run(const std::vector<KeyValue>& keys) {
    for (KeyValue key : keys) terminal.keys.push_back(key);
    try {
      EntryForm(console, schedule, number, record, use);
      return true;
    } catch (const console::TerminalGone&) {
      return false;
    }
  }

  Places Visited() const {
    Places places;
    for (const Frame& frame : frames) places.push_back(PlaceOf(frame));
    return places;
  }
};

TEST_F(EntryFormTest, NewRecordGoesThroughCodeWeekFieldsAndQuestion) {
  NewRecord();
  ASSERT_TRUE(Run(Join({Returns(8), {'y'}})));
  EXPECT_EQ(Visited(), Then(Then({"code", "week"}, AllFields), {"final"}));
  EXPECT_EQ(number, 12);
  EXPECT_EQ(record.code, 'L');
  EXPECT_EQ(record.week, 3);
  EXPECT_EQ(record.personnel, std::string(AddressWidth, ' '));
}

TEST_F(EntryFormTest, RecordWithPersonnelOrCompanyStartsAtPersonnelAndKeepsCodeAndWeek) {
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    EditedRecord();
    if (which == 1) record.personnel = std::string(AddressWidth, ' ');
    if (which == 2) record.company = std::string(AddressWidth, ' ');
    frames.clear();
    ASSERT_TRUE(Run(Join({Returns(6), {'y'}})));
    EXPECT_EQ(Visited(), Then(AllFields, {"final"}));
    EXPECT_EQ(record.code, 'Q');
    EXPECT_EQ(record.week, 99);
    EXPECT_EQ(record.history, FitField("120391", HistoryWidth));
  }
}

TEST_F(EntryFormTest, BlankPersonnelAndCompanyGetCodeAndWeekAlsoInEditMode) {
  NewRecord(7);
  record.code = 'D';
  record.location = FitField("Suite 4", AddressWidth);
  ASSERT_FALSE(Run({Ret}));
  const Frame& week = frames.back();
  EXPECT_EQ(PlaceOf(week), "week");
  EXPECT_EQ(RowText(week, 5, 41, 41), "D");
  EXPECT_EQ(RowText(week, 5, 51, 53), "11 ");  // the default replaced week 7
  EXPECT_EQ(record.week, 11);
}

TEST_F(EntryFormTest, KeyHelpCodeHelpAndFieldHelpTexts) {
  NewRecord();
  ASSERT_TRUE(Run(Join({Returns(8), {'x', 'y'}})));
  ASSERT_EQ(frames.size(), 10u);

  const Frame& code = frames[0];
  const std::vector<std::string> keyHelp = {
      "{\x1A} {\x1B} move cursor one char ({Ctrl}) {\x1A} {\x1B} move cursor one word {\x18} "
      "Previous",
      "Field {\x19} {Return/Enter} Next Field {Home} start of field {End} end of text",
      "{Ins} toggle on/off insert mode {Del} Delete current char"};
  for (int row = 1; row <= 3; ++row) {
    std::string expected = keyHelp[static_cast<std::size_t>(row - 1)];
    EXPECT_EQ(RowText(code, row, 1, static_cast<int>(expected.size())), expected);
    EXPECT_EQ(code.cells[row - 1][0].foreground, 14);
    EXPECT_EQ(code.cells[row - 1][0].background, 0);
  }
  const std::vector<std::string> codeHelp = {
      "Default 'L' refers to a local employer in driving distance, reapplied ",
      "every 5 weeks. Distant code is 'D' refers to a distant employer       ",
      "who eventually will require you to relocate, these are reapplied every",
      "quarter. Temporary and the like are the code 'C' for Contractor are   ",
      "reapplied the first week of the 1st and 3rd quarters. Employment      ",
      "Agencies 'A' are reapplied in the 2nd and 4th quarters.               "};
  for (int row = 18; row <= 23; ++row) {
    EXPECT_EQ(RowText(code, row, 5, 74), codeHelp[static_cast<std::size_t>(row - 18)]);
    EXPECT_EQ(code.cells[row - 1][4].foreground, 0);
    EXPECT_EQ(code.cells[row - 1][4].background, 7);
  }
  // The code is edited at 5,41 in 9 on 6.
  EXPECT_EQ(code.cursorColumn, 41);
  EXPECT_EQ(code.cells[4][40].foreground, 9);
  EXPECT_EQ(code.cells[4][40].background, 6);

  const std::vector<std::vector<std::string>> fieldHelp = {
      {"Personnel is the person or department that wishes to recieve",
       "applications as indicated by the openings or by rejection letters."},
      {"Company is the institution in which you are applying. You shall",
       "increase deliverability as well as reduce the chance of duplicate",
       "records by entering full company names (i.e ABC should be entered as",
       "`American Broadcasting Company'"},
      {"In Large corporations and companies located in office complexes will",
       "have a Department, Suite, Floor, etc. in addition to an address",
       "that should be entered here, if none leave blank"},
      {"Post Office recognized Address, preferably a street address when ever",
       "possible as it is very easy to refuse mail from a P.O. Box # and",
       "even easier from a newspapers blind box #"},
      {"the Post office prefered format is: city, ST 00000-0000",
       "that is the city spelled out, it's Los Angles not L.A. a comma,",
       "the two letter symbol of the state 1 space and the compleate zip",
       "which may or may not include the 4 digit suffex"},
      {"the note field shall be appended to the Mail merge fields I like",
       "like to use it to make a note of it's origin. You may wish to",
       "refer to qualifications or experiences"},
      {"Is the that entered here complete and acurate and ledgable. if so",
       "press {y} or {Return/Enter}, if not press {n} or {Esc}. Else you",
       "use the {\x18} {\x19} to edit the record"},
  };
  for (std::size_t f = 0; f < fieldHelp.size(); ++f) {
    for (const Frame& frame : {frames[2 + f], f == 6 ? frames[9] : frames[2 + f]}) {
      SCOPED_TRACE(PlaceOf(frame));
      for (int row = 18; row <= 23; ++row) {
        const std::size_t line = static_cast<std::size_t>(row - 18);
        EXPECT_EQ(PromptRow(frame, row), line < fieldHelp[f].size() ? fieldHelp[f][line] : "");
        EXPECT_EQ(frame.cells[row - 1][4].background, 7);
      }
    }
  }
  // The question is written again after "x"; its last row has no line end.
  EXPECT_EQ(frames[9].cursorRow, 20);
  EXPECT_EQ(frames[9].cursorColumn, 5 + 34);
}

TEST_F(EntryFormTest, WrongCodeIsRefusedAndTheEditStartsFromIt) {
  NewRecord();
  ASSERT_TRUE(Run(Join({{'x', Ret, 'k', 'l', Ret}, Returns(7), {'y'}})));
  EXPECT_EQ(Visited(),
            Then(Then({"code", "code", "code?", "code", "code", "week"}, AllFields), {"final"}));
  const Frame& refused = frames[2];
  EXPECT_EQ(PromptRow(refused, 18), "the program requires you enter: L, D, C, or A");
  EXPECT_EQ(PromptRow(refused, 19), "");
  EXPECT_EQ(PromptRow(refused, 20), "Hit any Key to continue");
  EXPECT_EQ(refused.cursorRow, 20);
  EXPECT_EQ(refused.cursorColumn, 5 + 24);
  EXPECT_EQ(RowText(refused, 5, 41, 41), "X");  // upper-cased and shown in 9 on 6
  EXPECT_EQ(refused.cells[4][40].background, 6);
  EXPECT_EQ(terminal.bells, 1);
  const Frame& again = frames[3];
  EXPECT_EQ(RowText(again, 5, 41, 41), "X");
  EXPECT_EQ(PromptRow(again, 18),
            "Default 'L' refers to a local employer in driving distance, reapplied");
  EXPECT_EQ(record.code, 'L');
}

TEST_F(EntryFormTest, CodesAreUpperCasedAndContractorsAndAgenciesSkipTheWeek) {
  const struct {
    KeyValue typed;
    char code;
    bool weekStep;
  } cases[] = {
      {'d', 'D', true}, {'D', 'D', true}, {'l', 'L', true}, {'c', 'C', false}, {'a', 'A', false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    NewRecord(4);
    frames.clear();
    ASSERT_TRUE(Run(Join({{c.typed, Ret}, Returns(c.weekStep ? 7 : 6), {'y'}})));
    Places expected = {"code", "code"};
    if (c.weekStep) expected.push_back("week");
    EXPECT_EQ(Visited(), Then(expected, Then(AllFields, {"final"})));
    EXPECT_EQ(record.code, c.code);
    EXPECT_EQ(RowText(frames[2], 5, 41, 41), std::string(1, c.code));
    EXPECT_EQ(record.week, c.weekStep ? (c.code == 'L' ? 3 : 11) : 4);
  }
}

TEST_F(EntryFormTest, WeekDefaultsAndSuggestions) {
  const struct {
    KeyValue code;
    int16_t cycleWeek;
    int16_t weekOfQuarter;
    std::vector<std::string> message;
    std::string editText;
  } cases[] = {
      {'l',
       1,
       9,
       {"The Default 1 shall be extracted this week. If you have already made",
        "a non-resume application you may enter 5  and it shall be extracted",
        "shall be extracted one month from now."},
       "1 "},
      {'l',
       3,
       9,
       {"The Default 3 shall be extracted this week. If you have already made",
        "a non-resume application you may enter 2  and it shall be extracted",
        "shall be extracted one month from now."},
       "3 "},
      {'d',
       3,
       11,
       {"The Default 11 shall be extracted this week. If you have already made",
        "made a non-resume application you may desire the first application to",
        "be in two weeks 13 would be the number to enter"},
       "11 "},
      {'d',
       3,
       12,
       {"The Default 12 shall be extracted this week. If you have already made",
        "made a non-resume application you may desire the first application to",
        "be in two weeks 1 would be the number to enter"},
       "12 "},
      {'d',
       3,
       13,
       {"The Default 13 shall be extracted this week. If you have already made",
        "made a non-resume application you may desire the first application to",
        "be in two weeks 2 would be the number to enter"},
       "13 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.editText);
    schedule.cycleWeek = c.cycleWeek;
    schedule.weekOfQuarter = c.weekOfQuarter;
    NewRecord();
    frames.clear();
    ASSERT_FALSE(Run({c.code, Ret}));
    const Frame& week = frames.back();
    ASSERT_EQ(PlaceOf(week), "week");
    for (int row = 18; row <= 23; ++row) {
      const std::size_t line = static_cast<std::size_t>(row - 18);
      EXPECT_EQ(PromptRow(week, row), line < c.message.size() ? c.message[line] : "");
    }
    const int width = static_cast<int>(c.editText.size());
    EXPECT_EQ(RowText(week, 5, 51, 50 + width), c.editText);
    EXPECT_EQ(week.cells[4][50].foreground, 0);
    EXPECT_EQ(week.cells[4][50].background, 7);
    EXPECT_EQ(week.cursorColumn, 51);
  }
}

TEST_F(EntryFormTest, WeeksOutOfRangeAreRefusedAndTheDefaultComesBack) {
  const struct {
    KeyValue code;
    int16_t weekOfQuarter;
    std::string typed;
    std::string message;
    std::string shown;  // from column 51 in 9 on 6
    int16_t defaultWeek;
  } cases[] = {
      {'l', 9, "6", "Valid weeks are 1 through 5", " 6 ", 3},
      {'l', 9, "0", "Valid weeks are 1 through 5", " 0 ", 3},
      {'l', 9, "-2", "Valid weeks are 1 through 5", "-2 ", 3},
      {'d', 3, "14", "Valid weeks are 1 through 13", " 14 ", 3},
      {'d', 3, "ab", "Valid weeks are 1 through 13", " 0 ", 3},
      {'d', 11, "9E9", "Valid weeks are 1 through 13", " 11 ", 11},  // beyond 16 bits: not stored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    schedule.weekOfQuarter = c.weekOfQuarter;
    NewRecord();
    frames.clear();
    terminal.bells = 0;
    std::vector<KeyValue> keys = {c.code, Ret, KeyCtrlY};
    for (char ch : c.typed) keys.push_back(ch);
    keys.push_back(Ret);
    keys.push_back('k');
    ASSERT_FALSE(Run(keys));
    const Frame& refused = frames[frames.size() - 2];
    ASSERT_EQ(PlaceOf(refused), "week?");
    EXPECT_EQ(PromptRow(refused, 18), c.message);
    EXPECT_EQ(PromptRow(refused, 20), "Press any key to continue");
    EXPECT_EQ(refused.cursorColumn, 5 + 26);
    EXPECT_EQ(RowText(refused, 5, 51, 50 + static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(refused.cells[4][50].background, 6);
    EXPECT_EQ(terminal.bells, 1);
    const Frame& again = frames.back();
    EXPECT_EQ(PlaceOf(again), "week");
    EXPECT_EQ(record.week, c.defaultWeek);
    EXPECT_EQ(RowText(again, 5, 51, 51), std::to_string(c.defaultWeek).substr(0, 1));
  }
}

TEST_F(EntryFormTest, WeeksInRangeAreStoredAndShown) {
  const struct {
    KeyValue code;
    int16_t weekOfQuarter;
    std::vector<KeyValue> keys;
    int16_t week;
    std::string shown;
  } cases[] = {
      {'l', 9, {KeyCtrlY, '5', Ret}, 5, " 5 "},
      {'d', 3, {KeyCtrlY, '1', '3', Ret}, 13, " 13 "},       // both characters of "3 " filled
      {'d', 3, {KeyCtrlY, '1', '0', '9', Ret}, 10, " 10 "},  // the 9 is refused: no room
      {'d', 12, {KeyCtrlY, '1', Ret}, 1, " 1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    schedule.weekOfQuarter = c.weekOfQuarter;
    NewRecord();
    frames.clear();
    ASSERT_TRUE(Run(Join({{c.code, Ret}, c.keys, Returns(6), {'y'}})));
    EXPECT_EQ(record.week, c.week);
    EXPECT_EQ(number, 12);
    const Frame& personnel = frames[2 + c.keys.size()];
    EXPECT_EQ(PlaceOf(personnel), "personnel");
    EXPECT_EQ(RowText(personnel, 5, 51, 50 + static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(personnel.cells[4][50].background, 6);
  }
}

TEST_F(EntryFormTest, MovingAmongTheFields) {
  const struct {
    const char* name;
    std::vector<KeyValue> keys;
    Places places;
  } cases[] = {
      {"Up in Personnel goes to City, State Zip",
       {KeyUp, KeyUp, Ret, Ret, Ret, 'y'},
       {"personnel", "city", "address", "city", "note", "final"}},
      {"Down goes on like Return",
       {KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, 'Y'},
       Then(AllFields, {"final"})},
      {"Up in Company goes back to Personnel",
       {Ret, KeyUp, KeyUp, Ret, Ret, Ret},
       {"personnel", "company", "personnel", "city", "note", "final"}},
      {"Up in the note goes to City, State Zip", Join({Returns(5), {KeyUp, Ret, Ret, 'y'}}),
       Then(AllFields, {"city", "note", "final"})},
      {"question: other keys write it again, Up to note, Down to Personnel",
       Join({Returns(6), {'x', KeyF1, KeyUp, Ret, KeyDown}, Returns(6), {'y'}}),
       Then(Then(Then(AllFields, {"final", "final", "final", "note", "final"}), AllFields),
            {"final"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditedRecord();
    number = 12;
    frames.clear();
    ASSERT_TRUE(Run(c.keys));
    EXPECT_EQ(Visited(), c.places);
    EXPECT_EQ(number, 12);
  }
}

TEST_F(EntryFormTest, AStoredRecordReachesItsWeekAndCodeUpFromPersonnel) {
  // Cycle week 3, week of the quarter 11; the record is local of week 5.
  const struct {
    const char* name;
    char code;
    std::vector<KeyValue> keys;
    Places places;
    char codeAfter;
    int16_t weekAfter;
  } cases[] = {
      {"the week starts from the stored one", 'L', Join({{KeyUp, Ret}, Returns(6), {'y'}}),
       Then(Then({"personnel", "week"}, AllFields), {"final"}), 'L', 5},
      {"a week typed", 'L', Join({{KeyUp, KeyCtrlY, '2', Ret}, Returns(6), {'y'}}),
       Then(Then({"personnel", "week", "week", "week"}, AllFields), {"final"}), 'L', 2},
      {"a week out of range: refused, then the default", 'L',
       Join({{KeyUp, KeyCtrlY, '9', Ret, 'x', Ret}, Returns(6), {'y'}}),
       Then(Then({"personnel", "week", "week", "week", "week?", "week"}, AllFields), {"final"}),
       'L', 3},
      {"up again to the code; a code kept keeps the week", 'L',
       Join({{KeyUp, KeyUp, Ret, Ret}, Returns(6), {'y'}}),
       Then(Then({"personnel", "week", "code", "week"}, AllFields), {"final"}), 'L', 5},
      {"a new code starts its week from the default", 'L',
       Join({{KeyUp, KeyUp, 'd', Ret, Ret}, Returns(6), {'y'}}),
       Then(Then({"personnel", "week", "code", "code", "week"}, AllFields), {"final"}), 'D', 11},
      {"a wrong code is refused as for a new record", 'L',
       Join({{KeyUp, KeyUp, 'x', Ret, 'q', 'c', Ret}, Returns(6), {'y'}}),
       Then(Then({"personnel", "week", "code", "code", "code?", "code", "code"}, AllFields),
            {"final"}),
       'C', 5},
      {"a contractor goes straight to the code", 'C', Join({{KeyUp, Ret}, Returns(6), {'y'}}),
       Then(Then({"personnel", "code"}, AllFields), {"final"}), 'C', 5},
      {"from the final question Down and Up in Personnel", 'L',
       Join({Returns(6), {KeyDown, KeyUp, Ret}, Returns(6), {'y'}}),
       Then(Then(Then(AllFields, {"final", "personnel", "week"}), AllFields), {"final"}), 'L', 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditedRecord();
    record.code = c.code;
    record.week = 5;
    use = FormUse::ChangeRecord;
    frames.clear();
    ASSERT_TRUE(Run(c.keys));
    EXPECT_EQ(Visited(), c.places);
    EXPECT_EQ(record.code, c.codeAfter);
    EXPECT_EQ(record.week, c.weekAfter);
    EXPECT_EQ(number, 12);
  }
}

TEST_F(EntryFormTest, FinalAnswersAcceptOrRejectAndRejectKeepsTheEdits) {
  const struct {
    KeyValue key;
    int16_t number;
  } cases[] = {{Ret, 12}, {'y', 12}, {'Y', 12}, {KeyEsc, 0}, {'n', 0}, {'N', 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EditedRecord();
    number = 12;
    ASSERT_TRUE(
        Run(Join({{KeyCtrlY, 'B', 'o', 'b', Ret, Ret, Ret, Ret, Ret}, {'!', Ret}, {c.key}})));
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(record.personnel, FitField("Bob", AddressWidth));
    EXPECT_EQ(record.note, FitField("!", NoteWidth));
    EXPECT_EQ(record.history, FitField("120391", HistoryWidth));
  }
}

TEST_F(EntryFormTest, EscInAFieldRestoresItAndStaysInTheForm) {
  EditedRecord();
  ASSERT_TRUE(Run(Join({{'X', 'Y', KeyEsc, KeyEsc, Ret}, Returns(5), {'y'}})));
  EXPECT_EQ(Visited(),
            Then({"personnel", "personnel", "personnel", "personnel"}, Then(AllFields, {"final"})));
  EXPECT_EQ(record.personnel, FitField("Jane", AddressWidth));
  EXPECT_EQ(number, 12);
}

}  // namespace
}  // namespace records

// SPDX-License-Identifier: MIT
#include "console/Console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestConsole.h"

namespace console {
namespace {

struct ConsoleTest : ::testing::Test, testing_support::TestConsole {};

TEST_F(ConsoleTest, WritingWrapsAtColumn80AndAFullRowWithLineEndLeavesNoEmptyRow) {
  screen.WriteLine(std::string(80, 'x'));
  EXPECT_EQ(screen.Row(), 2);
  EXPECT_EQ(screen.Column(), 1);
  screen.Write(std::string(81, 'y'));
  EXPECT_EQ(screen.Text(2), std::string(80, 'y'));
  EXPECT_EQ(screen.Text(3, 1, 2), "y ");
  EXPECT_EQ(screen.Row(), 3);
  EXPECT_EQ(screen.Column(), 2);
}

TEST_F(ConsoleTest, LineEndAtTheBottomScrollsAndClearsInTheCurrentBackground) {
  screen.SetColour(7, 0);
  screen.WriteLine("top");
  screen.Locate(25, 1);
  screen.SetColour(0, 7);
  screen.Write("bottom");
  screen.LineEnd();
  EXPECT_EQ(screen.Text(24, 1, 6), "bottom");
  EXPECT_EQ(screen.Text(1, 1, 3), "   ");
  EXPECT_EQ(screen.At(25, 1).background, 7);
  EXPECT_EQ(screen.Row(), 25);
  // A character written at row 25, column 80 scrolls only when the next one comes.
  screen.Locate(25, 80);
  screen.Write("z");
  EXPECT_EQ(screen.Text(25, 80, 80), "z");
  screen.Write("w");
  EXPECT_EQ(screen.Text(24, 80, 80), "z");
  EXPECT_EQ(screen.Text(25, 1, 1), "w");
}

TEST_F(ConsoleTest, ClearFillsWithCurrentColoursAndBlinkComesFromForegroundAbove15) {
  screen.SetColour(15, 6);
  screen.Clear();
  EXPECT_EQ(screen.At(25, 80).background, 6);
  screen.SetForeground(23);
  screen.Write("b");
  EXPECT_TRUE(screen.At(1, 1).blink);
  EXPECT_EQ(screen.At(1, 1).foreground, 7);
}

TEST_F(ConsoleTest, GetKeyAndWaitKey) {
  terminal.Keys({'a', 13, KeyUp, KeyCtrlLeft, KeyF12, 'x'});
  EXPECT_EQ(GetKey(console), 97);
  EXPECT_EQ(GetKey(console), 13);
  EXPECT_EQ(GetKey(console), 0x4800);
  EXPECT_EQ(GetKey(console), 0x7300);
  EXPECT_EQ(WaitKey(console), 0);  // F12 has no character, and is consumed
  EXPECT_EQ(WaitKey(console), 'x');
  EXPECT_THROW(GetKey(console), TerminalGone);
}

TEST_F(ConsoleTest, ClearPromptAreaTouchesOnlyItsRectangle) {
  screen.SetColour(7, 0);
  for (int row = 1; row <= 25; ++row) {
    screen.Locate(row, 1);
    screen.Write(std::string(row == 25 ? 79 : 80, '#'));
  }
  ClearPromptArea(console);
  for (int row = 1; row <= 25; ++row) {
    bool inArea = row >= 18 && row <= 23;
    std::string expected = inArea ? std::string(4, '#') + std::string(70, ' ') + std::string(6, '#')
                                  : std::string(row == 25 ? 79 : 80, '#') + (row == 25 ? " " : "");
    EXPECT_EQ(screen.Text(row), expected) << row;
    if (inArea) {
      EXPECT_EQ(screen.At(row, 5).foreground, 0);
      EXPECT_EQ(screen.At(row, 74).background, 7);
      EXPECT_EQ(screen.At(row, 75).background, 0);
    }
  }
  EXPECT_EQ(screen.Row(), 23);
  EXPECT_EQ(screen.Column(), 75);
  EXPECT_EQ(screen.Foreground(), 0);
  EXPECT_EQ(screen.Background(), 7);
}

TEST_F(ConsoleTest, ShowPromptLeavesEverythingOutsideTheAreaBlackAndTheCursorOnRow19) {
  screen.SetColour(15, 6);
  screen.Clear();
  ShowPrompt(console, "Press {Return/Enter} to add another record");
  EXPECT_EQ(screen.Text(18, 5, 46), "Press {Return/Enter} to add another record");
  EXPECT_EQ(screen.Row(), 19);
  EXPECT_EQ(screen.Column(), 5);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      bool inArea = row >= 18 && row <= 23 && column >= 5 && column <= 74;
      EXPECT_EQ(screen.At(row, column).background, inArea ? 7 : 0) << row << "," << column;
      if (!inArea) {
        EXPECT_EQ(screen.At(row, column).character, ' ');
      }
    }
  }
}

TEST_F(ConsoleTest, AskLineAnswers) {
  struct Case {
    const char* typed;
    const char* answer;
  } cases[] = {
      {"yes", "yes"},
      {"  padded  ", "padded"},
      {"\"a, b\"", "a, b"},
      {"\"open quote", "open quote"},
      {"", ""},
      {"\"q\"   ", "q"},
  };
  for (const Case& c : cases) {
    terminal.TypeLine(c.typed);
    EXPECT_EQ(AskLine(console, "Q"), c.answer) << c.typed;
  }
}

TEST_F(ConsoleTest, AskLineRefusesTextAfterTheAnswerAndAsksAgainAtTheCursor) {
  screen.Locate(5, 1);
  terminal.TypeLine("a, b");
  terminal.TypeLine("ok");
  EXPECT_EQ(AskLine(console, "name"), "ok");
  EXPECT_EQ(screen.Text(5, 1, 10), "name? a, b");
  EXPECT_EQ(screen.Text(6, 1, 5), "     ");  // the line end before the message
  EXPECT_EQ(screen.Text(7, 1, 15), "Redo from start");
  EXPECT_EQ(screen.Text(8, 1, 8), "name? ok");
  EXPECT_EQ(screen.Row(), 9);
  EXPECT_EQ(screen.Column(), 1);
}

// A question asked in the prompt area (column 5) is asked again there: the
// refusal and the question again each on a row of their own from column 5,
// nothing left in columns 1-4.
TEST_F(ConsoleTest, AQuestionAskedAgainStartsInItsOwnColumn) {
  screen.Locate(10, 5);
  terminal.TypeLine("1,2");
  terminal.TypeLine("99999");
  terminal.TypeLine("7");
  EXPECT_EQ(AskNumber(console, "What record"), 7);
  EXPECT_EQ(screen.Text(10, 1, 20), "    What record? 1,2");
  EXPECT_EQ(screen.Text(12, 1, 19), "    Redo from start");
  EXPECT_EQ(screen.Text(13, 1, 22), "    What record? 99999");
  EXPECT_EQ(screen.Text(15, 1, 12), "    Overflow");
  EXPECT_EQ(screen.Text(16, 1, 19), "    Redo from start");
  EXPECT_EQ(screen.Text(17, 1, 18), "    What record? 7");
}

TEST_F(ConsoleTest, AskLineOnceLeavesTheRefusalToItsCaller) {
  screen.Locate(19, 5);
  terminal.TypeLine("a, b");
  EXPECT_EQ(AskLineOnce(console, "file name"), std::nullopt);
  EXPECT_EQ(screen.Row(), 20);
  EXPECT_EQ(screen.Text(20), std::string(80, ' '));
  terminal.TypeLine("\"a, b\"");
  EXPECT_EQ(AskLineOnce(console, "file name"), "a, b");
}

TEST_F(ConsoleTest, AskLineEchoesAndBackspaceEdits) {
  terminal.Type("abd");
  terminal.Keys({KeyBackspace, KeyLeft});
  terminal.TypeLine("c");
  EXPECT_EQ(AskLine(console, ""), "abc");
  EXPECT_EQ(screen.Text(1, 1, 6), "? abc ");
}

TEST_F(ConsoleTest, AskLineKeepsItsLengthLimitAndRefusesCharactersItCannotHold) {
  terminal.Type(std::string(300, 'a'));
  terminal.Keys({platform::RefusedKey, KeyUp});
  terminal.TypeLine("");
  EXPECT_EQ(AskLine(console, "long"), std::string(LongestAnswer, 'a'));
  EXPECT_EQ(terminal.tones, 1);
}

TEST_F(ConsoleTest, AskAnyLineTakesEveryLineAsTyped) {
  terminal.TypeLine("a, b \"c");
  EXPECT_EQ(AskAnyLine(console, "ready"), "a, b \"c");
  EXPECT_EQ(screen.Text(1, 1, 14), "ready? a, b \"c");
  EXPECT_EQ(screen.Row(), 2);
}

TEST_F(ConsoleTest, AskNumberRoundsAndRefuses) {
  struct Case {
    const char* typed;
    int16_t value;
  } cases[] = {{"12.5", 12}, {"13.5", 14}, {"", 0}, {"-7", -7}, {"1E2", 100}, {"2.5D1", 25}};
  for (const Case& c : cases) {
    terminal.TypeLine(c.typed);
    EXPECT_EQ(AskNumber(console, "n"), c.value) << c.typed;
  }
  screen.Clear();
  terminal.TypeLine("40000");
  terminal.TypeLine("abc");
  terminal.TypeLine("3");
  EXPECT_EQ(AskNumber(console, "n"), 3);
  EXPECT_EQ(screen.Text(1, 1, 8), "n? 40000");
  EXPECT_EQ(screen.Text(3, 1, 8), "Overflow");
  EXPECT_EQ(screen.Text(4, 1, 15), "Redo from start");
  EXPECT_EQ(screen.Text(5, 1, 6), "n? abc");
  EXPECT_EQ(screen.Text(7, 1, 15), "Redo from start");
  EXPECT_EQ(screen.Text(8, 1, 4), "n? 3");
}

// A number question whose F2 and Ctrl+F are handed back: `chosen` is what
// the caller's find gives; each run records the frame shown when the key
// came and then draws over the whole screen, as a find screen does.
// Ctrl+Z and Ctrl+\ are seen (the refusal tone) and passed over; Ctrl+C
// goes to the console's own handler, or is refused like them without one.
TEST_F(ConsoleTest, ControlKeysThatDoNothingAreToldWithATone) {
  terminal.Keys({KeyCtrlZ, KeyCtrlBackslash, KeyCtrlC, 'a'});
  EXPECT_EQ(GetKey(console), 'a');
  EXPECT_EQ(terminal.tones, 3);

  int asked = 0;
  console.onCtrlC = [&] { ++asked; };
  terminal.Keys({KeyCtrlC, KeyCtrlC, 13});
  EXPECT_EQ(WaitKey(console), 13);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(terminal.tones, 3);
}

// The leaving question on row 25: Y or y leaves, N, n or Esc stays; other
// keys (Return, Ctrl+C again) are not an answer. The screen comes back
// whole either way.
TEST_F(ConsoleTest, ConfirmLeavingAsksOnRow25AndPutsTheScreenBack) {
  struct Case {
    std::vector<platform::KeyValue> keys;
    bool leave;
  } cases[] = {
      {{'y'}, true},  {{'Y'}, true},     {{'n'}, false},
      {{'N'}, false}, {{KeyEsc}, false}, {{13, 'x', KeyCtrlC, KeyUp, 'y'}, true},
  };
  for (const Case& c : cases) {
    screen.SetColour(7, 0);
    screen.Clear();
    screen.Locate(25, 1);
    screen.Write("row 25 text");
    screen.Locate(7, 12);
    screen.ShowCursor(false);
    const Screen before = screen;
    std::vector<platform::Frame> asked;
    terminal.onPresent = [&] { asked.push_back(terminal.last); };
    for (platform::KeyValue key : c.keys) terminal.Keys({key});
    EXPECT_EQ(ConfirmLeaving(console, "Leave it (Y,N)"), c.leave);
    EXPECT_TRUE(terminal.keys.empty());
    terminal.onPresent = nullptr;
    ASSERT_FALSE(asked.empty());
    const platform::Frame& question = asked.back();
    std::string row25;
    for (const platform::Cell& cell : question.cells[24])
      row25 += static_cast<char>(cell.character);
    EXPECT_EQ(row25, "Leave it (Y,N)? " + std::string(64, ' '));
    EXPECT_EQ(question.cells[24][0].background, 7);
    EXPECT_EQ(question.cells[24][78].background, 7);
    EXPECT_TRUE(question.cursorVisible);
    EXPECT_EQ(question.cursorRow, 25);
    EXPECT_EQ(question.cursorColumn, 17);
    EXPECT_EQ(screen.Frame(), Screen(before).Frame());
    EXPECT_EQ(screen.Row(), 7);
  }
}

struct HandBackTest : ConsoleTest {
  std::optional<int16_t> chosen;
  std::vector<platform::Frame> shownAtKey;
  HandBack handBack{{KeyF2, KeyCtrlF},
                    "F2 find by name",
                    [this]() -> std::optional<int16_t> {
                      shownAtKey.push_back(terminal.last);
                      screen.SetColour(14, 1);
                      screen.Clear();
                      screen.Write("a screen of its own");
                      return chosen;
                    },
                    std::nullopt,
                    {},
                    {}};

  // Row 25 of a frame, as text.
  static std::string Row25(const platform::Frame& frame) {
    std::string text;
    for (const platform::Cell& cell : frame.cells[24]) text += static_cast<char>(cell.character);
    return text;
  }

  // A screen with something on every row, the question to stand on row 18.
  void Prepare() {
    screen.SetColour(7, 0);
    screen.Clear();
    for (int row = 1; row <= 25; ++row) {
      screen.Locate(row, 1);
      screen.Write(("r" + std::to_string(row) + std::string(78, '.')).substr(0, 79));
    }
    screen.Locate(18, 5);
    screen.SetColour(0, 7);
  }
};

TEST_F(HandBackTest, TheKeysAnswerWithTheChosenNumberAsIfItWereTyped) {
  for (KeyCode key : {KeyF2, KeyCtrlF}) {
    SCOPED_TRACE(key);
    Prepare();
    testing_support::TestConsole typing;
    typing.screen = screen;
    typing.terminal.TypeLine("57");
    ASSERT_EQ(AskNumber(typing.console, "which"), 57);

    Prepare();
    chosen = 57;
    terminal.Type("4");
    terminal.Keys({key});
    EXPECT_EQ(AskNumber(console, "which", handBack), 57);
    // The same screen as after typing 57: the question, the answer, the
    // line end, row 25 as it was, the colours and the cursor.
    EXPECT_EQ(screen.Frame(), typing.screen.Frame());
    EXPECT_EQ(screen.Row(), typing.screen.Row());
    EXPECT_EQ(screen.Column(), typing.screen.Column());
    EXPECT_EQ(screen.Foreground(), 0);
    EXPECT_EQ(screen.Background(), 7);
  }
}

// Where the question has an Esc answer, Esc gives it at once, whatever was
// typed, and it stands after the question as if typed; without one, Esc
// clears what was typed.
TEST_F(HandBackTest, EscGivesTheEscAnswer) {
  Prepare();
  Screen typedInstead = screen;
  typedInstead.Write("which? 0");
  typedInstead.LineEnd();
  handBack.onEsc = 0;
  terminal.Type("12");
  terminal.Keys({KeyEsc});
  EXPECT_EQ(AskNumber(console, "which", handBack), 0);
  EXPECT_EQ(screen.Frame(), typedInstead.Frame());
  EXPECT_TRUE(shownAtKey.empty()) << "the hand-back run is not called";

  Prepare();
  handBack.onEsc = std::nullopt;
  terminal.Type("12");
  terminal.Keys({KeyEsc});
  terminal.TypeLine("5");
  EXPECT_EQ(AskNumber(console, "which", handBack), 5);
}

TEST_F(HandBackTest, NothingChosenAsksAgainWithNothingTyped) {
  Prepare();
  Screen before = screen;
  chosen = std::nullopt;
  terminal.Type("12");
  terminal.Keys({KeyF2});
  terminal.TypeLine("3");
  EXPECT_EQ(AskNumber(console, "which", handBack), 3);
  // The screen put back: the partial "12" gone, the question asked again
  // in the same place, and 3 typed there.
  before.Write("which? 3");
  before.LineEnd();
  EXPECT_EQ(screen.Frame(), before.Frame());
}

TEST_F(HandBackTest, TheHintStandsOnRow25OnlyWhileTheAnswerIsTyped) {
  Prepare();
  const std::string row25 = screen.Text(25);
  chosen = std::nullopt;
  terminal.Type("1");
  terminal.Keys({KeyF2});
  terminal.TypeLine("2");
  EXPECT_EQ(AskNumber(console, "which", handBack), 2);
  ASSERT_EQ(shownAtKey.size(), 1u);
  // The hint takes the whole row (nothing of what stood there shows around
  // it); the row comes back as it was afterwards.
  EXPECT_EQ(Row25(shownAtKey[0]), "    F2 find by name" + std::string(61, ' '));
  EXPECT_EQ(shownAtKey[0].cells[24][4].foreground, 7);
  EXPECT_EQ(shownAtKey[0].cells[24][4].background, 0);
  // The question's own place and colours are untouched by the hint.
  EXPECT_EQ(shownAtKey[0].cursorRow, 18);
  EXPECT_EQ(shownAtKey[0].cursorColumn, 5 + 8);
  EXPECT_EQ(screen.Text(25), row25);
  // While asked again the hint was shown again; the last frame before the
  // answer ended holds it, the screen afterwards does not.
  EXPECT_EQ(Row25(terminal.last).substr(4, 15), "F2 find by name");
}

// A hint given by hintNow is worked out each time the question is asked:
// what the handed-back key changed shows when the question is asked again.
TEST_F(HandBackTest, AHintWorkedOutAfreshShowsWhatTheKeyChanged) {
  Prepare();
  int due = 2;
  handBack.hintNow = [&due] { return "F5 " + std::to_string(due) + " due"; };
  handBack.run = [this, &due]() -> std::optional<int16_t> {
    shownAtKey.push_back(terminal.last);
    --due;
    return std::nullopt;
  };
  terminal.Keys({KeyF2});
  terminal.TypeLine("4");
  EXPECT_EQ(AskNumber(console, "which", handBack), 4);
  ASSERT_EQ(shownAtKey.size(), 1u);
  EXPECT_EQ(Row25(shownAtKey[0]).substr(4, 8), "F5 2 due");
  EXPECT_EQ(Row25(terminal.last).substr(4, 8), "F5 1 due");
}

TEST_F(HandBackTest, TheHintGivesWayToAnAnswerThatReachesRow25) {
  // Asked on row 24, an answer longer than the row runs on into row 25
  // (and its line end scrolls the screen up one row).
  Prepare();
  screen.Locate(24, 1);
  const std::string row25 = screen.Text(25);
  const std::string answer = std::string(75, ' ') + "7";
  terminal.TypeLine(answer);
  EXPECT_EQ(AskNumber(console, "which", handBack), 7);
  EXPECT_EQ(screen.Text(23, 1, 7), "which? ");
  EXPECT_EQ(screen.Text(24), "  7" + row25.substr(3));
  // Asked on row 25 there is no room for the hint.
  Prepare();
  screen.Locate(25, 1);
  terminal.TypeLine("8");
  EXPECT_EQ(AskNumber(console, "which", handBack), 8);
  EXPECT_EQ(Row25(terminal.last).substr(0, 8), "which? 8");
  EXPECT_EQ(Row25(terminal.last).find("F2"), std::string::npos);
}

TEST_F(ConsoleTest, SoundsGoToTheTerminal) {
  Beep(console);
  RefusalTone(console);
  EXPECT_EQ(terminal.bells, 1);
  EXPECT_EQ(terminal.tones, 1);
}

}  // namespace
}  // namespace console

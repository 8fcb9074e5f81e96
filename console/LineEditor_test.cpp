// SPDX-License-Identifier: MIT
// Tests of the line field editor: a table of key scripts on a field at row 3,
// column 10, each with the text, cursor offset and mode it must end in, how
// it was left and how many refusal tones sounded. The table runs on the
// editor's state alone (then the end state drawn), and once more through the
// whole editor on a console (read back from the last frame shown before the
// ending key).
#include "console/LineEditor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/TestConsole.h"
#include "text/Transcode.h"

namespace console {
namespace {

constexpr int FieldRow = 3;
constexpr int FieldColumn = 10;

struct EditCase {
  const char* name;
  std::string text;
  std::vector<platform::KeyValue> keys;  // the ending key included
  std::string expectText;
  int expectOffset;
  bool expectInsert;
  EditResult expectResult;
  int expectTones;
};

std::vector<platform::KeyValue> Repeat(platform::KeyValue key, int times,
                                       std::vector<platform::KeyValue> then) {
  std::vector<platform::KeyValue> keys(static_cast<std::size_t>(times), key);
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

constexpr platform::KeyValue Ret = KeyReturn;
const std::string OneTwoThree = "one two three";

const EditCase Cases[] = {
    // A one-character field.
    {"w1 typing replaces the character", "Q", {'a', Ret}, "a", 1, true, 0, 0},
    {"w1 second character refused", "Q", {'a', 'b', Ret}, "a", 1, true, 0, 1},
    {"w1 Right never moves", "Q", {KeyRight, KeyRight, Ret}, "Q", 0, true, 0, 0},
    {"w1 Backspace at 1 blanks the field", "Q", {'a', KeyBackspace, Ret}, " ", 0, true, 0, 0},
    // Deleting.
    {"Del at 0 pulls the rest left", "ab  ", {KeyDel, Ret}, "b   ", 0, true, 0, 0},
    {"Backspace at 0 does nothing, no tone", "ab  ", {KeyBackspace, Ret}, "ab  ", 0, true, 0, 0},
    {"Del in the middle", "abcd", {KeyRight, KeyDel, Ret}, "acd ", 1, true, 0, 0},
    {"Backspace in the middle",
     "abcd",
     {KeyRight, KeyRight, KeyBackspace, Ret},
     "acd ",
     1,
     true,
     0,
     0},
    {"Del at w changes nothing", "abcd", {KeyEnd, KeyDel, Ret}, "abcd", 4, true, 0, 0},
    // End, Home, Left, Right.
    {"End after the last non-blank", "ab  ", {KeyEnd, Ret}, "ab  ", 2, true, 0, 0},
    {"End of a full text is w", "abcd", {KeyEnd, Ret}, "abcd", 4, true, 0, 0},
    {"End of a blank text is 0", "    ", {KeyRight, KeyEnd, Ret}, "    ", 0, true, 0, 0},
    {"Home", "abcd", {KeyEnd, KeyHome, Ret}, "abcd", 0, true, 0, 0},
    {"Left from w", "abcd", {KeyEnd, KeyLeft, Ret}, "abcd", 3, true, 0, 0},
    {"Left at 0 no tone", "abcd", {KeyLeft, Ret}, "abcd", 0, true, 0, 0},
    {"Right never onto w", "abcd", Repeat(KeyRight, 5, {Ret}), "abcd", 3, true, 0, 0},
    // Typing.
    {"insert in the middle", "abcd", {KeyRight, 'x', Ret}, "axbc", 2, true, 0, 0},
    {"overwrite in the middle", "abcd", {KeyIns, KeyRight, 'x', Ret}, "axcd", 2, false, 0, 0},
    {"insert into a full field loses the last", "abcd", {'x', Ret}, "xabc", 1, true, 0, 0},
    {"insert at w refused", "abcd", {KeyEnd, 'x', 'y', Ret}, "abcd", 4, true, 0, 2},
    {"overwrite at w refused", "abcd", {KeyIns, KeyEnd, 'x', Ret}, "abcd", 4, false, 0, 1},
    {"typing into the last position moves to w",
     "abcd",
     {KeyIns, KeyEnd, KeyLeft, 'x', Ret},
     "abcx",
     4,
     false,
     0,
     0},
    {"characters 32 and above 127 are typed",
     "ab  ",
     {' ', 0xE1, 255, Ret},
     " \xE1\xFF"
     "a",
     3,
     true,
     0,
     0},
    {"127 (a control code to a printer) is refused",
     "ab  ",
     {127, 'x', Ret},
     "xab ",
     1,
     true,
     0,
     1},
    // Clearing and restoring.
    {"Esc restores, offset 0, insert on, goes on",
     "abcd",
     {KeyIns, KeyRight, 'x', KeyDel, KeyEsc, 'z', Ret},
     "zabc",
     1,
     true,
     0,
     0},
    {"Ctrl+Y then Esc gives the text back", "abcd", {KeyCtrlY, KeyEsc, Ret}, "abcd", 0, true, 0, 0},
    {"Ctrl+Y keeps overwrite mode",
     "abcd",
     {KeyIns, KeyEnd, KeyCtrlY, Ret},
     "    ",
     0,
     false,
     0,
     0},
    // Word moves.
    {"word left from the middle of a word", OneTwoThree, Repeat(KeyRight, 5, {KeyCtrlLeft, Ret}),
     OneTwoThree, 0, true, 0, 0},
    {"word right from 0", OneTwoThree, {KeyCtrlRight, Ret}, OneTwoThree, 4, true, 0, 0},
    {"word left from inside three",
     OneTwoThree,
     {KeyEnd, KeyLeft, KeyLeft, KeyLeft, KeyLeft, KeyCtrlLeft, Ret},
     OneTwoThree,
     4,
     true,
     0,
     0},
    {"word left from a blank", OneTwoThree, Repeat(KeyRight, 7, {KeyCtrlLeft, Ret}), OneTwoThree, 4,
     true, 0, 0},
    {"word left from w skips the last word",
     OneTwoThree,
     {KeyEnd, KeyCtrlLeft, Ret},
     OneTwoThree,
     4,
     true,
     0,
     0},
    {"word right with no word following stops at w-1",
     "ab  ",
     {KeyCtrlRight, Ret},
     "ab  ",
     3,
     true,
     0,
     0},
    {"word right at w-1 does nothing",
     "abcd",
     {KeyRight, KeyRight, KeyRight, KeyCtrlRight, Ret},
     "abcd",
     3,
     true,
     0,
     0},
    {"word right at w does nothing", "abcd", {KeyEnd, KeyCtrlRight, Ret}, "abcd", 4, true, 0, 0},
    {"word left to a leading blank", " one two", Repeat(KeyRight, 6, {KeyCtrlLeft, Ret}),
     " one two", 0, true, 0, 0},
    {"word left from the first word after a blank",
     " one two",
     {KeyRight, KeyCtrlLeft, Ret},
     " one two",
     0,
     true,
     0,
     0},
    // Refused keys.
    {"keys without a use sound the tone",
     "abcd",
     {KeyTab, KeyF1, KeyPageUp, KeyCtrlHome, KeyF11, platform::RefusedKey, 1, 31, 0x1E00, Ret},
     "abcd",
     0,
     true,
     0,
     9},
    // Ending.
    {"Up ends with -1", "abcd", {KeyUp}, "abcd", 0, true, -1, 0},
    {"Down ends with 1", "abcd", {KeyDown}, "abcd", 0, true, 1, 0},
    {"Return ends with 0", "abcd", {KeyReturn}, "abcd", 0, true, 0, 0},
    // An empty field accepts no character.
    {"w0 refuses typing",
     "",
     {KeyRight, KeyCtrlRight, KeyCtrlLeft, KeyEnd, KeyDel, KeyBackspace, 'a', Ret},
     "",
     0,
     true,
     0,
     1},
};

// The cursor at the case's offset in the shape of its mode, and its text in
// the field.
void ExpectShown(const platform::Frame& last, const Screen& screen, const EditCase& c) {
  EXPECT_EQ(last.cursorRow, FieldRow);
  EXPECT_EQ(last.cursorColumn - FieldColumn, c.expectOffset);
  EXPECT_TRUE(last.cursorVisible);
  EXPECT_EQ(last.cursorLastLine, 7);
  EXPECT_EQ(last.cursorFirstLine, c.expectInsert ? 6 : 1);
  if (!c.text.empty()) {
    const int lastColumn = FieldColumn + static_cast<int>(c.text.size()) - 1;
    EXPECT_EQ(screen.Text(FieldRow, FieldColumn, lastColumn), c.expectText);
  }
}

TEST(LineEditorTest, KeyScripts) {
  for (const EditCase& c : Cases) {
    SCOPED_TRACE(c.name);
    // The keys applied to the editor's state alone, up to the ending key.
    std::string text = c.text;
    LineEditState state(text, FieldRow, FieldColumn);
    EditResult result = 99;
    int tones = 0;
    std::size_t used = 0;
    for (auto key : c.keys) {
      ++used;
      const LineEditOutcome outcome = StepLineEdit(state, key);
      if (outcome == LineEditOutcome::Refused) ++tones;
      if (outcome == LineEditOutcome::Ended) {
        result = EditResultOf(key);
        break;
      }
    }

    EXPECT_EQ(text, c.expectText);
    EXPECT_EQ(result, c.expectResult);
    EXPECT_EQ(tones, c.expectTones);
    EXPECT_EQ(used, c.keys.size());
    EXPECT_EQ(state.p, c.expectOffset);
    EXPECT_EQ(state.insert, c.expectInsert);

    // The state the script ended in, drawn.
    testing_support::TestConsole test;
    DrawLineEdit(test.console, state);
    ExpectShown(test.screen.Frame(), test.screen, c);
  }
}

// The whole editor on a console: the keys read one by one, each state drawn
// before the next key, the refusal tone sounded.
TEST(LineEditorTest, KeyScriptsOnAConsole) {
  for (const EditCase& c : Cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestConsole test;
    for (auto key : c.keys) test.terminal.keys.push_back(key);
    test.screen.Locate(FieldRow, FieldColumn);
    std::string text = c.text;
    EditResult result = 99;
    LineEditor(test.console, text, result);

    EXPECT_EQ(text, c.expectText);
    EXPECT_EQ(result, c.expectResult);
    EXPECT_EQ(test.terminal.tones, c.expectTones);
    EXPECT_TRUE(test.terminal.keys.empty());
    ExpectShown(test.terminal.last, test.screen, c);  // shown before the ending key
  }
}

TEST(LineEditorTest, DrawsInTheCallersColoursAtTheFieldAndChangesNoColours) {
  testing_support::TestConsole test;
  Screen& screen = test.screen;
  screen.SetColour(9, 6);
  screen.Locate(FieldRow, FieldColumn);
  test.terminal.Keys({KeyEnd, 'x', KeyLeft, KeyLeft, KeyReturn});
  std::string text = "ab   ";
  EditResult result = 99;
  LineEditor(test.console, text, result);

  EXPECT_EQ(text, "abx  ");
  EXPECT_EQ(screen.Foreground(), 9);
  EXPECT_EQ(screen.Background(), 6);
  for (int column = FieldColumn; column < FieldColumn + 5; ++column) {
    EXPECT_EQ(screen.At(FieldRow, column).foreground, 9) << column;
    EXPECT_EQ(screen.At(FieldRow, column).background, 6) << column;
  }
  // Nothing is written beyond the field.
  EXPECT_EQ(screen.At(FieldRow, FieldColumn + 5).background, 0);
  EXPECT_EQ(screen.At(FieldRow, FieldColumn - 1).background, 0);
  // The cursor stays visible at the offset drawn before the last key.
  EXPECT_EQ(screen.Row(), FieldRow);
  EXPECT_EQ(screen.Column(), FieldColumn + 1);
}

// What people type and paste into a field, as it is stored: the keyboard
// types through the same plain forms the loader reads files through, so one
// table checks both. A character with no plain form at all is refused with
// the tone (and refuses the loaded field).
struct TypedCase {
  std::string typed;   // UTF-8, as the terminal sends it
  std::string stored;  // code page 437
  int tones;           // when typed
  std::string notice;  // the prompt area's last row, trimmed ("" if untouched)
};

// A row of a frame shown, from the prompt area's left edge to its right.
std::string FrameText(const platform::Frame& frame, int row) {
  std::string text;
  for (int column = PromptLeft; column < PromptLeft + PromptWidth; ++column) {
    text += static_cast<char>(
        frame.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)]
            .character);
  }
  return text;
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

const TypedCase TypedCases[] = {
    {"Se\xC3\xA1n O\xE2\x80\x99"
     "Brien",
     "Se\xA0n O'Brien", 0, "U+2019 stored as '"},
    {"Site office \xE2\x80\x93 Dock 3", "Site office - Dock 3", 0, "U+2013 stored as -"},
    {"\xE2\x80\x9C"
     "on call\xE2\x80\x9D",
     "\"on call\"", 0, "U+201C stored as \""},
    {"S\xC3\xA3o Paulo \xC5\x81\xC3\xB3"
     "d\xC5\xBA S\xC3\xB8ren 50\xE2\x82\xAC",
     "Sao Paulo L\xA2"
     "dz Soren 50EUR",
     0, "U+00E3 stored as a"},
    // Letters beyond Latin Extended-A: the base letter of the decomposition.
    {"Nguy\xE1\xBB\x85n \xC7\x8E", "Nguyen a", 0, "U+1EC5 stored as e"},
    // The code page's own letters stay as they are: no notice.
    {"Stra\xC3\x9F"
     "e M\xC3\xBCller",
     "Stra\xE1"
     "e M\x81ller",
     0, ""},
    {"Wei \xE4\xB8\xAD", "Wei ", 1, ""},
};

TEST(TypedCharacters, StoredAsTheLoaderStoresThem) {
  for (const TypedCase& c : TypedCases) {
    testing_support::TestConsole field;
    field.screen.Locate(FieldRow, FieldColumn);
    std::string text(40, ' ');
    field.terminal.TypeUtf8(c.typed);
    field.terminal.Keys({Ret});
    EditResult result = EditedUp;
    LineEditor(field.console, text, result);
    EXPECT_EQ(text.substr(0, c.stored.size()), c.stored) << c.typed;
    EXPECT_EQ(text.find_first_not_of(' ', c.stored.size()), std::string::npos) << c.typed;
    EXPECT_EQ(field.terminal.tones, c.tones) << c.typed;
    std::string notice = field.screen.Text(PromptBottom, PromptLeft, PromptLeft + PromptWidth - 1);
    notice.erase(notice.find_last_not_of(' ') + 1);
    EXPECT_EQ(notice, c.notice) << c.typed;

    // A line question takes the same text and, while it is typed, says the
    // same on the prompt area's last row; answered, the row is as it was.
    testing_support::TestConsole question;
    question.screen.Locate(PromptBottom, PromptLeft);
    question.screen.Write("kept");
    question.screen.Locate(PromptTop, PromptLeft);
    question.terminal.TypeUtf8(c.typed);
    question.terminal.Keys({Ret});
    EXPECT_EQ(AskAnyLine(question.console, "Name"), c.stored) << c.typed;
    EXPECT_EQ(Trimmed(FrameText(question.terminal.last, PromptBottom)),
              c.notice.empty() ? "kept" : c.notice)
        << c.typed;
    EXPECT_EQ(Trimmed(question.screen.Text(PromptBottom, PromptLeft, PromptLeft + PromptWidth - 1)),
              "kept");

    // The loader reads the same text from a file.
    const text::FieldText loaded = text::FieldToCp437(c.typed, text::InputEncoding::Utf8);
    if (c.tones == 0) {
      EXPECT_TRUE(loaded.converted) << c.typed;
      EXPECT_EQ(loaded.text, c.stored) << c.typed;
      EXPECT_EQ(loaded.changed, !c.notice.empty()) << c.typed;
    } else {
      EXPECT_FALSE(loaded.converted) << c.typed;
    }
  }
}

TEST(TypedCharacters, TheNoticeComesOnceAFieldAndAPlainFormFallsOffAFullField) {
  testing_support::TestConsole test;
  test.screen.Locate(FieldRow, FieldColumn);
  std::string text(4, ' ');
  // The second notice would name U+2013: the first stays.
  test.terminal.TypeUtf8("a\xE2\x80\x99\xE2\x80\x93\xE2\x82\xAC");
  test.terminal.Keys({Ret});
  EditResult result = EditedUp;
  LineEditor(test.console, text, result);
  EXPECT_EQ(text, "a'-E");
  EXPECT_EQ(test.terminal.tones, 1) << "UR fell off the field";
  EXPECT_EQ(test.screen.Text(PromptBottom, PromptLeft, PromptLeft + 17), "U+2019 stored as '");
}

// A question on the prompt area's last row has the notice above it; an
// answer long enough to wrap onto the notice's row takes the row back first,
// so that nothing typed is lost when the notice goes.
TEST(TypedCharacters, ALineQuestionsNoticeNeverCoversTheAnswer) {
  {
    testing_support::TestConsole test;
    test.screen.Locate(PromptBottom, PromptLeft);
    test.terminal.TypeUtf8(
        "O\xE2\x80\x99"
        "Brien");
    test.terminal.Keys({Ret});
    EXPECT_EQ(AskAnyLine(test.console, "Name"), "O'Brien");
    EXPECT_EQ(Trimmed(FrameText(test.terminal.last, PromptBottom - 1)), "U+2019 stored as '");
    EXPECT_EQ(Trimmed(FrameText(test.terminal.last, PromptBottom)), "Name? O'Brien");
  }
  {
    testing_support::TestConsole test;
    test.screen.Locate(PromptBottom - 1, PromptLeft);
    test.terminal.TypeUtf8("\xE2\x80\x9C" + std::string(80, 'x'));
    test.terminal.Keys({Ret});
    EXPECT_EQ(AskAnyLine(test.console, "Name"), "\"" + std::string(80, 'x'));
    EXPECT_EQ(test.screen.Text(PromptBottom, 1, 11), std::string(11, 'x'));
  }
}

}  // namespace
}  // namespace console

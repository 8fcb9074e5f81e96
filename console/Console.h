// SPDX-License-Identifier: MIT
// The console: the screen model, the terminal that shows it and the
// keyboard, and the small operations every screen of the program is built
// from: reading keys, the prompt area, line questions and the two sounds.
//
// The terminal is shown the model when the program is about to wait for a
// key (GetKey, WaitKey, line input); work that runs long without waits shows
// its progress at a steady frame rate (FrameDue, then Show).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Keys.h"
#include "console/Screen.h"
#include "platform/Clock.h"
#include "platform/Terminal.h"

namespace console {

constexpr int PromptTop = 18;
constexpr int PromptBottom = 23;
constexpr int PromptLeft = 5;
constexpr int PromptWidth = 70;
// The longest line that a line question takes.
constexpr int LongestAnswer = 255;

struct Console {
  Console(platform::Terminal& terminal, platform::Clock& clock)
      : terminal(terminal), clock(clock) {}
  Screen screen;
  platform::Terminal& terminal;
  platform::Clock& clock;
  long long lastShown = -1000000;  // milliseconds of the last Show
  // Called before every wait for a key (the program writes out the files it
  // holds in buffers there); may be empty.
  std::function<void()> beforeWait;
  // Called when Ctrl+C is pressed during a wait for a key: it asks whether
  // to leave (ConfirmLeaving) and throws LeaveRequested to leave; when it
  // returns, the wait goes on with the screen as it was. Empty: Ctrl+C is
  // answered with the refusal tone like Ctrl+Z and Ctrl+\.
  std::function<void()> onCtrlC;
};

// Shows the screen model on the terminal now.
void Show(Console& console);
// Whether the last showing is a frame (40 ms) ago: work that shows its
// progress builds the screen only then, and calls Show.
bool FrameDue(Console& console);

// Waits for one key press and returns its KeyCode. Nothing is shown on the
// screen. Ctrl+C goes to the console's onCtrlC and is not returned; Ctrl+Z
// and Ctrl+\ (which do nothing in this program) sound the refusal tone, so
// the user knows the key was seen, and are not returned either. Throws
// TerminalGone when no key can come any more.
KeyCode GetKey(Console& console);

// Asks `question` on row 25 (0 on 7 across the row, the cursor after it):
// Y or y gives true, N, n or Esc false; other keys are not taken. The screen
// is put back as it was before the question either way.
bool ConfirmLeaving(Console& console, std::string_view question);

// The code page 437 text that a typed key gives a line: its own byte for a
// character key 32..255, the plain form of the typed character for
// StandInKey (text::AppendCp437: ' for a typographic apostrophe, e for an
// accented letter that code page 437 lacks, EUR for the euro sign), nothing
// for any other key.
std::string TypedText(const Console& console, KeyCode key);

// What a StandInKey's plain form tells the user, e.g. "U+2019 stored as '"
// (the screen holds only code page 437, so the typed character is named by
// its number).
std::string StandInNotice(const Console& console);

// Waits for one key press and returns its character code (0..255); a key
// without a character gives 0.
int WaitKey(Console& console);

// Blanks rows 18..23, columns 5..74 in 0 on 7; leaves the colour 0 on 7 and
// the cursor at row 23, column 75.
void ClearPromptArea(Console& console);

// A question screen: clears the screen in 7 on 0, blanks the prompt area,
// writes `text` at row 18, column 5 with a line end, and puts the cursor at
// row 19, column 5.
void ShowPrompt(Console& console, std::string_view text);

// Writes `prompt` and "? " at the cursor, reads one line (echoed, Backspace
// edits, Return ends it), moves to the next row and returns the answer:
// leading blanks removed; a double-quoted answer up to the closing quote,
// otherwise up to the first comma with trailing blanks removed. Anything but
// blanks after the answer writes "Redo from start" after a line end, on a
// row of its own from the column where the question began, and asks again
// on the row below it from that column.
std::string AskLine(Console& console, std::string_view prompt);

// As AskLine, but an answer that AskLine would refuse is not asked again:
// nothing is returned, and nothing is written after the answer's line end
// (the caller says what was wrong where its screen has room for it).
std::optional<std::string> AskLineOnce(Console& console, std::string_view prompt);

// As AskLine, but Esc gives the question up at once: nothing is returned
// (and no line end written). A `hint` saying so stands on row 25 while the
// answer is typed, as a HandBack's hint does.
std::optional<std::string> AskLineOrEsc(Console& console, std::string_view prompt,
                                        std::string_view hint = {});

// Writes `prompt` and "? " at the cursor and reads one line as AskLine does,
// but takes any line as it was typed (nothing is refused).
std::string AskAnyLine(Console& console, std::string_view prompt);

// As AskLine, the answer read as a decimal number (sign, fraction, exponent
// with E or D) and rounded halves to even; the empty answer is 0. Not a
// number: "Redo from start"; outside -32768..32767: "Overflow" and "Redo from
// start"; then the question again (placed as AskLine places them).
int16_t AskNumber(Console& console, std::string_view prompt);

// Keys that a number question hands back to its caller while the answer is
// typed, the hint that says so on row 25, and what the caller does with them.
struct HandBack {
  std::vector<KeyCode> keys;
  // Shown from column 5 of row 25 while the answer is typed (not when the
  // question stands so low that an answer could reach row 25), and taken
  // away, the row as it was, when the typing ends.
  std::string_view hint;
  // Runs when one of `keys` is pressed: gives the number to answer with, or
  // nothing to ask again with nothing typed. It may draw anything: the
  // screen is put back as it was before the question was written.
  std::function<std::optional<int16_t>()> run;
  // When set, Esc answers the question with this number at once (shown as
  // typed), whatever was typed before it.
  std::optional<int16_t> onEsc;
  // When set, runs in place of `run`, told which of `keys` was pressed.
  std::function<std::optional<int16_t>(KeyCode)> runKey;
  // When set, gives the hint in place of `hint` each time the question is
  // asked, so that what a key did (a follow-up cleared) shows when the
  // question is asked again.
  std::function<std::string()> hintNow;
};

// AskNumber with keys handed back: a number from `handBack.run` answers the
// question as if it had been typed (its digits shown after the question,
// then a line end).
int16_t AskNumber(Console& console, std::string_view prompt, const HandBack& handBack);

// The terminal's short warning sound.
void Beep(Console& console);
// A 999 Hz tone of one timer tick (about 55 ms), or the bell where no tone
// can be made.
void RefusalTone(Console& console);

}  // namespace console

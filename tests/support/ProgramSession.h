// SPDX-License-Identifier: MIT
// The real program in a real terminal, driven as a person would: a tmux pane
// of 80 x 25 running one Launch (RealProgram.h), keys typed into it, the
// screen read back as text and as cells with their colours, the bells the
// program rang counted from the bytes it wrote, and how the program left the
// terminal and with which exit status.
//
// Colours are read back as the program's palette numbers (0 black, 6 brown,
// 7 light grey, 9 light blue, 14 yellow, 15 white) from the terminal's ANSI
// colours; the terminal's default colours count as light grey on black, the
// colours the program declares as the terminal's own. The screen can be read
// only as far as tmux captures it: runs of blanks that the terminal erased
// (under xterm-256color, which has ech) are not part of the capture.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/RealProgram.h"
#include "tests/support/Tmux.h"

namespace testing_support {

// One cell as the terminal shows it.
struct ShownCell {
  std::string glyph = " ";  // UTF-8
  int foreground = 7;
  int background = 0;
  bool blink = false;
  // False for a cell the capture did not include: tmux leaves out the cells
  // at the end of a row that were erased rather than written (terminals with
  // ech or el), whatever their colour.
  bool captured = false;
};

// The terminal's screen, rows and columns counted from 1.
struct ShownScreen {
  std::vector<std::vector<ShownCell>> rows;
  // The text of `length` cells from (row, column); blanks beyond the screen.
  std::string Text(int row, int column, int length) const;
  // The whole row as text.
  std::string Row(int row) const { return Text(row, 1, 80); }
  // The cell at (row, column); a blank light grey on black beyond the screen.
  ShownCell At(int row, int column) const;
  // Whether every one of `length` cells from (row, column) was captured and
  // shows these colours (a blank shows its background only: terminals that
  // erase runs of blanks give them a foreground of their own).
  bool Coloured(int row, int column, int length, int foreground, int background) const;
  // "fg on bg" of each distinct colour pair along a range, for messages.
  std::string ColoursAlong(int row, int column, int length) const;
};

// Reads what `tmux capture-pane -p -e -N` printed.
ShownScreen ParseCapture(const std::string& captured);

// The keys that a code page 437 text is typed with: printable ASCII as it is,
// other bytes as their Unicode characters in UTF-8.
std::string Typed(const std::string& cp437);

class ProgramSession {
 public:
  // Starts `launch` in a fresh pane under terminal type `term`, with its pid
  // and stty files in `workDirectory` (unless the launch names its own).
  ProgramSession(Launch launch, const std::string& term, const std::filesystem::path& workDirectory,
                 int columns = 80, int rows = 25);

  // Typing: literal text; tmux key names; text then Enter.
  void Type(const std::string& text) { tmux_.Type(text); }
  void Keys(const std::vector<std::string>& keys) { tmux_.Keys(keys); }
  void Line(const std::string& text);
  // Esc alone: sent, then a pause longer than the program's wait for the
  // rest of an escape sequence, so that the next key is not taken for one.
  void Escape();
  // Keys sent in one burst, as a paste delivers them.
  void Paste(const std::string& text);

  // The screen as one text, each row filled up to 80 cells, so that a text
  // that runs on into the next row is found whole.
  std::string ScreenText();
  // Waits for `text` on the screen (also where it runs on into the next row).
  bool WaitFor(const std::string& text,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(8000));
  // Waits until `text` stands at (row, column).
  bool WaitForAt(int row, int column, const std::string& text,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(8000));
  // The screen as text rows (index 0 is row 1).
  std::vector<std::string> Screen() { return tmux_.Screen(); }
  // The screen as cells.
  ShownScreen Shown();

  // Starts counting the bells (BEL bytes) the program writes from now on.
  void StartCountingBells();
  int Bells();
  // The bytes the program has written since StartCountingBells.
  std::string Output();

  // Waits for the program's end; its exit status, or nothing after `timeout`.
  std::optional<int> WaitForExit(
      std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));
  // `stty -a` of the terminal after the program ended ("" when not written).
  std::string SttyAfterwards();
  // The program's process id.
  std::optional<pid_t> Pid();

  void Resize(int columns, int rows) { tmux_.Resize(columns, rows); }
  // Closes the terminal (the session is killed; the program gets a hang-up).
  void CloseTerminal() { tmux_.Kill(); }
  TmuxSession& tmux() { return tmux_; }

 private:
  Launch launch_;
  std::filesystem::path bellFile_;
  TmuxSession tmux_;
  bool countingBells_ = false;
};

// Return at both opening screens. False when a screen did not come.
bool PastOpeningScreens(ProgramSession& s);

// Return at both opening screens, to the Add question. False when a screen
// did not come.
bool ToAddQuestion(ProgramSession& s);

// Through the first opening screen and Esc at the second, to the creation
// menu. False when a screen did not come.
bool ToCreationMenu(ProgramSession& s);

// From the Add question with nothing to add, through Edit and Delete
// answered 0, to the extraction run's first question. False when a question
// did not come.
bool ToExtractionRun(ProgramSession& s);

// Whether tmux and a fixed date are available for sessions of the program.
bool SessionsAvailable();

}  // namespace testing_support

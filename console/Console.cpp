// SPDX-License-Identifier: MIT
#include "console/Console.h"

#include <algorithm>
#include <optional>

#include "text/AsciiCase.h"
#include "text/NumberText.h"
#include "text/Transcode.h"

namespace console {

void Show(Console& console) {
  console.terminal.Present(console.screen.Frame());
  console.lastShown = console.clock.MonotonicMilliseconds();
}

bool FrameDue(Console& console) {
  constexpr long long FrameMilliseconds = 40;
  return console.clock.MonotonicMilliseconds() - console.lastShown >= FrameMilliseconds;
}

namespace {

platform::KeyValue ReadShown(Console& console) {
  if (console.beforeWait) console.beforeWait();
  Show(console);
  platform::KeyValue key = console.terminal.ReadKey();
  if (key == platform::NoMoreKeys) throw TerminalGone{};
  return key;
}

}  // namespace

KeyCode GetKey(Console& console) {
  for (;;) {
    const platform::KeyValue key = ReadShown(console);
    if (key == KeyCtrlC && console.onCtrlC) {
      console.onCtrlC();
    } else if (key == KeyCtrlC || key == KeyCtrlZ || key == KeyCtrlBackslash) {
      RefusalTone(console);
    } else {
      return key;
    }
  }
}

bool ConfirmLeaving(Console& console, std::string_view question) {
  Screen& screen = console.screen;
  const Screen before = screen;
  screen.SetColour(InverseColours);
  screen.Locate(platform::ScreenRows, 1);
  // Column 80 of row 25 is left alone: writing it would scroll the screen.
  std::string bar(question.substr(0, platform::ScreenColumns - 3));
  bar += "? ";
  const int cursorColumn = static_cast<int>(bar.size()) + 1;
  bar.resize(platform::ScreenColumns - 1, ' ');
  screen.Write(bar);
  screen.Locate(platform::ScreenRows, cursorColumn);
  screen.ShowCursor(true);
  bool leave = false;
  for (;;) {
    const platform::KeyValue key = ReadShown(console);
    if (text::IsYesKey(key)) {
      leave = true;
      break;
    }
    if (text::IsNoKey(key) || key == KeyEsc) break;
  }
  screen.Restore(before);
  return leave;
}

std::string TypedText(const Console& console, KeyCode key) {
  if (key >= 32 && key <= 255) return std::string(1, static_cast<char>(key));
  std::string plain;
  if (key == platform::StandInKey) text::AppendCp437(console.terminal.TypedCharacter(), plain);
  return plain;
}

std::string StandInNotice(const Console& console) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  const char32_t typed = console.terminal.TypedCharacter();
  std::string number;
  for (int shift = typed > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
    number += Digits[(typed >> shift) & 0xF];
  return "U+" + number + " stored as " + TypedText(console, platform::StandInKey);
}

int WaitKey(Console& console) {
  KeyCode key = GetKey(console);
  return (key >= 1 && key <= 255) ? key : 0;
}

void ClearPromptArea(Console& console) {
  Screen& screen = console.screen;
  screen.SetColour(InverseColours);
  const std::string blanks(PromptWidth, ' ');
  for (int row = PromptTop; row <= PromptBottom; ++row) {
    screen.Locate(row, PromptLeft);
    screen.Write(blanks);
  }
  // The cursor stands just after the last blank written: row 23, column 75.
}

void ShowPrompt(Console& console, std::string_view text) {
  Screen& screen = console.screen;
  screen.SetColour(PlainColours);
  screen.Clear();
  ClearPromptArea(console);
  screen.Locate(PromptTop, PromptLeft);
  screen.WriteLine(text);
  screen.Locate(PromptTop + 1, PromptLeft);
}

namespace {

constexpr int HintRow = platform::ScreenRows;

// A row that says something while a line is typed (the hint of a
// question's hand-back keys, how a typed character was stored): written
// without moving the cursor or changing the colour, and the row put back as
// it was when the typing ends or before the typed answer reaches it.
class PassingRow {
 public:
  explicit PassingRow(Screen& screen) : screen_(screen), before_(screen) {}
  ~PassingRow() { Remove(); }
  PassingRow(const PassingRow&) = delete;
  PassingRow& operator=(const PassingRow&) = delete;

  // Writes `text` on `row` from column 5 in the colours given; with
  // `wholeRow` the row is blanked first in those colours, so that nothing of
  // what stood there shows around the text.
  void Show(int row, std::string_view text, int foreground, int background, bool wholeRow = false) {
    Remove();
    before_.Restore(screen_);
    row_ = row;
    screen_.SetColour(foreground, background);
    if (wholeRow) {
      screen_.Locate(row_, 1);
      screen_.Write(std::string(platform::ScreenColumns, ' '));
    }
    screen_.Locate(row_, PromptLeft);
    screen_.Write(text.substr(0, static_cast<std::size_t>(platform::ScreenColumns - PromptLeft)));
    const Screen withText = screen_;
    screen_.Restore(before_);
    screen_.CopyRow(withText, row_);
    shown_ = true;
  }
  bool Shown() const { return shown_; }

  // Takes the row back before the next character echoed lands on it (or
  // scrolls the screen under it).
  void BeforeEcho() {
    if (!shown_) return;
    const bool wraps = screen_.Column() > platform::ScreenColumns;
    const bool scrolls = wraps && screen_.Row() == platform::ScreenRows;
    if (scrolls || (wraps ? screen_.Row() + 1 : screen_.Row()) == row_) Remove();
  }
  void Remove() {
    if (shown_) screen_.CopyRow(before_, row_);
    shown_ = false;
  }

 private:
  Screen& screen_;
  Screen before_;
  int row_ = 0;
  bool shown_ = false;
};

// Shows the hint of a question's hand-back keys on row 25, unless the
// question stands so low that the answer would reach it.
void ShowHint(Screen& screen, PassingRow& row, const HandBack* handBack) {
  if (handBack == nullptr || screen.Row() == HintRow ||
      (screen.Row() == HintRow - 1 && screen.Column() > platform::ScreenColumns)) {
    return;
  }
  const std::string hint = handBack->hintNow ? handBack->hintNow() : std::string(handBack->hint);
  // The hint takes the whole row: the main menu's own hint would otherwise
  // show through around it.
  if (!hint.empty())
    row.Show(HintRow, hint, PlainColours.foreground, PlainColours.background, true);
}

// The row that says how a typed character was stored: the prompt area's
// last row, or the one above it for a question asked on that row or lower.
int NoticeRow(const Screen& screen) {
  return screen.Row() < PromptBottom ? PromptBottom : PromptBottom - 1;
}

// Reads one typed line, echoing it at the cursor: characters 32..255 are
// taken (up to LongestAnswer), a character that code page 437 lacks as its
// plain form, Backspace removes the last one, Esc the whole line, Return
// ends it; a character without any form sounds the refusal tone; other keys
// are ignored. Ends with a line end. The first character stored in its
// plain form is named, with that form, on the prompt area's last row while
// the line is typed (StandInNotice). One of the keys of `handBack` (or Esc
// where it has an Esc answer) ends the reading at once, without a line end:
// nothing is returned, the key in `handedBack`.
std::optional<std::string> ReadTypedLine(Console& console, const HandBack* handBack,
                                         KeyCode& handedBack) {
  Screen& screen = console.screen;
  std::string line;
  PassingRow hint(screen);
  ShowHint(screen, hint, handBack);
  PassingRow notice(screen);
  const int noticeRow = NoticeRow(screen);
  bool noticeGiven = false;
  for (;;) {
    KeyCode key = GetKey(console);
    if (handBack != nullptr &&
        (std::find(handBack->keys.begin(), handBack->keys.end(), key) != handBack->keys.end() ||
         (key == KeyEsc && handBack->onEsc))) {
      handedBack = key;
      return std::nullopt;
    }
    if (key == KeyReturn) break;
    if (key == KeyBackspace) {
      if (!line.empty()) {
        line.pop_back();
        console.screen.EraseBack();
      }
    } else if (key == KeyEsc) {
      while (!line.empty()) {
        line.pop_back();
        console.screen.EraseBack();
      }
    } else if (key == platform::RefusedKey) {
      // A typed character that code page 437 cannot hold.
      RefusalTone(console);
    } else {
      // A character, or the plain form of one that code page 437 lacks.
      if (key == platform::StandInKey && !noticeGiven) {
        noticeGiven = true;
        std::string said = StandInNotice(console);
        said.resize(PromptWidth, ' ');
        notice.Show(noticeRow, said, screen.Foreground(), screen.Background());
      }
      for (char c : TypedText(console, key)) {
        if (static_cast<int>(line.size()) >= LongestAnswer) break;
        hint.BeforeEcho();
        notice.BeforeEcho();
        line += c;
        screen.WriteByte(static_cast<unsigned char>(c));
      }
    }
  }
  hint.Remove();
  notice.Remove();
  screen.LineEnd();
  return line;
}

bool OnlyBlanks(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

// Forms the answer of a typed line; nothing when the line must be refused.
std::optional<std::string> FormAnswer(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  std::string_view rest = line.substr(start);
  if (!rest.empty() && rest.front() == '"') {
    std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return std::string(rest.substr(1));
    if (!OnlyBlanks(rest.substr(close + 1))) return std::nullopt;
    return std::string(rest.substr(1, close - 1));
  }
  std::size_t comma = rest.find(',');
  if (comma != std::string_view::npos) return std::nullopt;
  std::size_t end = rest.size();
  while (end > 0 && (rest[end - 1] == ' ' || rest[end - 1] == '\t')) --end;
  return std::string(rest.substr(0, end));
}

// Writes the refusal's lines below the answer, each on its own row from
// `column` (where the question began), and puts the cursor there on the row
// after them, for the question again.
void Refuse(Console& console, std::initializer_list<std::string_view> lines, int column) {
  Screen& screen = console.screen;
  screen.LineEnd();
  for (std::string_view line : lines) {
    screen.Locate(screen.Row(), column);
    screen.WriteLine(line);
  }
  screen.Locate(screen.Row(), column);
}

}  // namespace

namespace {

std::optional<std::string> AskLineHandingBack(Console& console, std::string_view prompt,
                                              const HandBack* handBack) {
  const int column = console.screen.Column();
  for (;;) {
    console.screen.Write(prompt);
    console.screen.Write("? ");
    KeyCode handedBack = 0;
    std::optional<std::string> line = ReadTypedLine(console, handBack, handedBack);
    if (!line) return std::nullopt;
    std::optional<std::string> answer = FormAnswer(*line);
    if (answer) return *answer;
    Refuse(console, {"Redo from start"}, column);
  }
}

}  // namespace

std::string AskLine(Console& console, std::string_view prompt) {
  return *AskLineHandingBack(console, prompt, nullptr);
}

std::optional<std::string> AskLineOrEsc(Console& console, std::string_view prompt,
                                        std::string_view hint) {
  const HandBack esc{{KeyEsc}, hint, {}, std::nullopt, {}, {}};
  return AskLineHandingBack(console, prompt, &esc);
}

std::optional<std::string> AskLineOnce(Console& console, std::string_view prompt) {
  console.screen.Write(prompt);
  console.screen.Write("? ");
  KeyCode unused = 0;
  return FormAnswer(*ReadTypedLine(console, nullptr, unused));
}

std::string AskAnyLine(Console& console, std::string_view prompt) {
  console.screen.Write(prompt);
  console.screen.Write("? ");
  KeyCode unused = 0;
  return *ReadTypedLine(console, nullptr, unused);
}

namespace {

int16_t AskNumberHandingBack(Console& console, std::string_view prompt, const HandBack* handBack) {
  const int column = console.screen.Column();
  for (;;) {
    const Screen asked = console.screen;
    console.screen.Write(prompt);
    console.screen.Write("? ");
    KeyCode handedBack = 0;
    std::optional<std::string> line = ReadTypedLine(console, handBack, handedBack);
    if (!line) {
      const std::optional<int16_t> chosen = handedBack == KeyEsc && handBack->onEsc
                                                ? handBack->onEsc
                                            : handBack->runKey ? handBack->runKey(handedBack)
                                                               : handBack->run();
      console.screen.Restore(asked);
      if (!chosen) continue;
      console.screen.Write(prompt);
      console.screen.Write("? ");
      console.screen.Write(std::to_string(*chosen));
      console.screen.LineEnd();
      return *chosen;
    }
    std::optional<std::string> answer = FormAnswer(*line);
    std::optional<double> value;
    if (answer) value = text::ParseNumberAnswer(*answer);
    if (!value) {
      Refuse(console, {"Redo from start"}, column);
      continue;
    }
    double rounded = text::RoundHalfEven(*value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
      Refuse(console, {"Overflow", "Redo from start"}, column);
      continue;
    }
    return static_cast<int16_t>(rounded);
  }
}

}  // namespace

int16_t AskNumber(Console& console, std::string_view prompt) {
  return AskNumberHandingBack(console, prompt, nullptr);
}

int16_t AskNumber(Console& console, std::string_view prompt, const HandBack& handBack) {
  return AskNumberHandingBack(console, prompt, &handBack);
}

void Beep(Console& console) { console.terminal.Bell(); }

void RefusalTone(Console& console) { console.terminal.Tone(999, 55); }

}  // namespace console

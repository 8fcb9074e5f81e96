// SPDX-License-Identifier: MIT
// The line field editor. One call edits one fixed-width text where the
// cursor stands: each pass hides the cursor, writes the whole text at the
// field's first column, shows the cursor at the edit offset in the shape of
// the mode and reads one key, which the key table below turns into a change
// of the text, the offset or the mode, or into the end of the edit. The key
// table works on the editor's state alone; drawing and the tone are apart.
//
// The offset p runs from 0 to the width w; p = w stands just after the last
// character (reached by typing into the last position or by End on a text
// without trailing blanks). Every change keeps the text exactly w long.
#include "console/LineEditor.h"

#include <cstddef>

namespace console {

namespace {

using EditState = LineEditState;

// A blank is the space character; the position after the text is no blank.
bool BlankAt(const EditState& s, int offset) {
  return offset >= 0 && offset < s.width && s.text[static_cast<std::size_t>(offset)] == ' ';
}

}  // namespace

void DrawLineEdit(Console& console, const LineEditState& s) {
  Screen& screen = console.screen;
  screen.ShowCursor(false);
  screen.Locate(s.row, s.column);
  screen.Write(s.text);
  screen.Locate(s.row, s.column + s.p);
  if (s.insert) {
    screen.SetCursorShape(6, 7);
  } else {
    screen.SetCursorShape(1, 7);
  }
  screen.ShowCursor(true);
}

namespace {

// Removes the character at `offset` and adds a blank at the end.
void RemoveAt(EditState& s, int offset) {
  s.text.erase(static_cast<std::size_t>(offset), 1);
  s.text.push_back(' ');
}

void WordRight(EditState& s) {
  const int last = s.width - 1;
  if (s.p >= last) return;
  while (!BlankAt(s, s.p) && s.p != last) ++s.p;
  while (BlankAt(s, s.p) && s.p != last) ++s.p;
}

void WordLeft(EditState& s) {
  while (!BlankAt(s, s.p) && s.p != 0) --s.p;
  while (BlankAt(s, s.p) && s.p != 0) --s.p;
  while (!BlankAt(s, s.p) && s.p != 0) --s.p;
  if (s.p != 0) ++s.p;
}

// False when the character is refused (at p = w nothing changes).
bool TypeCharacter(EditState& s, char c) {
  const auto p = static_cast<std::size_t>(s.p);
  if (s.insert) {
    // At p = w the character goes after the text and falls off at once.
    s.text.insert(p, 1, c);
    s.text.resize(static_cast<std::size_t>(s.width));
  } else if (s.p < s.width) {
    s.text[p] = c;
  }
  if (s.p < s.width) {
    ++s.p;
    return true;
  }
  return false;
}

// The offset just after the last character that is not a blank.
int TextEnd(const EditState& s) {
  int end = s.width;
  while (end > 0 && s.text[static_cast<std::size_t>(end - 1)] == ' ') --end;
  return end;
}

}  // namespace

LineEditState::LineEditState(std::string& text, int row, int column)
    : text(text), saved(text), width(static_cast<int>(text.size())), row(row), column(column) {}

LineEditOutcome StepLineEdit(LineEditState& s, KeyCode key) {
  switch (key) {
    case KeyIns: s.insert = !s.insert; break;
    case KeyBackspace:
      if (s.p > 0) {
        RemoveAt(s, s.p - 1);
        --s.p;
      }
      break;
    case KeyDel:
      if (s.p < s.width) RemoveAt(s, s.p);
      break;
    case KeyUp:
    case KeyDown:
    case KeyReturn: return LineEditOutcome::Ended;
    case KeyLeft:
      if (s.p > 0) --s.p;
      break;
    case KeyRight:
      if (s.p < s.width - 1) ++s.p;
      break;
    case KeyHome: s.p = 0; break;
    case KeyEnd: s.p = TextEnd(s); break;
    case KeyCtrlRight: WordRight(s); break;
    case KeyCtrlLeft: WordLeft(s); break;
    case KeyCtrlY:
      s.text.assign(static_cast<std::size_t>(s.width), ' ');
      s.p = 0;
      break;
    case KeyEsc:
      s.text = s.saved;
      s.p = 0;
      s.insert = true;
      break;
    default:
      // Keys without a character (above 255, or negative for scan codes
      // from 0x80 up) and control characters (below 32, and 127, the
      // house glyph that printers take for DEL) are refused.
      if (key > 255 || key < 32 || key == 127) return LineEditOutcome::Refused;
      if (!TypeCharacter(s, static_cast<char>(static_cast<unsigned char>(key))))
        return LineEditOutcome::Refused;
      break;
  }
  return LineEditOutcome::Applied;
}

EditResult EditResultOf(KeyCode endingKey) {
  return endingKey == KeyUp ? EditedUp : endingKey == KeyDown ? EditedDown : EditedReturn;
}

namespace {

// Types the plain form of a character that code page 437 lacks and, the
// first time in the edit, says so on the last row of the prompt area.
void TypeStandIn(Console& console, LineEditState& s) {
  bool refused = false;
  for (char c : TypedText(console, platform::StandInKey)) {
    if (StepLineEdit(s, static_cast<unsigned char>(c)) == LineEditOutcome::Refused) refused = true;
  }
  if (refused) RefusalTone(console);
  if (s.standInShown) return;
  s.standInShown = true;
  Screen& screen = console.screen;
  const int foreground = screen.Foreground();
  const int background = screen.Background();
  std::string notice = StandInNotice(console);
  notice.resize(PromptWidth, ' ');
  screen.SetColour(InverseColours);
  screen.Locate(PromptBottom, PromptLeft);
  screen.Write(notice);
  screen.SetColour(foreground, background);
}

}  // namespace

bool LineEditKey(Console& console, LineEditState& s, KeyCode key) {
  if (key == platform::StandInKey) {
    TypeStandIn(console, s);
    return true;
  }
  const LineEditOutcome outcome = StepLineEdit(s, key);
  if (outcome == LineEditOutcome::Refused) RefusalTone(console);
  return outcome != LineEditOutcome::Ended;
}

void LineEditor(Console& console, std::string& text, EditResult& result) {
  Screen& screen = console.screen;
  LineEditState s(text, screen.Row(), screen.Column());
  for (;;) {
    DrawLineEdit(console, s);
    const KeyCode key = GetKey(console);
    if (LineEditKey(console, s, key)) continue;
    result = EditResultOf(key);
    return;
  }
}

}  // namespace console

// SPDX-License-Identifier: MIT
// The line field editor: edits one fixed-width text in place on the screen,
// at the cursor, in the colours that are set. Insert mode (thin underline
// cursor, scan lines 6-7) and overwrite mode (tall block, 1-7); Backspace,
// Del, Left, Right, Home, End, Ctrl+Left/Right word moves, Ctrl+Y clears, Esc
// restores the text of entry. Up, Down and Return end the edit. A typed
// character that code page 437 lacks goes in as its plain form.
#pragma once

#include <cstdint>
#include <string>

#include "console/Console.h"

namespace console {

// How the editor was left.
using EditResult = int16_t;
constexpr EditResult EditedUp = -1;
constexpr EditResult EditedReturn = 0;
constexpr EditResult EditedDown = 1;

// Edits `text` (its length is the field width and stays so) at the cursor's
// position; returns when Up, Down or Return/Enter is pressed and stores -1, 0
// or 1 in `result`. Refused keys sound the refusal tone.
void LineEditor(Console& console, std::string& text, EditResult& result);

// The editor's working state, for screens that read the keys themselves and
// hand the editing keys to the editor one at a time.
struct LineEditState {
  // Edits `text` (its length is the width) in the field at `row`, `column`.
  LineEditState(std::string& text, int row, int column);
  std::string& text;
  const std::string saved;
  const int width;
  const int row;
  const int column;
  int p = 0;
  bool insert = true;
  // The prompt area has said how a character typed was stored.
  bool standInShown = false;
};

// Writes the text in the field and shows the cursor at the edit offset in
// the shape of the mode.
void DrawLineEdit(Console& console, const LineEditState& state);

// What one key did to an edit.
enum class LineEditOutcome {
  Applied,  // the text, the offset or the mode changed, or nothing needed to
  Refused,  // the key has no use here; nothing changed
  Ended,    // Up, Down or Return/Enter; nothing changed
};

// Applies one key to the state alone: nothing is drawn and no tone sounds
// (the caller sounds the refusal tone for a Refused key).
LineEditOutcome StepLineEdit(LineEditState& state, KeyCode key);

// How an edit ended by `endingKey` (Up, Down or Return/Enter) is reported.
EditResult EditResultOf(KeyCode endingKey);

// Applies one key as the editor does, the refusal tone included; returns
// false, changing nothing, for the keys that end an edit. A StandInKey types
// the plain form of its character, and the first one of the edit writes on
// the last row of the prompt area how it was stored (StandInNotice).
bool LineEditKey(Console& console, LineEditState& state, KeyCode key);

}  // namespace console

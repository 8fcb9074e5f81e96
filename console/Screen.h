// SPDX-License-Identifier: MIT
// The text screen model: 25 rows x 80 columns of code page 437 cells with
// colours, the cursor and the current colours. The program writes only here;
// the terminal is shown this model (Console::Show). Writing follows the PC
// text screen's rules:
//  - text is written at the cursor in the current colours;
//  - a character written in column 80 leaves the cursor "past the end" of the
//    row; the next character goes to column 1 of the next row, while a line end
//    then only moves to the next row (a text filling a row to column 80 and
//    followed by a line end leaves no empty row);
//  - a line end moves the cursor to column 1 of the next row; below row 25 the
//    whole screen scrolls up one row and the new bottom row is blank in the
//    current background;
//  - clearing fills the screen with blanks in the current colours and puts the
//    cursor at row 1, column 1.
// Colours: foreground 0..15, 16 added makes it blink; background 0..15.
#pragma once

#include <string>
#include <string_view>

#include "platform/Frame.h"

namespace console {

// A foreground and background colour of the PC palette, and the pairs the
// screens are drawn in.
struct ColourPair {
  int foreground;
  int background;
};
constexpr ColourPair PlainColours{7, 0};     // light grey on black: text, menu items
constexpr ColourPair InverseColours{0, 7};   // black on light grey: prompt area, the chosen item
constexpr ColourPair FieldColours{9, 6};     // light blue on brown: record fields
constexpr ColourPair BrightColours{15, 0};   // white on black: headings
constexpr ColourPair KeyHelpColours{14, 0};  // yellow on black: the entry form's key help
constexpr ColourPair TitleColours{15, 6};    // white on brown: the title screen

class Screen {
 public:
  Screen();

  void Clear();
  // Moves the cursor to `row` (1..25), `column` (1..80); out-of-range values
  // are held to the screen.
  void Locate(int row, int column);
  // Sets the foreground (0..31, 16 and up blink) and the background colour.
  void SetColour(int foreground, int background);
  void SetColour(ColourPair colours) { SetColour(colours.foreground, colours.background); }
  void SetForeground(int foreground);
  void SetBorder(int colour);

  // Writes code page 437 bytes at the cursor with no line end.
  void Write(std::string_view text);
  // Writes one byte at the cursor.
  void WriteByte(unsigned char byte);
  // Ends the line: cursor to column 1 of the next row, scrolling at the bottom.
  void LineEnd();
  // Write, then LineEnd.
  void WriteLine(std::string_view text);

  void ShowCursor(bool visible);
  // Cursor shape as scan lines of the 8-line cell: 6,7 thin; 1,7 tall.
  void SetCursorShape(int firstLine, int lastLine);

  // Removes the last character written on the current row (line input's
  // Backspace): the cursor goes back one column, and to column 80 of the row
  // above when it stands at column 1; the cell becomes a blank in the
  // current colours.
  void EraseBack();

  // Takes back everything `saved` held (cells, cursor, colours, border), for
  // a screen that is put back as it was; the change count still goes on.
  void Restore(const Screen& saved);
  // Takes the cells of `row` from `other`; nothing else changes.
  void CopyRow(const Screen& other, int row);

  int Row() const { return row_; }
  // The column where the next character goes (1..80); 81 while "past the end".
  int Column() const { return column_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }

  const platform::Cell& At(int row, int column) const;
  // The characters of `row` from `first` to `last` column, as code page 437.
  std::string Text(int row, int first = 1, int last = platform::ScreenColumns) const;

  // The frame to show: the cells and the cursor (held in column 80 while
  // "past the end").
  const platform::Frame& Frame();

 private:
  void Scroll();
  platform::Cell Blank() const;

  platform::Frame frame_;
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
};

// Writes `text` at row `row`, column `column` of `screen`, by the writing
// rules of Write.
void WriteAt(Screen& screen, int row, int column, std::string_view text);

}  // namespace console

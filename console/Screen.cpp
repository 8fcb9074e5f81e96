// SPDX-License-Identifier: MIT
#include "console/Screen.h"

#include <algorithm>

namespace console {

using platform::ScreenColumns;
using platform::ScreenRows;

Screen::Screen() { Clear(); }

platform::Cell Screen::Blank() const {
  platform::Cell cell;
  cell.character = ' ';
  cell.foreground = static_cast<uint8_t>(foreground_ & 15);
  cell.background = static_cast<uint8_t>(background_ & 15);
  cell.blink = foreground_ >= 16;
  return cell;
}

void Screen::Clear() {
  platform::Cell blank = Blank();
  for (auto& line : frame_.cells) line.fill(blank);
  row_ = 1;
  column_ = 1;
}

void Screen::Restore(const Screen& saved) { *this = saved; }

void Screen::CopyRow(const Screen& other, int row) {
  const int r = std::clamp(row, 1, ScreenRows) - 1;
  frame_.cells[r] = other.frame_.cells[r];
}

void Screen::Locate(int row, int column) {
  row_ = std::clamp(row, 1, ScreenRows);
  column_ = std::clamp(column, 1, ScreenColumns);
}

void Screen::SetColour(int foreground, int background) {
  foreground_ = foreground & 31;
  background_ = background & 15;
}

void Screen::SetForeground(int foreground) { foreground_ = foreground & 31; }

void Screen::SetBorder(int colour) { frame_.border = colour & 15; }

void Screen::Scroll() {
  for (int r = 0; r + 1 < ScreenRows; ++r) frame_.cells[r] = frame_.cells[r + 1];
  frame_.cells[ScreenRows - 1].fill(Blank());
}

void Screen::WriteByte(unsigned char byte) {
  if (column_ > ScreenColumns) {
    column_ = 1;
    if (row_ == ScreenRows) {
      Scroll();
    } else {
      ++row_;
    }
  }
  platform::Cell cell = Blank();
  cell.character = byte;
  frame_.cells[row_ - 1][column_ - 1] = cell;
  ++column_;
}

void Screen::Write(std::string_view text) {
  for (char c : text) WriteByte(static_cast<unsigned char>(c));
}

void Screen::LineEnd() {
  column_ = 1;
  if (row_ == ScreenRows) {
    Scroll();
  } else {
    ++row_;
  }
}

void Screen::WriteLine(std::string_view text) {
  Write(text);
  LineEnd();
}

void Screen::ShowCursor(bool visible) { frame_.cursorVisible = visible; }

void Screen::SetCursorShape(int firstLine, int lastLine) {
  frame_.cursorFirstLine = firstLine;
  frame_.cursorLastLine = lastLine;
}

void Screen::EraseBack() {
  if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = ScreenColumns;
  } else {
    return;
  }
  frame_.cells[row_ - 1][column_ - 1] = Blank();
}

const platform::Cell& Screen::At(int row, int column) const {
  return frame_.cells[std::clamp(row, 1, ScreenRows) - 1][std::clamp(column, 1, ScreenColumns) - 1];
}

std::string Screen::Text(int row, int first, int last) const {
  std::string out;
  for (int c = first; c <= last; ++c) out += static_cast<char>(At(row, c).character);
  return out;
}

const platform::Frame& Screen::Frame() {
  frame_.cursorRow = row_;
  frame_.cursorColumn = std::min(column_, ScreenColumns);
  return frame_;
}

void WriteAt(Screen& screen, int row, int column, std::string_view text) {
  screen.Locate(row, column);
  screen.Write(text);
}

}  // namespace console

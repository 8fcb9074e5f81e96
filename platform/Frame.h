// SPDX-License-Identifier: MIT
// What a terminal can show: 25 rows of 80 cells, each a code page 437 byte
// with a foreground and background colour of the 16-colour PC palette and a
// blink flag, plus the cursor (position, visibility, and its shape as a range
// of scan lines of the 8-line character cell) and the border colour.
// Rows and columns are counted from 1 in every interface; the cell array is
// indexed from 0.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 80;

struct Cell {
  uint8_t character = ' ';
  uint8_t foreground = 7;  // 0..15
  uint8_t background = 0;  // 0..7 in practice; 0..15 accepted
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Frame {
  std::array<std::array<Cell, ScreenColumns>, ScreenRows> cells{};
  int cursorRow = 1;     // 1..25
  int cursorColumn = 1;  // 1..80
  bool cursorVisible = true;
  int cursorFirstLine = 6;  // scan lines of the cell: 6..7 thin, 1..7 tall
  int cursorLastLine = 7;
  int border = 0;
  friend bool operator==(const Frame&, const Frame&) = default;
};

}  // namespace platform

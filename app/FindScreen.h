// SPDX-License-Identifier: MIT
// The find screen: an employer looked up by name where a record number is
// asked. One line to type into at the top, below it the employers that
// match, updated as each character is typed, one of them selected; Enter
// takes the selected employer's number, Esc gives up.
#pragma once

#include <cstdint>

#include "console/Console.h"
#include "records/EmployerFile.h"

namespace app {

// Where the list of a find stands: `count` entries shown `rows` at a time
// from entry `top`, entry `selected` highlighted (both 0 when it is empty).
struct ListScroll {
  int count = 0;
  int rows = 1;
  int top = 0;
  int selected = 0;
};

// Moves the selection by `delta` entries, held to the list, and scrolls so
// that the selected entry is shown.
void MoveSelection(ListScroll& scroll, int delta);

// The rows the list has on the screen.
constexpr int FindListRows = 21;

// Reads the employers once, shows the find screen and returns the number of
// the employer chosen with Enter, or 0 after Esc. Leaves the screen drawn
// as the find screen (the caller puts its own back). Failures to read go to
// the file table's handler; records that could not be read are not listed.
int16_t FindEmployer(console::Console& console, records::EmployerStore& store);

}  // namespace app

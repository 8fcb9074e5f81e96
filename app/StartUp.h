// SPDX-License-Identifier: MIT
// Start-up: today's schedule numbers, the two prefixes cut from the argument
// text (records/DataDirectory), the creation-menu texts, the two opening
// screens and the wait for Enter (file set-up) or Esc (creation menu).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/Program.h"

namespace app {

// Where the opening screens and the creation menu lead; main goes on from
// here (set-up of the data files and the cycle of modes, or the loader).
enum class StartChoice {
  SetUp,            // Return at the second screen, or R in the creation menu
  CreationMenu,     // Esc at the second screen
  CreateThenSetUp,  // C in the creation menu: a new database, then set-up
  Load,             // L in the creation menu: the loader in this program's place
};

// Start-up: today's schedule numbers and the prefixes (StartRun), the
// creation-menu texts, the two opening screens, then the wait for Return
// (SetUp) or Esc (CreationMenu).
StartChoice StartUp(Program& program);

// What the first screen says on its empty row 23 in a terminal that shows
// only 24 of the 25 rows.
extern const std::string_view ShortWindowNote;

// What the first screen says on row 25 (row 2 in a 24-row terminal, where
// row 25 is not shown) in a locale that cannot show every letter.
extern const std::string_view LocaleNote;

// The two opening screens (used by StartUp; separate for tests).
void ShowFirstScreen(Program& program);
void ShowSecondScreen(Program& program);

}  // namespace app

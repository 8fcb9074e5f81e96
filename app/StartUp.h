// SPDX-License-Identifier: MIT
// Start-up: today's schedule numbers, the two prefixes cut from the argument
// text (records/DataDirectory), the creation-menu texts, the two opening screens and the wait for
// Enter (file set-up) or Esc (creation menu).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/Program.h"

namespace app {

// Runs start-up and goes on into the creation menu or the file set-up;
// returns when the program is to end.
void StartUp(Program& program);

// The two opening screens (used by StartUp; separate for tests).
void ShowFirstScreen(Program& program);
void ShowSecondScreen(Program& program);

}  // namespace app

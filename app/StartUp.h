// SPDX-License-Identifier: MIT
// Start-up: today's schedule numbers, the two prefixes cut from the argument
// text, the creation-menu texts, the two opening screens and the wait for
// Enter (file set-up) or Esc (creation menu).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/Program.h"

namespace app {

// The program's arguments joined by single blanks, leading blanks removed.
std::string CommandTextOf(const std::vector<std::string>& arguments);

struct Prefixes {
  std::string loaderPrefix;
  std::string dataPrefix;
};

// LoaderPrefix: what stands before the program's name "ferlint" (found in any
// letter case); DataPrefix: everything after the first blank. Both keep the
// letter case of the argument text.
Prefixes CutPrefixes(std::string_view commandText);

// Runs start-up and goes on into the creation menu or the file set-up;
// returns when the program is to end.
void StartUp(Program& program);

// The two opening screens (used by StartUp; separate for tests).
void ShowFirstScreen(Program& program);
void ShowSecondScreen(Program& program);

}  // namespace app

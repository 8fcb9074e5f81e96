// SPDX-License-Identifier: MIT
// The creation menu and the file set-up, between the opening screens and the
// cycle of modes.
#pragma once

#include <string>

#include "app/Program.h"

namespace app {

// The menu bar over the creation-menu texts: C creates a new database and
// sets up, L starts the loader, R sets up. Returns when the program ends.
void CreationMenu(Program& program);

// Writes a fresh DataPrefix + "deleted.rec": the ten bytes " 0 " CR LF twice.
void CreateDatabase(Program& program);

// Starts LoaderPrefix + "loaddata" in place of this program with the same
// arguments. Returns only when it could not be started (after the error
// handler reported it); the program then ends.
void RunLoader(Program& program);

// Loads the deleted list, stores the main-menu texts, opens "employer.dat"
// and enters the cycle of modes in Add. Returns when the program ends.
void SetUpFiles(Program& program);

// The file name of the loader program.
std::string LoaderPath(const Program& program);

}  // namespace app

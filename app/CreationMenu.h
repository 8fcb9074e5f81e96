// SPDX-License-Identifier: MIT
// The creation menu and the file set-up, between the opening screens and the
// cycle of modes.
#pragma once

#include <string>

#include "app/Program.h"
#include "app/StartUp.h"

namespace app {

// The creation menu's texts: "C. Create new database", "L. Load data from
// outside source", "R. Return to main program".
console::MenuItems CreationMenuItems();

// The main menu's texts, "1. Add data to database" .. "5. Quit this weeks
// job applicants".
console::MenuItems MainMenuItems();

// The menu bar over the creation-menu texts: C (CreateThenSetUp), L (Load)
// or R (SetUp); Esc is R.
StartChoice CreationMenu(Program& program);

// Whether the data directory exists and holds neither "employer.dat" nor
// "deleted.rec": a folder never set up, where set-up could only fail.
bool IsNewDataDirectory(const Program& program);

// On a new data directory, before set-up: says so below what the screen
// shows and waits for C (CreateThenSetUp) or Esc (CreationMenu); other keys
// are not taken.
StartChoice OfferCreation(Program& program);

// Writes a fresh DataPrefix + "deleted.rec": the ten bytes " 0 " CR LF twice.
void CreateDatabase(Program& program);

// Starts LoaderPrefix + "loaddata" in place of this program with the same
// arguments. Returns only when it could not be started (after the error
// handler reported it); the program then ends.
void RunLoader(Program& program);

// Stores the main-menu texts, loads the deleted list, opens "employer.dat"
// and mends what a stop left (records::SetUpDataFiles); returns with the
// files open, ready for the cycle of modes. When "employer.dat" cannot be
// opened the program ends (ProgramEnd) with the handler's message shown.
void SetUpFiles(Program& program);

// The file name of the loader program.
std::string LoaderPath(const Program& program);

}  // namespace app

// SPDX-License-Identifier: MIT
// ferlint's working data, one instance for the whole run: what both
// programs share (session::Session: console, file table, error handler,
// prefixes, schedule numbers, employer store, pending index lists) and what
// only ferlint keeps: the menu items, the current record and its number, and
// whether the data files are set up. main makes one Program and passes it by
// reference; a test makes a fresh one on a temporary directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/MenuBar.h"
#include "records/EmployerRecord.h"
#include "session/Session.h"

namespace app {

struct Program : session::Session {
  using Session::Session;

  console::MenuItems menuItems;

  records::EmployerRecord current;
  int16_t currentNumber = 0;

  // True from the opening of "employer.dat" until the program ends.
  bool filesSetUp = false;
};

}  // namespace app

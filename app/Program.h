// SPDX-License-Identifier: MIT
// The program's working data, one instance each for the whole run: the
// loader prefix, the schedule numbers, the menu items, the employer store
// (record count, deleted list), the pending index lists, the error handler
// with the last error code, and the current record and its number. main
// makes one Program and passes it by reference; a test makes a fresh one on
// a temporary directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ErrorHandler.h"
#include "calendar/Calendar.h"
#include "console/Console.h"
#include "console/MenuBar.h"
#include "platform/Files.h"
#include "platform/ScopedFailureHandler.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "records/IndexFiles.h"

namespace app {

struct Program {
  // Installs the error handler as the file table's failure handler.
  Program(console::Console& console, platform::FileTable& files,
          std::vector<std::string> arguments);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  console::Console& console;
  platform::FileTable& files;
  ErrorHandler errors;


  // The program's arguments (without its own name), as given.
  std::vector<std::string> arguments;
  // The arguments joined by single blanks, leading blanks removed.
  std::string commandText;
  std::string loaderPrefix;
  // The data prefix is the store's (store.dataPrefix): the data files and
  // the index files are named from it alone.

  calendar::ScheduleNumbers schedule;
  console::MenuItems menuItems;
  records::EmployerStore store;
  records::PendingIndexLists pending;

  records::EmployerRecord current;
  int16_t currentNumber = 0;

  // True from the opening of "employer.dat" until the program ends.
  bool filesSetUp = false;

 private:
  // The error handler as the file table's failure handler for the
  // program's life (made last, so it goes first).
  platform::ScopedFailureHandler handlerInPlace_;
};

// The start both programs share: today's schedule numbers and the two
// prefixes (records::StartOfRun) put in place. A year before 1583 ends the
// program (EndForEarlyYear).
void StartRun(Program& program);

// Writes the calendar's message at the cursor, closes every file and ends
// the program with the error end's status.
[[noreturn]] void EndForEarlyYear(Program& program);

}  // namespace app

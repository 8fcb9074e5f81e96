// SPDX-License-Identifier: MIT
// The working data both programs share for one run: the terminal's console,
// the file table, the error handler (the table's failure handler for the
// whole run), the argument text with the loader prefix cut from it, today's
// schedule numbers, the employer store (which holds the data prefix, the
// record count and the deleted list) and the pending index lists. ferlint's
// app::Program adds its menus and the record at hand; the loader works on a
// Session alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calendar/Calendar.h"
#include "console/Console.h"
#include "platform/Files.h"
#include "platform/ScopedFailureHandler.h"
#include "records/EmployerFile.h"
#include "records/IndexFiles.h"
#include "session/ErrorHandler.h"

namespace session {

struct Session {
  // Installs the error handler as the file table's failure handler and has
  // every buffered write go out before the user is waited for.
  Session(console::Console& console, platform::FileTable& files,
          std::vector<std::string> arguments);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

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
  records::EmployerStore store;
  records::PendingIndexLists pending;
  // The problems of the settings file shown so far, as shown: each is
  // shown once in a run of the program (session/UserSettings.h).
  std::vector<std::string> settingsProblemsShown;

 private:
  // The question of a print that may have been printed already (see
  // platform::FileTable::SetPrintAgainQuestion): says so, names the file
  // its labels are kept in, and asks whether to print them again.
  bool AskPrintAgain(const std::string& kept);

  // The error handler as the file table's failure handler for the
  // run's life (made last, so it goes first).
  platform::ScopedFailureHandler handlerInPlace_;
};

// The start both programs share: today's schedule numbers and the two
// prefixes (records::StartOfRun) put in place. A year before 1583 ends the
// program (EndForEarlyYear).
void StartRun(Session& session);

// Writes each line of `text` (lines parted by line ends) at the cursor,
// each followed by a line end; nothing for an empty text.
void WriteLines(console::Screen& screen, std::string_view text);

// Writes the calendar's message at the cursor, closes every file and ends
// the program with the error end's status.
[[noreturn]] void EndForEarlyYear(Session& session);

}  // namespace session

// SPDX-License-Identifier: MIT
// The run-time error handler: every failure of a file, device or conversion
// ends here with its ErrorCode. The handler stores the code in
// lastErrorCode, writes the program's message for it at the cursor (each
// line followed by a line end) and takes the code's action: go on with the
// next step, ask the user to ready the device and repeat the failed step, or
// end the program (unwinding to main by ProgramEnd; every file is closed
// where the end is caught, never from inside the failing operation).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "platform/Files.h"

namespace session {

// The exit status of every end that is not Quit nor the loader's hand-over
// to ferlint: an end decided by the error handler, a second copy of the
// program, a date the calendar cannot take, an internal fault. Scripts and
// the launcher can tell these from a normal end (0).
constexpr int ErrorEndStatus = 1;

// Thrown to end the program; main restores the terminal and exits with it.
struct ProgramEnd {
  int status = ErrorEndStatus;
};

// Closes every file and ends the program with `status` (ProgramEnd): the one
// way every end other than Quit and the hand-over to ferlint goes, from
// anywhere outside the file table's own operations.
[[noreturn]] void EndProgram(platform::FileTable& files, int status = ErrorEndStatus);

// What every place that catches ProgramEnd does first: the end the error
// handler decided was thrown from inside a file-table operation, with the
// files still open; here, outside it, every file is closed (written out,
// or the old one kept where a file must be whole). Closing twice is
// harmless.
void CloseAfterEnd(platform::FileTable& files);

// Where an internal fault is to be reported (shown for code 51).
extern const std::array<std::string_view, 4> ReportAddress;

// The message lines of a code (the last row of the table for unknown codes).
std::vector<std::string> ErrorMessageLines(platform::ErrorCode code);

// The plain sentences written below the message of a failure to open
// `name`, so that the message names what it concerns and says it plainly:
// 53 the file that is not there (an index file of the weekly run: that no
// employer was ever filed there), 70 why access is refused (another copy of
// the program holding the files, with the time it started; another program
// holding the file; a read-only disk; the permissions), 64 why the name
// cannot be a file's, 76 the folder that does not exist, 75 the name that
// cannot be used, 68 a print queue without a print system or a device that
// is not there. None for other codes or without a name.
std::vector<std::string> PlainSentences(platform::ErrorCode code, const std::string& name);

// The action the table gives a code.
platform::ErrorAction ErrorActionFor(platform::ErrorCode code);

class ErrorHandler {
 public:
  ErrorHandler(console::Console& console, platform::FileTable& files)
      : console_(console), files_(files) {}

  // Handles one failure; see the top of this file. Does not return for
  // EndProgram: throws ProgramEnd, and the catcher closes the files
  // (CloseAfterEnd).
  platform::ErrorAction Handle(platform::ErrorCode code);
  // The same for a failure that concerns `name`, which the plain sentences
  // below the message name (Handle(code) takes the name of the opening
  // under way in the file table, if any).
  platform::ErrorAction Handle(platform::ErrorCode code, const std::string& name);

  // The code of the last failure handled; 0 at start.
  platform::ErrorCode lastErrorCode = 0;

  // False while the program is ending without a terminal: a failure that
  // would ask the user ends the program instead.
  bool interactive = true;

  // Called before a message is written, so that the screen shows what the
  // failure concerns (the weekly run builds the card of the record at hand
  // there); may be empty.
  std::function<void()> beforeMessage;

 private:
  [[noreturn]] void End();
  console::Console& console_;
  platform::FileTable& files_;
  bool busy_ = false;
};

}  // namespace session

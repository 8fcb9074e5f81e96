// SPDX-License-Identifier: MIT
// RunToEnd (see ProgramEnding.h).
#include "app/ProgramEnding.h"

#include <exception>

#include "app/ModeCycle.h"
#include "console/Console.h"
#include "session/ErrorHandler.h"

namespace app {

const std::string_view LeaveQuestion = "Leave ferlint? Work is saved as by Quit (Y,N)";

namespace {

// Saves what the user entered and closes the data files without asking
// anything on the terminal; the status the ending keeps, or the error end's
// when the saving itself ends the program.
int SaveWithoutAsking(Program& program, int status) {
  if (!program.filesSetUp) return status;
  program.errors.interactive = false;
  try {
    SaveAndCloseFiles(program);
  } catch (const session::ProgramEnd& end) {
    session::CloseAfterEnd(program.files);
    return end.status;
  } catch (...) {
    return session::ErrorEndStatus;
  }
  return status;
}

}  // namespace

int RunToEnd(Program& program, const std::function<void()>& body, std::string& fault) {
  fault.clear();
  console::Console& console = program.console;
  console.onCtrlC = [&console] {
    if (console::ConfirmLeaving(console, LeaveQuestion)) throw console::LeaveRequested{};
  };
  try {
    try {
      body();
    } catch (const console::LeaveRequested&) {
      // Ctrl+C and Y: what Quit does, its failures shown and handled.
      console.onCtrlC = nullptr;
      if (program.filesSetUp) SaveAndCloseFiles(program);
    }
    return 0;
  } catch (const session::ProgramEnd& end) {
    session::CloseAfterEnd(program.files);
    return end.status;
  } catch (const console::TerminalGone&) {
    // The terminal was closed or the program was asked to end: keep what the
    // user entered, as Quit would.
    return SaveWithoutAsking(program, 0);
  } catch (const std::exception& e) {
    fault = e.what();
  } catch (...) {
    fault = "an exception of unknown type";
  }
  SaveWithoutAsking(program, session::ErrorEndStatus);
  return session::ErrorEndStatus;
}

}  // namespace app

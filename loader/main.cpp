// SPDX-License-Identifier: MIT
// loaddata: the entry point of the loader program, which ferlint's creation
// menu starts in its place with the same arguments. Makes the terminal, the
// file table and the program's working data as ferlint does, runs the loader
// screens, gives the terminal back with the last screen left readable, and
// then starts ferlint (LoaderPrefix + "ferlint", the same arguments) in its
// place, so that the user lands in ferlint's opening screens again.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/Console.h"
#include "loader/LoaderFlow.h"
#include "platform/Clock.h"
#include "platform/CursesTerminal.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "records/DataDirectory.h"
#include "session/ErrorHandler.h"
#include "session/Session.h"
#include "session/Usage.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (std::optional<int> status =
          session::AnswerBeforeScreen(session::Command::Loaddata, arguments)) {
    return *status;
  }
  const std::string ferlintPath =
      records::CutPrefixes(records::CommandTextOf(arguments)).loaderPrefix + "ferlint";

  std::string terminalProblem;
  std::unique_ptr<platform::Terminal> terminal = platform::OpenCursesTerminal(terminalProblem);
  if (!terminal) {
    std::fprintf(stderr, "loaddata: %s\n", terminalProblem.c_str());
    return 1;
  }
  platform::SystemClock clock;
  console::Console console(*terminal, clock);
  platform::FileTable files;
  bool returnToFerlint = true;
  // 0 after the hand-over; an error end's status when ferlint is not started.
  int status = 0;
  std::string fault;
  // Ctrl+C and Y leave at once: the loader writes only in its commit, which
  // reads no keys, so nothing more is written; ferlint is not started.
  console.onCtrlC = [&console] {
    if (console::ConfirmLeaving(console, loader::LeaveQuestion)) throw console::LeaveRequested{};
  };
  {
    session::Session session(console, files, arguments);
    try {
      loader::LoadData(session);
    } catch (const console::LeaveRequested&) {
      returnToFerlint = false;
    } catch (const session::ProgramEnd& end) {
      // The error handler ended the loader: its message stays until a key.
      session::CloseAfterEnd(files);
      status = end.status;
      try {
        loader::WaitBeforeReturning(session);
      } catch (const console::TerminalGone&) {
        returnToFerlint = false;
      } catch (const console::LeaveRequested&) {
        returnToFerlint = false;
      }
    } catch (const console::TerminalGone&) {
      // Nothing is written after the user's last answer, so nothing is lost;
      // without a terminal ferlint is not started.
      returnToFerlint = false;
    } catch (const std::exception& e) {
      fault = e.what();
      returnToFerlint = false;
    } catch (...) {
      fault = "an exception of unknown type";
      returnToFerlint = false;
    }
  }
  files.CloseAll();
  terminal->Close(console.screen.Frame());
  terminal.reset();
  if (!fault.empty()) {
    std::fprintf(stderr, "loaddata: internal fault: %s\n", fault.c_str());
    return session::ErrorEndStatus;
  }
  if (!returnToFerlint) return status;

  const platform::ErrorCode failed = platform::ReplaceProcess(ferlintPath, arguments);
  for (const std::string& line : session::ErrorMessageLines(failed)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fprintf(stderr, "loaddata: could not start %s\n", ferlintPath.c_str());
  return 1;
}

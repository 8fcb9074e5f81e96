// SPDX-License-Identifier: MIT
// ferlint: the program's entry point. Makes the terminal, the file table and
// the program's working data, runs the program's outline (RunFerlint below),
// and on every way out (app/ProgramEnding.h: exit status 0 after Quit, 1
// after an error end or an internal fault) gives the terminal back with the
// last screen left readable.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/CreationMenu.h"
#include "app/ModeCycle.h"
#include "app/Program.h"
#include "app/ProgramEnding.h"
#include "app/ReportCommand.h"
#include "app/StartUp.h"
#include "console/Console.h"
#include "platform/Clock.h"
#include "platform/CursesTerminal.h"
#include "platform/Files.h"
#include "session/ErrorHandler.h"
#include "session/Usage.h"

namespace {

// The program from its opening screens to Quit: start-up, the choice made
// there or in the creation menu, the set-up of the data files, the cycle of
// modes. Every other end unwinds out of it (session::ProgramEnd).
void RunFerlint(app::Program& program) {
  app::StartChoice choice = app::StartUp(program);
  for (;;) {
    if (choice == app::StartChoice::CreationMenu) choice = app::CreationMenu(program);
    // A folder never set up would only fail at set-up: Create is offered.
    if (choice != app::StartChoice::SetUp || !app::IsNewDataDirectory(program)) break;
    choice = app::OfferCreation(program);
  }
  if (choice == app::StartChoice::Load) {
    // Returns only when the loader could not start, its message shown: the
    // program ends as at any other failure, not as after Quit.
    app::RunLoader(program);
    session::EndProgram(program.files);
  }
  if (choice == app::StartChoice::CreateThenSetUp) app::CreateDatabase(program);
  app::SetUpFiles(program);
  app::ModeCycle(program);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // The report for scripts needs no terminal (and writes UTF-8 whatever the locale).
  if (app::AsksForReport(arguments)) {
    platform::SystemClock clock;
    return app::RunReportCommand(arguments, clock);
  }
  if (std::optional<int> status =
          session::AnswerBeforeScreen(session::Command::Ferlint, arguments)) {
    return *status;
  }
  std::string terminalProblem;
  std::unique_ptr<platform::Terminal> terminal = platform::OpenCursesTerminal(terminalProblem);
  if (!terminal) {
    std::fprintf(stderr, "ferlint: %s\n", terminalProblem.c_str());
    return 1;
  }
  platform::SystemClock clock;
  console::Console console(*terminal, clock);
  platform::FileTable files;
  app::Program program(console, files, arguments);

  std::string fault;
  const int status = app::RunToEnd(
      program, [&program] { RunFerlint(program); }, fault);
  files.CloseAll();
  terminal->Close(console.screen.Frame());
  if (!fault.empty()) std::fprintf(stderr, "ferlint: internal fault: %s\n", fault.c_str());
  return status;
}

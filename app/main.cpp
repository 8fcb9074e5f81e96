// SPDX-License-Identifier: MIT
// ferlint: the program's entry point. Makes the terminal, the file table and
// the program's working data, runs start-up (which goes on into the cycle of
// modes), and on every way out (app/ProgramEnding.h: exit status 0 after
// Quit, 1 after an error end or an internal fault) gives the terminal back
// with the last screen left readable.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/ProgramEnding.h"
#include "app/StartUp.h"
#include "session/Usage.h"
#include "console/Console.h"
#include "platform/Clock.h"
#include "platform/CursesTerminal.h"
#include "platform/Files.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (std::optional<int> status = session::AnswerBeforeScreen(session::Command::Ferlint, arguments)) {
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
  const int status = app::RunToEnd(program, [&program] { app::StartUp(program); }, fault);
  files.CloseAll();
  terminal->Close(console.screen.Frame());
  if (!fault.empty()) std::fprintf(stderr, "ferlint: internal fault: %s\n", fault.c_str());
  return status;
}

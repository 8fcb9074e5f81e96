// ferlint: the program's entry point. Makes the terminal, the file table and
// the program's working data, runs start-up (which goes on into the cycle of
// modes), and on every way out gives the terminal back with the last screen
// left readable.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/ModeCycle.h"
#include "app/Program.h"
#include "app/StartUp.h"
#include "app/Usage.h"
#include "console/Console.h"
#include "platform/Clock.h"
#include "platform/CursesTerminal.h"
#include "platform/Files.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (std::optional<int> status = app::AnswerBeforeScreen(app::Command::Ferlint, arguments)) {
    return *status;
  }
  std::unique_ptr<platform::Terminal> terminal = platform::OpenCursesTerminal();
  if (!terminal) {
    std::fprintf(stderr, "ferlint: standard input and output must be a terminal\n");
    return 1;
  }
  platform::SystemClock clock;
  console::Console console(*terminal, clock);
  platform::FileTable files;
  app::Program program(console, files, arguments);

  int status = 0;
  std::string fault;
  try {
    app::StartUp(program);
  } catch (const app::ProgramEnd& end) {
    status = end.status;
  } catch (const console::TerminalGone&) {
    // The terminal was closed or the program was asked to end: keep what the
    // user entered, as Quit would.
    if (program.filesSetUp) {
      program.errors.interactive = false;
      try {
        app::SaveAndCloseFiles(program);
      } catch (const app::ProgramEnd& end) {
        status = end.status;
      }
    }
  } catch (const std::exception& e) {
    fault = e.what();
    status = 1;
  }
  files.CloseAll();
  terminal->Close(console.screen.Frame());
  if (!fault.empty()) std::fprintf(stderr, "ferlint: internal fault: %s\n", fault.c_str());
  return status;
}

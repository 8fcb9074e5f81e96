// SPDX-License-Identifier: MIT
#include "app/Program.h"

#include "calendar/Calendar.h"
#include "records/DataDirectory.h"

namespace app {

Program::Program(console::Console& console, platform::FileTable& files,
                 std::vector<std::string> arguments)
    : console(console),
      files(files),
      errors(console, files),
      arguments(std::move(arguments)),
      store(files, ""),
      handlerInPlace_(files, [this](platform::ErrorCode code) { return errors.Handle(code); }) {
  commandText = records::CommandTextOf(this->arguments);
  // Nothing written stays in a buffer while the user is waited for.
  console.beforeWait = [this] { this->files.FlushBuffers(); };
}

Program::~Program() {
  console.beforeWait = {};
}

void EndForEarlyYear(Program& program) {
  program.console.screen.WriteLine(calendar::YearTooEarlyMessage);
  EndProgram(program.files);
}

void StartRun(Program& program) {
  records::RunStart start;
  try {
    start = records::StartOfRun(program.commandText, program.console.clock);
  } catch (const calendar::YearTooEarly&) {
    EndForEarlyYear(program);
  }
  program.schedule = start.schedule;
  program.loaderPrefix = start.prefixes.loaderPrefix;
  program.store.dataPrefix = start.prefixes.dataPrefix;
}

}  // namespace app

// SPDX-License-Identifier: MIT
#include "app/Program.h"

#include "app/StartUp.h"

namespace app {

Program::Program(console::Console& console, platform::FileTable& files,
                 std::vector<std::string> arguments)
    : console(console),
      files(files),
      errors(console, files),
      arguments(std::move(arguments)),
      store(files, "") {
  commandText = CommandTextOf(this->arguments);
  files.SetFailureHandler([this](platform::ErrorCode code) { return errors.Handle(code); });
  // Nothing written stays in a buffer while the user is waited for.
  console.beforeWait = [this] { this->files.FlushBuffers(); };
}

Program::~Program() {
  console.beforeWait = {};
  files.SetFailureHandler({});
}

}  // namespace app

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
}

Program::~Program() { files.SetFailureHandler({}); }

}  // namespace app

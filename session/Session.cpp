// SPDX-License-Identifier: MIT
#include "session/Session.h"

#include <algorithm>

#include "records/DataDirectory.h"
#include "text/AsciiCase.h"
#include "text/Transcode.h"

namespace session {

Session::Session(console::Console& console, platform::FileTable& files,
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
  files.SetPrintAgainQuestion([this](const std::string& kept) { return AskPrintAgain(kept); });
}

Session::~Session() {
  console.beforeWait = {};
  files.SetPrintAgainQuestion({});
}

bool Session::AskPrintAgain(const std::string& kept) {
  console::Screen& screen = console.screen;
  screen.WriteLine("The print command took all the labels before it stopped answering:");
  screen.WriteLine("they may have been printed already. They are kept in");
  screen.WriteLine(kept.empty() ? std::string("(no file: it could not be made)")
                                : text::SystemTextToCp437(kept));
  return text::IsYesLine(console::AskLine(console, "Print them again (Y,N)"));
}

void WriteLines(console::Screen& screen, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    screen.WriteLine(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

void EndForEarlyYear(Session& session) {
  session.console.screen.WriteLine(calendar::YearTooEarlyMessage);
  EndProgram(session.files);
}

void StartRun(Session& session) {
  records::RunStart start;
  try {
    start = records::StartOfRun(session.commandText, session.console.clock);
  } catch (const calendar::YearTooEarly&) {
    EndForEarlyYear(session);
  }
  session.schedule = start.schedule;
  session.loaderPrefix = start.prefixes.loaderPrefix;
  session.store.dataPrefix = start.prefixes.dataPrefix;
}

}  // namespace session

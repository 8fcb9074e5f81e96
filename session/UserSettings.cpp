// SPDX-License-Identifier: MIT
// The settings read for the programs, each problem of the file shown once.
#include "session/UserSettings.h"

#include <algorithm>
#include <string>

#include "console/Console.h"
#include "records/DataDirectory.h"
#include "text/Transcode.h"

namespace session {

records::Settings ReadUserSettings(Session& session) {
  records::SettingsFile file = records::ReadSettingsFile(session.files, session.store.dataPrefix);
  int shown = 0;
  for (const records::SettingsProblem& problem : file.problems) {
    const std::string text = std::string(records::SettingsName) + " line " +
                             std::to_string(problem.line) + ": " + problem.text;
    std::vector<std::string>& before = session.settingsProblemsShown;
    if (std::find(before.begin(), before.end(), text) != before.end()) continue;
    before.push_back(text);
    // The file's text (UTF-8) in the screen's characters.
    session.console.screen.WriteLine(text::SystemTextToCp437(text));
    ++shown;
  }
  if (shown == 0) return std::move(file.settings);
  session.console.screen.WriteLine(shown == 1 ? "That line of the settings is passed over."
                                              : "Those lines of the settings are passed over.");
  console::AskAnyLine(session.console, "press RETURN/ENTER to continue");
  return std::move(file.settings);
}

}  // namespace session

// SPDX-License-Identifier: MIT
// The output name questions of the weekly run (see OutputNames.h).
#include "session/OutputNames.h"

#include "console/Console.h"
#include "platform/PathFacts.h"
#include "records/DataDirectory.h"
#include "text/Cp437.h"

namespace session {

namespace {

bool IsPrintQueue(const std::string& name, platform::OpenMode mode) {
  return mode == platform::OpenMode::Device && name.rfind("lp:", 0) == 0;
}

}  // namespace

std::string SystemFileName(const std::string& typed) {
  return platform::ExpandHome(text::Cp437ToUtf8(typed));
}

bool IsSameFileAsAny(const std::string& name, platform::OpenMode mode,
                     const std::vector<std::string>& others) {
  if (IsPrintQueue(name, mode)) return false;
  const platform::PathFacts facts = platform::ExaminePath(name);
  for (const std::string& other : others) {
    if (other.rfind("lp:", 0) == 0) continue;
    if (!other.empty() && other.back() == '/') {
      // A folder: the folder itself and everything in it.
      const platform::PathFacts folder = platform::ExaminePath(other.substr(0, other.size() - 1));
      if (folder.resolved.empty() || facts.resolved.empty()) continue;
      if (facts.resolved == folder.resolved || facts.resolved.rfind(folder.resolved + "/", 0) == 0)
        return true;
      continue;
    }
    if (platform::IsSameFile(facts, other)) return true;
  }
  return false;
}

bool AskOutputFile(Session& session, std::string_view question, int number, platform::OpenMode mode,
                   const std::vector<std::string>& refused, std::string& opened,
                   const std::function<platform::OpenMode(const std::string&)>& modeFor,
                   const std::function<bool(const std::string&)>& accept) {
  platform::FileTable& files = session.files;
  for (;;) {
    const std::string answer = console::AskLine(session.console, question);
    if (answer.empty()) return false;
    const std::string name = SystemFileName(answer);
    if (modeFor) mode = modeFor(name);
    if (IsSameFileAsAny(name, mode, refused)) {
      files.Fail(platform::Error::PathFileAccessError);
      // The message says why in plain words: the refused names are the data
      // files, or another output of the same run.
      session.console.screen.WriteLine(
          IsSameFileAsAny(name, mode, records::DataFileNames(session.store.dataPrefix))
              ? "That is one of your data files."
              : "That is already an output of this run.");
      continue;
    }
    if (accept && !accept(name)) continue;
    if (files.Open(number, name, mode)) {
      opened = name;
      return true;
    }
  }
}

}  // namespace session

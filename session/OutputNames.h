// SPDX-License-Identifier: MIT
// The questions for the files the weekly run writes: the name a user types
// is made a name of the system (code page 437 to UTF-8, "~" for the home
// directory), refused when it is one of the program's own data files or
// another output of the same run, and asked again until it opens or the
// user gives up with an empty answer.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "session/Session.h"

namespace session {

// A typed name as the system takes it: its code page 437 characters in
// UTF-8, and "~" or "~/..." at its start for the home directory.
std::string SystemFileName(const std::string& typed);

// Whether `name` is the same file as one of `others` (after every link is
// followed; by resolved name where a file does not exist yet), or lies in
// one of `others` that ends in "/" (a folder of the program's data). A
// print queue ("lp:...") named for a Device is no file and is never the same.
bool IsSameFileAsAny(const std::string& name, platform::OpenMode mode,
                     const std::vector<std::string>& others);

// Asks `question` and opens the answer under `number` in `mode`. A name
// that is one of `refused` is an access error (75) and opens nothing; after
// any failure (the handler's message stays above) the question is asked
// again. An empty answer means the user gives up (no failure: it is the
// way back). Returns true with the system's name in `opened`, or false when
// the user gave up (nothing is open). Where `modeFor` is given, it chooses
// the mode from each name instead. Where `accept` is given, it is asked
// about each name before it is opened: false (it has said why on the
// screen) is a failure, and the question is asked again.
bool AskOutputFile(Session& session, std::string_view question, int number, platform::OpenMode mode,
                   const std::vector<std::string>& refused, std::string& opened,
                   const std::function<platform::OpenMode(const std::string&)>& modeFor = {},
                   const std::function<bool(const std::string&)>& accept = {});

}  // namespace session

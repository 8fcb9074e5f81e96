// SPDX-License-Identifier: MIT
// What a command line asks for before any screen: the usage or the version
// of a program. An argument text that is exactly "--help" or "--version" is
// answered with a text for standard output; every other text runs the
// program with its prefixes as always.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace session {

// The programs that answer these requests.
enum class Command { Ferlint, Loaddata };

// "Marrowick " and the project's version.
std::string VersionText();

// The text to print for `arguments` (argv[1..]) of `command`, or nothing
// when the program is to run.
std::optional<std::string> InformationRequested(Command command,
                                                const std::vector<std::string>& arguments);

// The warning for a locale whose character set is not UTF-8, on one line
// without its line end; `program` names who warns.
std::string NonUtf8LocaleWarning(std::string_view program);

// What a program's main does first, before its terminal: answers --help and
// --version on standard output and gives the exit status (0, or 1 when the
// text could not be written); otherwise warns on standard error when the
// locale is not UTF-8 and gives nothing, and the program runs.
std::optional<int> AnswerBeforeScreen(Command command, const std::vector<std::string>& arguments);

}  // namespace session

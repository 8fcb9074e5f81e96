// SPDX-License-Identifier: MIT
// The usage and version texts of ferlint and loaddata. The version is the
// project's, handed in by the build as MARROWICK_VERSION.
#include "session/Usage.h"

#include "platform/StandardStreams.h"
#include "records/DataDirectory.h"

#ifndef MARROWICK_VERSION
#error "the build defines MARROWICK_VERSION"
#endif

namespace session {

namespace {

constexpr std::string_view FerlintUsage =
    "Usage: ferlint [PROGRAM-PATH] [DATA-PREFIX]\n"
    "       ferlint --report FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD] [DATA-PREFIX]\n"
    "Keeps a list of employers and sends them applications on a fixed schedule.\n"
    "\n"
    "The arguments are read as one text, joined by single blanks. Everything in\n"
    "front of the name \"ferlint\" in the first word is the loader prefix (Load\n"
    "starts the loader prefix followed by \"loaddata\"); everything after the\n"
    "first blank is the data prefix, put in front of every data file name, so a\n"
    "directory must end with \"/\". Give the program's own path first:\n"
    "  /usr/libexec/marrowick/ferlint /home/ann/jobs/\n"
    "The installed command \"ferlint [DATA_DIRECTORY]\" does this for you.\n"
    "\n"
    "  --report FILE  write the work-search report of worklog.csv to FILE and\n"
    "                 exit (FILE.pdf, FILE.csv, FILE.txt, or - for standard\n"
    "                 output), of the last complete claim week or of the days\n"
    "                 from --from to --to; each option is one argument here\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The program needs a terminal of 80 x 25 (one of 80 x 24 shows 24 of its rows)\n"
    "and a UTF-8 locale for letters outside ASCII. See ferlint(1).\n";

constexpr std::string_view LoaddataUsage =
    "Usage: loaddata [PROGRAM-PATH] [DATA-PREFIX]\n"
    "Imports employers from a CSV file into ferlint's data directory, then starts\n"
    "ferlint again with the same arguments. ferlint's creation menu (Load) starts\n"
    "it; the arguments are read as ferlint reads them.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "See loaddata(1).\n";

}  // namespace

std::string VersionText() { return std::string("Marrowick ") + MARROWICK_VERSION; }

std::optional<std::string> InformationRequested(Command command,
                                                const std::vector<std::string>& arguments) {
  const std::string text = records::CommandTextOf(arguments);
  if (text == "--version") return VersionText() + "\n";
  if (text == "--help") {
    return std::string(command == Command::Ferlint ? FerlintUsage : LoaddataUsage);
  }
  return std::nullopt;
}

std::string NonUtf8LocaleWarning(std::string_view program) {
  return std::string(program) +
         ": warning: letters outside ASCII need a UTF-8 locale (LANG=C.UTF-8)";
}

std::optional<int> AnswerBeforeScreen(Command command, const std::vector<std::string>& arguments) {
  const std::string_view name = command == Command::Ferlint ? "ferlint" : "loaddata";
  if (std::optional<std::string> text = InformationRequested(command, arguments)) {
    if (platform::WriteStandardOutput(*text)) return 0;
    platform::WriteStandardError(std::string(name) + ": cannot write to standard output");
    return 1;
  }
  if (!platform::LocaleIsUtf8()) platform::WriteStandardError(NonUtf8LocaleWarning(name));
  return std::nullopt;
}

}  // namespace session

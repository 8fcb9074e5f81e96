// SPDX-License-Identifier: MIT
// TerminalTypeProblem over the terminal database (setupterm, tigetstr); on
// its own because <term.h> defines macros (lines, columns) that would clash
// with names of the rest of the terminal code.
#include "platform/TerminalType.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

bool IsString(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1) &&
         *capability != '\0';
}

std::string TerminalTypeProblem() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    return "TERM is not set, so the type of this terminal is unknown; set it to the "
           "terminal's type (for example TERM=xterm-256color) and start again";
  }
  const std::string name = type;
  TERMINAL* before = cur_term;
  int status = 0;
  const bool found = setupterm(type, STDOUT_FILENO, &status) == OK;
  std::string problem;
  if (!found) {
    problem = "the terminal type \"" + name + "\" (TERM) is " +
              (status == -1 ? std::string("not found: this system has no terminal database")
                            : std::string("unknown to this system's terminal database")) +
              "; set TERM to the terminal's type (for example TERM=xterm-256color) or install "
              "its description, and start again";
  } else {
    const char* address = tigetstr(const_cast<char*>("cup"));
    if (!IsString(address) || tigetflag(const_cast<char*>("hc")) > 0) {
      problem = "the terminal type \"" + name +
                "\" (TERM) cannot move the cursor, which this "
                "full-screen program needs; run it in a terminal window or on the console "
                "with TERM set to that terminal's type";
    }
    del_curterm(cur_term);
  }
  set_curterm(before);
  return problem;
}

}  // namespace platform

// SPDX-License-Identifier: MIT
// Handing e-mail messages to the system's mail submission command (the
// "sendmail" that mail programs on Debian hand theirs to, provided by
// msmtp-mta, exim, postfix, ...): the command is started without a shell,
// in a process group of its own, one message a time on its standard input,
// and waited for at most the print command's limit, like the print command
// (Process.h). The program itself never speaks to a mail server and never
// holds a password.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ErrorCodes.h"

namespace platform {

// The submission command mail programs use, when the system has it.
inline constexpr std::string_view SystemSubmitProgram = "/usr/sbin/sendmail";

// "/usr/sbin/sendmail -t -oi" (recipients from the message's headers, a
// line of one "." not taken for its end) when that program exists, else "".
std::string DefaultSubmitCommand();

// The words of a command line as a setting gives it: separated by blanks
// or tabs; a word or part of one in double or single quotes keeps its
// blanks (no other shell rule applies: no variables, no patterns, no
// redirection). A word whose quote is not closed runs to the end of the line.
std::vector<std::string> CommandWords(std::string_view line);

// The program of a command's words made a path to start: a first word with
// a "/" is used as it is, another is looked up on PATH. False when there is
// no word or no such program; `why` then holds the error code of the
// program file (53, 70, 75, 76).
bool ResolveCommand(std::vector<std::string>& words, ErrorCode& why);

enum class Submission {
  Accepted,    // the command ended with status 0
  Refused,     // it ended with another status, or was ended by a signal
  NoAnswer,    // it did not end within the limit and was ended
  Stopped,     // the program was asked to end; the command was ended, or not started
  NotStarted,  // the command could not be started
  Unreadable,  // the message file could not be opened
};

struct SubmitResult {
  Submission outcome = Submission::NotStarted;
  // The first line of the command's messages (its reason for refusing).
  std::string message;
};

// Hands the message file `path` to the command `words` (resolved) on its
// standard input and waits for it at most `limit` milliseconds.
SubmitResult SubmitMessage(const std::vector<std::string>& words, const std::string& path,
                           int limit);

}  // namespace platform

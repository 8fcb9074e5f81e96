// SPDX-License-Identifier: MIT
// The mail submission command (see MailSubmission.h), run through
// RunCommand with the message file open on its standard input.
#include "platform/MailSubmission.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Process.h"
#include "platform/Stop.h"

namespace platform {

std::string DefaultSubmitCommand() {
  const std::string program(SystemSubmitProgram);
  if (::access(program.c_str(), X_OK) != 0) return "";
  return program + " -t -oi";
}

std::vector<std::string> CommandWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (char c : line) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

bool ResolveCommand(std::vector<std::string>& words, ErrorCode& why) {
  why = 0;
  if (words.empty() || words.front().empty()) {
    why = Error::FileNotFound;
    return false;
  }
  std::string& program = words.front();
  if (program.find('/') == std::string::npos) {
    const std::string found = FindOnPath(program);
    if (found.empty()) {
      why = Error::FileNotFound;
      return false;
    }
    program = found;
  }
  why = CheckProgramFile(program);
  return why == 0;
}

SubmitResult SubmitMessage(const std::vector<std::string>& words, const std::string& path,
                           int limit) {
  SubmitResult result;
  if (stopRequested) {
    result.outcome = Submission::Stopped;
    return result;
  }
  const int input = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (input < 0) {
    result.outcome = Submission::Unreadable;
    return result;
  }
  const int ran = RunCommand(words, input, limit, &result.message);
  ::close(input);
  if (ran == 0) {
    result.outcome = Submission::Accepted;
  } else if (ran == ETIMEDOUT) {
    result.outcome = stopRequested ? Submission::Stopped : Submission::NoAnswer;
  } else if (ran == ECHILD) {
    result.outcome = Submission::Refused;
  } else {
    result.outcome = Submission::NotStarted;
  }
  return result;
}

}  // namespace platform

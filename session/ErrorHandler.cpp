// SPDX-License-Identifier: MIT
// The run-time error handler: the table of codes with their messages and
// actions, and the handling of one failure (see ErrorHandler.h).
#include "session/ErrorHandler.h"

#include <algorithm>
#include <initializer_list>

#include "platform/PathFacts.h"
#include "platform/PrintQueue.h"
#include "text/NumberText.h"

namespace session {

using platform::ErrorAction;
using platform::ErrorCode;

const std::array<std::string_view, 4> ReportAddress = {
    "Please report this fault to the people who maintain Marrowick",
    "with a copy of this screen and of the files in the data directory,",
    "and say what you were doing when it happened.",
    "Your data files have been closed and are safe.",
};

namespace {

struct ErrorRow {
  ErrorCode code;
  std::initializer_list<std::string_view> lines;
  ErrorAction action;
};

constexpr ErrorAction Continue = ErrorAction::ContinueNext;
constexpr ErrorAction Retry = ErrorAction::RetryAfterPrompt;
constexpr ErrorAction End = ErrorAction::EndProgram;

// Code 51's lines are the first one and then ReportAddress.
const ErrorRow ErrorTable[] = {
    {2, {"Syntax Error. UNRECOVERABLE PROGRAMMERS ERROR will attempt to continue"}, Continue},
    {3, {"RETURN without GOSUB. UNRECOVERABLE PROGRAMMERS ERROR"}, End},
    {4, {"Out of DATA. UNRECOVERABLE PROGRAMMERS ERROR"}, End},
    {5, {"Illegal function call. UNRECOVERABLE PROGRAMMERS ERROR will attemp to continue"}, Continue},
    {6, {"Overflow. UNRECOVERABLE PROGRAMMERS ERROR will attempt to continue"}, Continue},
    {7, {"Out of memory."}, Continue},
    {9, {"Subscript out of range. UNRECOVERABLE PROGRAMMERS ERROR"}, End},
    {10, {"Duplicate definition. UNRECOVERABLE PROGRAMMERS ERROR"}, End},
    {11, {"Division by zero."}, Continue},
    {13, {"Type mismatch. UNRECOVERABLE PROGRAMMERS ERROR"}, End},
    {14, {"Out of string space."}, Continue},
    {16,
     {"string formula too complex. UNRECOVERABLE PROGRAMMERS ERROR will attempt to", "continue "},
     Continue},
    {19, {"No RESUME. UNRECOVERABLE PROGRAMMERS ERROR"}, End},
    {20, {"RESUME without error"}, Continue},
    {24, {"Device timeout. press RETURN/ENTER when ready"}, Retry},
    {25, {"Device fault. press RETURN/ENTER when ready"}, Retry},
    {27, {"Out of Paper. press RETURN/ENTER when ready"}, Retry},
    {39, {"CASE ELSE expected. PROGRAMMERS ERROR will attempt to continue"}, Continue},
    {40, {"Variable Required. UNRECOVERABLE PROGRAMMERS ERROR will attempt to continue"}, Continue},
    {50, {"FIELD overflow. UNRECOVERABLE PROGRAMMERS ERROR"}, End},
    {51, {"Internal error. UNRECOVERABLE ERROR"}, End},
    {52, {"bad file name or number. UNRECOVERABLE PROGRAMMERS ERROR"}, End},
    {53, {"file not found UNRECOVERABLE FILE ERROR will attempt to continue"}, Continue},
    {54, {"Bad file mode. UNRECOVERABLE PROGRAMMERS ERROR"}, End},
    {55, {"file already open. UNRECOVERABLE FILE ERROR will attempt to continue"}, Continue},
    {56, {"FIELD statment active. UNRECOVERABLE PROGRAMMERS ERROR"}, End},
    {57, {"device I/O error. UNRECOVERABLE ERROR"}, End},
    {58, {"file already exists. UNRECOVERABLE FILE ERROR will attempt to continue"}, Continue},
    {59, {"Bad record length. UNRECOVERABLE PROGRAMMERS ERROR"}, End},
    {61, {"disk full. UNRECOVERABLE ERROR"}, End},
    {62, {"input past end of file. UNRECOVERABLE PROGRAMMERS ERROR will attempt to continue"}, Continue},
    {63, {"bad record number. UNRECOVERABLE PROGRAMMERS ERROR"}, End},
    {64, {"Bad file name. UNRECOVERABLE FILE ERROR will attempt to continue"}, Continue},
    {67, {"Too many files. UNRECOVERABLE FILE ERROR will attempt to continue"}, Continue},
    {68, {"Device unavailable. UNRECOVERABLE FILE ERROR will attempt to continue"}, Continue},
    {69, {"Communications-buffer overflow. UNRECOVERABLE PROGRAMMERS ERROR"}, End},
    {70, {"Permission denied. UNRECOVERABLE FILE ERROR Will attept to continue"}, Continue},
    {71, {"Disk not ready. press RETURN/ENTER to continue"}, Retry},
    {72, {"disk media error. UNRECOVERABLE ERROR"}, End},
    {73, {"Advanced feature unavailable UNRECOVERABLE ERROR"}, End},
    {74, {"rename across disks. UNRECOVERABLE FILE ERROR will attempt to continue"}, Continue},
    {75, {"Path/File access error. UNRECOVERABLE FILE ERROR will attempt to continue"}, Continue},
    {76, {"Path not found UNRECOVERABLE FILE ERROR will attempt to continue"}, Continue},
};

const ErrorRow* RowOf(ErrorCode code) {
  auto row = std::find_if(std::begin(ErrorTable), std::end(ErrorTable),
                          [code](const ErrorRow& r) { return r.code == code; });
  return row == std::end(ErrorTable) ? nullptr : row;
}

// Sets a flag for as long as it lives.
class Busy {
 public:
  explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
  ~Busy() { flag_ = false; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  bool& flag_;
};

}  // namespace

std::vector<std::string> ErrorMessageLines(ErrorCode code) {
  const ErrorRow* row = RowOf(code);
  if (row == nullptr) {
    return {"undefined error no." + text::NumberText(code) + "not documented in developers manual",
            "UNRECOVERABLE ERROR"};
  }
  std::vector<std::string> lines(row->lines.begin(), row->lines.end());
  if (code == platform::Error::InternalError) lines.insert(lines.end(), ReportAddress.begin(), ReportAddress.end());
  return lines;
}

std::string PlainSentence(ErrorCode code, const std::string& name) {
  if (name.empty()) return {};
  switch (code) {
    case platform::Error::PathNotFound:
      return "The folder " + platform::ParentOf(name) + " does not exist.";
    case platform::Error::PathFileAccessError:
      return name + " is a folder, a pipe or a device, or may not be written.";
    case platform::Error::DeviceUnavailable:
      if (name.rfind("lp:", 0) != 0) return "There is no device " + name + ".";
      if (!platform::PrintSystemInstalled()) return "No print system (CUPS) is installed.";
      return "The print system has no queue " + name.substr(3) + ".";
    default:
      return {};
  }
}

ErrorAction ErrorActionFor(ErrorCode code) {
  const ErrorRow* row = RowOf(code);
  return row == nullptr ? ErrorAction::EndProgram : row->action;
}

ErrorAction ErrorHandler::Handle(ErrorCode code) {
  lastErrorCode = code;
  // A failure while a message is written or its prompt asked: no second
  // message, the program ends at once.
  if (busy_) End();
  Busy busy(busy_);
  if (beforeMessage) beforeMessage();

  const std::vector<std::string> lines = ErrorMessageLines(code);
  const ErrorAction action = ErrorActionFor(code);
  console::Screen& screen = console_.screen;
  if (action == ErrorAction::RetryAfterPrompt && interactive) {
    // The last message line is the question: it is written by the question
    // itself, followed by "? ". What the user types is of no account.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) screen.WriteLine(lines[i]);
    console::AskAnyLine(console_, lines.back());
    return ErrorAction::RetryAfterPrompt;
  }
  for (const std::string& line : lines) screen.WriteLine(line);
  const std::string plain = PlainSentence(code, files_.FailingName());
  if (!plain.empty()) screen.WriteLine(plain);
  if (action == ErrorAction::ContinueNext) return action;
  // EndProgram, or a question that nobody can answer.
  End();
}

// The handler is called from inside a file-table operation: it does not
// close the files itself but leaves that to where the end is caught, once
// the operation has been left (CloseAfterEnd).
void ErrorHandler::End() { throw ProgramEnd{ErrorEndStatus}; }

void CloseAfterEnd(platform::FileTable& files) { files.CloseAll(); }

void EndProgram(platform::FileTable& files, int status) {
  files.CloseAll();
  throw ProgramEnd{status};
}

}  // namespace session

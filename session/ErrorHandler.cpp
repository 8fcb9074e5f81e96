// SPDX-License-Identifier: MIT
// The run-time error handler: the table of codes with their messages and
// actions, and the handling of one failure (see ErrorHandler.h).
#include "session/ErrorHandler.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <initializer_list>
#include <optional>

#include "platform/LockHolder.h"
#include "platform/PathFacts.h"
#include "platform/PrintQueue.h"
#include "records/IndexFiles.h"
#include "text/NumberText.h"
#include "text/Transcode.h"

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
    {5,
     {"Illegal function call. UNRECOVERABLE PROGRAMMERS ERROR will attemp to continue"},
     Continue},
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
    {62,
     {"input past end of file. UNRECOVERABLE PROGRAMMERS ERROR will attempt to continue"},
     Continue},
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
  if (code == platform::Error::InternalError)
    lines.insert(lines.end(), ReportAddress.begin(), ReportAddress.end());
  return lines;
}

namespace {

// Whether `name` is one of the week's index files ("local. 3", "agency", ...):
// one that is not there yet is the normal case of the weekly run.
bool IsIndexFile(const std::string& name) {
  const std::string file = name.substr(name.rfind('/') + 1);
  for (const records::IndexPlace& place : records::AllIndexPlaces()) {
    if (records::IndexFileName("", place.kind, place.week) == file) return true;
  }
  return false;
}

// Whether the disk that holds `name` (or would hold it) may only be read.
bool OnReadOnlyDisk(const std::string& name) {
  struct statvfs disk {};
  const std::string where = platform::ExaminePath(name).kind == platform::PathKind::Missing
                                ? platform::ParentOf(name)
                                : name;
  return ::statvfs(where.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0;
}

// The longest name the system takes, and the longest part between slashes.
constexpr std::size_t LongestPath = PATH_MAX - 1;
constexpr std::size_t LongestPart = NAME_MAX;

bool TooLong(const std::string& name) {
  if (name.size() > LongestPath) return true;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (end - start > LongestPart) return true;
    start = end + 1;
  }
  return false;
}

std::vector<std::string> RefusedSentences(const std::string& name) {
  if (const std::optional<platform::LockHolder> holder = platform::FlockHolder(name)) {
    return {"Another copy of ferlint has these files open" +
                (holder->startedAt.empty() ? std::string()
                                           : " (started at " + holder->startedAt + ")") +
                ".",
            "Only one copy at a time can use them."};
  }
  if (platform::IsFlocked(name)) return {name + " is in use by another program."};
  if (OnReadOnlyDisk(name)) return {name + " is on a disk that may only be read."};
  if (platform::ExaminePath(name).kind == platform::PathKind::Missing) {
    return {"Files may not be made in the folder " + platform::ParentOf(name) +
            " (its permissions)."};
  }
  return {name + " may not be read or written (its permissions)."};
}

std::string BadNameSentence(const std::string& name) {
  if (name.starts_with("lp:")) return name.substr(3) + " is not a name a print queue can have.";
  if (name.back() == '/') return name + " ends in /, which names a folder, not a file.";
  if (TooLong(name)) return "The name " + name + " is longer than the system allows.";
  if (platform::ExaminePath(name).resolveError == ELOOP)
    return name + " leads round a loop of links.";
  return "The system cannot take " + name + " as the name of a file.";
}

// The sentence of a name whose folder could not be reached: the part of its
// path that is a file where a folder should be, or else the folder missing.
std::string MissingFolderSentence(const std::string& name) {
  const std::string parent = platform::ParentOf(name);
  if (platform::ExaminePath(name).resolveError == ENOTDIR) {
    for (std::string part = parent; part != "." && part != "/";) {
      if (platform::ExaminePath(part).kind != platform::PathKind::Missing &&
          !platform::IsDirectory(part))
        return part + " is a file, not a folder.";
      const std::string up = platform::ParentOf(part);
      if (up == part) break;
      part = up;
    }
  }
  return "The folder " + parent + " does not exist.";
}

}  // namespace

std::vector<std::string> PlainSentences(ErrorCode code, const std::string& name) {
  if (name.empty()) return {};
  switch (code) {
    case platform::Error::FileNotFound:
      if (IsIndexFile(name))
        return {"There is no file " + name +
                ": no employer was ever filed there, nothing to send."};
      return {"There is no file " + name + "."};
    case platform::Error::PermissionDenied: return RefusedSentences(name);
    case platform::Error::BadFileName: return {BadNameSentence(name)};
    case platform::Error::PathNotFound: return {MissingFolderSentence(name)};
    case platform::Error::PathFileAccessError:
      return {name + " is a folder, a pipe or a device, or may not be written."};
    case platform::Error::DeviceUnavailable:
      if (name.rfind("lp:", 0) != 0) return {"There is no device " + name + "."};
      if (!platform::PrintSystemInstalled()) return {"No print system (CUPS) is installed."};
      return {"The print system has no queue " + name.substr(3) + "."};
    default: return {};
  }
}

ErrorAction ErrorActionFor(ErrorCode code) {
  const ErrorRow* row = RowOf(code);
  return row == nullptr ? ErrorAction::EndProgram : row->action;
}

ErrorAction ErrorHandler::Handle(ErrorCode code) { return Handle(code, files_.FailingName()); }

ErrorAction ErrorHandler::Handle(ErrorCode code, const std::string& name) {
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
  // The name is the system's text; the screen holds code page 437.
  for (const std::string& line : PlainSentences(code, name))
    screen.WriteLine(text::SystemTextToCp437(line));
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

// SPDX-License-Identifier: MIT
// Print queues under the file table (see PrintQueue.h).
#include "platform/PrintQueue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileWriting.h"
#include "platform/Process.h"
#include "platform/Stop.h"

namespace platform {

namespace {

// A plain print queue name: letters, digits, ".", "_" and "-", not starting
// with "-" (so it can never be taken for an option of the print command),
// never "." or ".." (names of folders to the print system's files), at most
// 127 characters, as the print system's own names are.
bool IsQueueName(const std::string& name) {
  if (name.empty() || name.front() == '-' || name.size() > 127 || name == "." || name == "..")
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
}

// Copies the bytes of a print queue that could not be printed to a file of
// their own: file.unprintedName, or with "-2", "-3", ... before its last "."
// when that exists. Notes the file in file.keptPath; keeps nothing when no
// name is set or no file could be made.
void KeepUnprinted(FileState& file) {
  if (file.unprintedName.empty()) return;
  const std::string& name = file.unprintedName;
  const std::size_t slash = name.rfind('/');
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = name.size();
  for (int attempt = 1; attempt < 1000; ++attempt) {
    const std::string candidate =
        attempt == 1 ? name
                     : name.substr(0, dot) + "-" + std::to_string(attempt) + name.substr(dot);
    int kept =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (kept < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    uint8_t chunk[65536];
    off_t offset = 0;
    int failed = 0;
    for (;;) {
      ssize_t count = ::pread(file.fd, chunk, sizeof chunk, offset);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        failed = count < 0 ? errno : 0;
        break;
      }
      if ((failed = WriteFully(kept, chunk, static_cast<std::size_t>(count))) != 0) break;
      offset += count;
    }
    if (failed == 0) failed = SyncFile(kept);
    ::close(kept);
    if (failed != 0) {
      ::unlink(candidate.c_str());
      return;
    }
    file.keptPath = candidate;
    return;
  }
}

}  // namespace

bool PrintSystemInstalled() { return !FindOnPath("lp").empty() || !FindOnPath("lpr").empty(); }

ErrorCode OpenPrintQueue(FileState& file) {
  file.queue = file.path.substr(3);
  if (!file.queue.empty() && !IsQueueName(file.queue)) return Error::BadFileName;
  file.printCommand = FindOnPath("lp");
  if (file.printCommand.empty()) {
    file.printCommand = FindOnPath("lpr");
    file.useLpr = true;
  }
  if (file.printCommand.empty()) return Error::DeviceUnavailable;
  // A queue the print system does not know is told now, not after the run.
  if (!file.queue.empty()) {
    const std::string status = FindOnPath("lpstat");
    if (!status.empty()) {
      const int asked = RunCommand({status, "-p", file.queue}, -1, file.deviceMilliseconds);
      if (asked == ETIMEDOUT) return Error::DeviceTimeout;
      if (asked != 0) return Error::DeviceUnavailable;
    }
  }
  std::error_code ignored;
  std::string pattern =
      (std::filesystem::temp_directory_path(ignored) / "ferlint-print-XXXXXX").string();
  file.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (file.fd < 0) return MapSystemError(errno);
  ::unlink(pattern.c_str());  // it lives only as long as the descriptor
  file.regular = true;
  return 0;
}

ErrorCode PrintQueued(FileState& file, bool mayAsk) {
  if (file.printDone) return 0;
  if (file.printTakenWhole) {
    // Printed perhaps: again only when the user says so.
    const bool asked = mayAsk && file.printAgain;
    if (!asked || !file.printAgain(file.keptPath)) {
      file.printDone = true;
      // Unasked, the bytes stay kept (and the print not done); answered no,
      // the print counts as done, the copy left where the question named it.
      if (asked) file.keptPath.clear();
      return 0;
    }
    file.printTakenWhole = false;
  }
  if (::lseek(file.fd, 0, SEEK_SET) < 0) return MapSystemError(errno);
  std::vector<std::string> words = {file.printCommand, "-o", "raw"};
  if (!file.queue.empty()) {
    words.push_back(file.useLpr ? "-P" : "-d");
    words.push_back(file.queue);
  }
  const int printed =
      stopRequested ? ETIMEDOUT : RunCommand(words, file.fd, file.printMilliseconds);
  if (printed == 0) {
    file.printDone = true;
    return 0;
  }
  if (printed == ETIMEDOUT && !stopRequested) {
    // The command's input shares its offset with ours: at the end, the
    // command had read the whole stream.
    struct stat info {};
    const off_t reached = ::lseek(file.fd, 0, SEEK_CUR);
    if (::fstat(file.fd, &info) == 0 && reached >= info.st_size) {
      file.printTakenWhole = true;
      if (file.keptPath.empty()) KeepUnprinted(file);
    }
    return Error::DeviceTimeout;
  }
  file.printDone = true;
  KeepUnprinted(file);
  if (printed == ETIMEDOUT) return Error::DeviceTimeout;
  if (printed == ENOENT) return Error::DeviceUnavailable;
  return Error::DeviceIoError;
}

}  // namespace platform

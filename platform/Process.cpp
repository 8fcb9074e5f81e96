// SPDX-License-Identifier: MIT
// Starting another program in place of this one: the program file is checked
// first (so the failure can be reported while this program still runs), then
// the process image is replaced with execv, with no shell in between, so the
// arguments reach the program exactly as given.
#include "platform/Process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

ErrorCode CheckProgramFile(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return Error::BadFileName;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return MapPathError(errno, path);
  if (S_ISDIR(info.st_mode)) return Error::PathFileAccessError;
  if (::access(path.c_str(), X_OK) != 0) return Error::PermissionDenied;
  return 0;
}

ErrorCode ReplaceProcess(const std::string& path, const std::vector<std::string>& arguments) {
  if (path.empty() || path.find('\0') != std::string::npos) return Error::BadFileName;
  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(path);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execv(path.c_str(), argv.data());
  return MapPathError(errno, path);
}

}  // namespace platform

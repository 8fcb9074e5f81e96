// SPDX-License-Identifier: MIT
// Starting other programs: a command run and waited for (posix_spawn, no
// shell), and another program in place of this one: the program file is checked
// first (so the failure can be reported while this program still runs), then
// the process image is replaced with execv, with no shell in between, so the
// arguments reach the program exactly as given.
#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/Stop.h"

extern char** environ;

namespace platform {

std::string FindOnPath(const std::string& name) {
  const char* variable = std::getenv("PATH");
  if (variable == nullptr) return "";
  const std::string list = variable;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = list.find(':', start);
    std::string candidate = list.substr(start, end == std::string::npos ? end : end - start);
    if (candidate.empty()) candidate.push_back('.');  // an empty entry is the working directory
    candidate += "/" + name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

int RunCommand(std::vector<std::string> words, int input, int limit) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  // The command's own messages ("request id is ...") must not reach the screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  int started = ::posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return started;

  int status = 0;
  int waited = 0;
  for (;;) {
    pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) return ECHILD;
    if (stopRequested || waited >= limit) {
      ::kill(-child, SIGTERM);
      for (int grace = 0; grace < 1000 && ::waitpid(child, &status, WNOHANG) == 0; grace += WaitSlice) {
        ::poll(nullptr, 0, WaitSlice);
      }
      ::kill(-child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return ETIMEDOUT;
    }
    ::poll(nullptr, 0, WaitSlice);
    waited += WaitSlice;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : ECHILD;
}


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

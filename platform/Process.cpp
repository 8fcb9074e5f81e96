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
#include <ctime>
#include <string_view>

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

namespace {

long long MonotonicMilliseconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// What a command writes to its messages pipe: the first line that is not
// empty, kept; everything else read and let go, so that the command never
// waits on a full pipe.
class MessageReader {
 public:
  explicit MessageReader(int fd) : fd_(fd) {}
  // Reads what is there now; false once the command's end of the pipe is closed.
  bool ReadAvailable() {
    char chunk[4096];
    for (;;) {
      const ssize_t count = ::read(fd_, chunk, sizeof chunk);
      if (count > 0) {
        Take(std::string_view(chunk, static_cast<std::size_t>(count)));
        continue;
      }
      if (count < 0 && errno == EINTR) continue;
      return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
  std::string FirstLine() const {
    std::string line = collected_.substr(0, collected_.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line.substr(0, MessageLineLimit);
  }

 private:
  void Take(std::string_view bytes) {
    if (done_) return;
    for (char c : bytes) {
      if (c == '\n' && collected_.find_first_not_of(" \t\r") == std::string::npos) {
        collected_.clear();  // an empty line before the first message
        continue;
      }
      if (c == '\n') {
        done_ = true;
        return;
      }
      if (collected_.size() < MessageLineLimit) collected_ += c;
    }
  }
  int fd_;
  std::string collected_;
  bool done_ = false;
};

}  // namespace

int RunCommand(std::vector<std::string> words, int input, int limit, std::string* firstMessage) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int messages[2] = {-1, -1};
  if (firstMessage != nullptr && ::pipe2(messages, O_CLOEXEC | O_NONBLOCK) != 0) return errno;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  // The command's own messages ("request id is ...") must not reach the screen.
  if (firstMessage != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, messages[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  int started = ::posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (messages[1] >= 0) ::close(messages[1]);
  MessageReader reader(messages[0]);
  bool reading = messages[0] >= 0;
  // Waits one slice, reading the command's messages as they come.
  const auto waitSlice = [&] {
    if (!reading) {
      ::poll(nullptr, 0, WaitSlice);
      return;
    }
    struct pollfd watched = {messages[0], POLLIN, 0};
    ::poll(&watched, 1, WaitSlice);
    reading = reader.ReadAvailable();
  };
  const auto finish = [&](int result) {
    if (messages[0] >= 0) {
      // What the command wrote before it ended (a process it left behind
      // holding the pipe is not waited for).
      if (reading) reader.ReadAvailable();
      ::close(messages[0]);
      *firstMessage = reader.FirstLine();
    }
    return result;
  };
  if (started != 0) return finish(started);

  int status = 0;
  const long long start = MonotonicMilliseconds();
  for (;;) {
    pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) return finish(ECHILD);
    if (stopRequested || MonotonicMilliseconds() - start >= limit) {
      ::kill(-child, SIGTERM);
      for (int grace = 0; grace < 1000 && ::waitpid(child, &status, WNOHANG) == 0;
           grace += WaitSlice) {
        ::poll(nullptr, 0, WaitSlice);
      }
      ::kill(-child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return finish(ETIMEDOUT);
    }
    waitSlice();
  }
  return finish(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : ECHILD);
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

// SPDX-License-Identifier: MIT
// A program run on a pseudo-terminal of 25 x 80 for the benchmarks: keys
// written to it, its output counted and drained until it is quiet.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class PtySession {
 public:
  bool Start(const std::string& program, const std::string& dataPrefix) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
    const char* slaveName = ptsname(master_);
    if (slaveName == nullptr) return false;
    std::string slave = slaveName;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &size);
    child_ = fork();
    if (child_ < 0) return false;
    if (child_ == 0) {
      setsid();
      int fd = open(slave.c_str(), O_RDWR);
      if (fd < 0) _exit(127);
      ioctl(fd, TIOCSCTTY, 0);
      dup2(fd, 0);
      dup2(fd, 1);
      dup2(fd, 2);
      if (fd > 2) close(fd);
      close(master_);
      setenv("TERM", "xterm-256color", 1);
      execl(program.c_str(), program.c_str(), program.c_str(), dataPrefix.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    return true;
  }

  // Reads what the program sends until it has been quiet for `quietMs`
  // (or has ended). False when the program ended.
  bool DrainUntilQuiet(int quietMs, int limitMs) {
    Clock::time_point start = Clock::now();
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      int ready = poll(&p, 1, quietMs);
      if (ready == 0) return true;
      if (ready < 0) return false;
      char buffer[65536];
      ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return false;
      bytes += got;
      if (MillisecondsSince(start) > limitMs) return true;
    }
  }

  void Send(const std::string& keys) {
    ssize_t ignored = write(master_, keys.data(), keys.size());
    (void)ignored;
  }

  // Drains the output until the program ends; its exit status, or -1.
  int Finish(int limitMs) {
    Clock::time_point start = Clock::now();
    while (DrainUntilQuiet(200, limitMs)) {
      int status = 0;
      if (waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (MillisecondsSince(start) > limitMs) break;
    }
    int status = 0;
    if (child_ > 0) {
      // The terminal closes a moment before the program has ended.
      bool ended = false;
      for (int i = 0; i < 200 && !ended; ++i) {
        ended = waitpid(child_, &status, WNOHANG) == child_;
        if (!ended) usleep(10000);
      }
      if (!ended) {
        kill(child_, SIGTERM);
        waitpid(child_, &status, 0);
        child_ = -1;
        return -1;
      }
      child_ = -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  ~PtySession() {
    if (child_ > 0) {
      kill(child_, SIGTERM);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  pid_t Child() const { return child_; }
  long bytes = 0;

 private:
  int master_ = -1;
  pid_t child_ = -1;
};

}  // namespace bench

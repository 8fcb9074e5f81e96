// SPDX-License-Identifier: MIT
// A program on a pseudo-terminal driven from the test (see Pty.h).
#include "tests/support/Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace testing_support {

namespace {

long long Now() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string ReadProc(pid_t pid, const char* what) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + what);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

PtyProgram::PtyProgram(const std::string& path, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> words = {path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> settings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string setting = *e;
    std::string name = setting.substr(0, setting.find('='));
    bool replaced = false;
    for (const std::string& extra : environment)
      replaced = replaced || extra.substr(0, extra.find('=')) == name;
    if (!replaced) settings.push_back(setting);
  }
  settings.insert(settings.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& setting : settings) envp.push_back(setting.data());
  envp.push_back(nullptr);

  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid_ < 0) return;
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  reader_ = std::thread([this] { Drain(); });
}

PtyProgram::~PtyProgram() {
  if (pid_ > 0 && !collected_) Signal(SIGKILL);
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  if (master_ >= 0) ::close(master_);
}

void PtyProgram::Drain() {
  char buffer[8192];
  while (!stop_) {
    pollfd ready{master_, POLLIN, 0};
    int n = ::poll(&ready, 1, 20);
    if (n <= 0) continue;
    ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got > 0) {
      if (!countOnly_) {
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(got));
      }
      outputBytes_ += got;
      lastOutput_ = Now();
    } else if (got < 0 && errno != EINTR && errno != EAGAIN) {
      // The program's side is closed (EIO): nothing more will come.
      closed_ = true;
      return;
    }
  }
}

bool PtyProgram::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

long long PtyProgram::BytesRead() const {
  std::istringstream io(ReadProc(pid_, "io"));
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return 0;
}

bool PtyProgram::Waiting() const {
  std::string stat = ReadProc(pid_, "stat");
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S')
    return false;
  std::string wchan = ReadProc(pid_, "wchan");
  if (wchan.find("poll") != std::string::npos || wchan.find("select") != std::string::npos)
    return true;
  // Where the kernel does not name the wait: the system call it sleeps in.
  std::istringstream call(ReadProc(pid_, "syscall"));
  long number = -1;
  if (!(call >> number)) return false;
#if defined(__x86_64__)
  return number == 7 || number == 23 || number == 270 ||
         number == 271;  // poll, select, pselect6, ppoll
#elif defined(__aarch64__)
  return number == 72 || number == 73;  // pselect6, ppoll
#else
  return false;
#endif
}

bool PtyProgram::SendAndSettle(std::string_view key, int timeoutMilliseconds) {
  const long long before = BytesRead();
  if (!Send(key)) return false;
  const long long end = Now() + 1000LL * timeoutMilliseconds;
  int calm = 0;
  while (Now() < end) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      collected_ = true;
      status_ = status;
      return false;
    }
    // Read the key (the counter covers every read, so this is a lower
    // bound), then back asleep waiting for input, twice in a row.
    if (BytesRead() >= before + static_cast<long long>(key.size()) && Waiting()) {
      if (++calm >= 2) return true;
    } else {
      calm = 0;
    }
    ::usleep(300);
  }
  return false;
}

bool PtyProgram::WaitExit(int timeoutMilliseconds) {
  if (collected_) return true;
  const long long end = Now() + 1000LL * timeoutMilliseconds;
  while (Now() < end) {
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
      collected_ = true;
      return true;
    }
    ::usleep(1000);
  }
  return false;
}

bool PtyProgram::EndWithin(int timeoutMilliseconds) {
  if (WaitExit(timeoutMilliseconds)) return true;
  Signal(SIGTERM);
  while (!collected_ && ::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  collected_ = true;
  return false;
}

bool PtyProgram::ExitedWith(int code) const {
  return collected_ && WIFEXITED(status_) && WEXITSTATUS(status_) == code;
}

std::string PtyProgram::HowEnded() const {
  if (!collected_) return "running";
  if (WIFEXITED(status_)) return "exit " + std::to_string(WEXITSTATUS(status_));
  if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
  return "stopped";
}

void PtyProgram::Signal(int signal) {
  if (pid_ <= 0 || collected_) return;
  ::kill(pid_, signal);
  if (signal == SIGKILL) {
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    collected_ = true;
  }
}

bool PtyProgram::WaitQuiet(int quietMilliseconds, int limitMilliseconds) {
  const long long start = Now();
  for (;;) {
    if (closed_) return false;
    const long long now = Now();
    const long long last = std::max<long long>(lastOutput_, start);
    if (now - last >= 1000LL * quietMilliseconds) return true;
    if (now - start >= 1000LL * limitMilliseconds) return true;
    ::usleep(200);
  }
}

bool PtyProgram::WaitOutputBeyond(long long bytes, int limitMilliseconds) {
  const long long start = Now();
  while (outputBytes_ <= bytes) {
    if (closed_ || Now() - start >= 1000LL * limitMilliseconds) return false;
    ::usleep(100);
  }
  return true;
}

std::string PtyProgram::Output() {
  std::lock_guard<std::mutex> lock(mutex_);
  return output_;
}

}  // namespace testing_support

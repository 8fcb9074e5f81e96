// SPDX-License-Identifier: MIT
// Window sizes with TIOCGWINSZ. The wait after a request polls the size,
// since a terminal that ignores the request never answers it.
#include "platform/WindowSize.h"

#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

constexpr int PollMilliseconds = 20;

bool Reaches(WindowSize size, WindowSize wanted) {
  return size.rows >= wanted.rows && size.columns >= wanted.columns;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::optional<WindowSize> CurrentWindowSize(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return WindowSize{size.ws_row, size.ws_col};
}

std::string ResizeRequest(WindowSize wanted) {
  return "\033[8;" + std::to_string(wanted.rows) + ";" + std::to_string(wanted.columns) + "t";
}

std::optional<WindowSize> RequestWindowSize(int fd, WindowSize wanted, int milliseconds) {
  WriteAll(fd, ResizeRequest(wanted));
  std::optional<WindowSize> size = CurrentWindowSize(fd);
  for (int waited = 0; waited < milliseconds && !(size && Reaches(*size, wanted));
       waited += PollMilliseconds) {
    struct timespec pause {
      0, PollMilliseconds * 1000000L
    };
    ::nanosleep(&pause, nullptr);
    size = CurrentWindowSize(fd);
  }
  return size;
}

}  // namespace platform

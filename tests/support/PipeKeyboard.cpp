// SPDX-License-Identifier: MIT
#include "tests/support/PipeKeyboard.h"

#include <unistd.h>

namespace testing_support {

PipeKeyboard::PipeKeyboard(const char* type) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  readFd_ = fds[0];
  writeFd_ = fds[1];
  input_ = ::fdopen(readFd_, "r");
  output_ = std::fopen("/dev/null", "w");
  if (input_ == nullptr || output_ == nullptr) return;
  screen_ = newterm(type, output_, input_);
  if (screen_ == nullptr) return;
  set_term(screen_);
  set_escdelay(platform::EscapeDelayMilliseconds);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  // A pipe has no terminal modes, so curses would take it for a 7-bit line
  // and strip the eighth bit of every byte; a terminal in its usual 8-bit
  // mode keeps it.
  meta(stdscr, TRUE);
  platform::BindTerminalKeys(decoder_);
  reader_.emplace(decoder_, readFd_, stop_);
}

PipeKeyboard::~PipeKeyboard() {
  reader_.reset();
  if (screen_ != nullptr) {
    endwin();
    delscreen(screen_);
  }
  Close();
  if (input_ != nullptr) std::fclose(input_);
  if (output_ != nullptr) std::fclose(output_);
}

bool PipeKeyboard::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(writeFd_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void PipeKeyboard::Close() {
  if (writeFd_ >= 0) ::close(writeFd_);
  writeFd_ = -1;
}

}  // namespace testing_support

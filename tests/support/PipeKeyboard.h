// SPDX-License-Identifier: MIT
// A curses screen of a named terminal type whose keyboard is a pipe: a test
// writes the bytes a terminal sends and reads back the keys the program's
// key reader makes of them. The screen's output goes to /dev/null.
#pragma once

#include <curses.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/CursesKeys.h"
#include "platform/KeyDecoder.h"

namespace testing_support {

class PipeKeyboard {
 public:
  explicit PipeKeyboard(const char* type);
  ~PipeKeyboard();
  PipeKeyboard(const PipeKeyboard&) = delete;
  PipeKeyboard& operator=(const PipeKeyboard&) = delete;

  // False when the terminal type is unknown here (or no pipe could be made).
  bool Ready() const { return reader_.has_value(); }
  // Writes the bytes; false when not all of them could be written.
  bool Send(const std::string& bytes);
  // Closes the keyboard, as a terminal that went away.
  void Close();
  platform::Input Next() { return reader_->Next(); }

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
  std::FILE* input_ = nullptr;
  std::FILE* output_ = nullptr;
  SCREEN* screen_ = nullptr;
  platform::KeyDecoder decoder_;
  volatile std::sig_atomic_t stop_ = 0;
  std::optional<platform::KeyReader> reader_;
};

}  // namespace testing_support

// SPDX-License-Identifier: MIT
// The terminal window's size in cells, and asking the terminal to change it
// with the xterm window operation "resize the text area" (CSI 8 ; rows ;
// columns t), which many terminal emulators honour and the others ignore.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct WindowSize {
  int rows = 0;
  int columns = 0;
  bool operator==(const WindowSize&) const = default;
};

// The size of the terminal on `fd` as the system knows it; nothing when it
// is not a terminal or reports no size.
std::optional<WindowSize> CurrentWindowSize(int fd);

// The bytes that ask a terminal for `wanted`: ESC [ 8 ; rows ; columns t.
std::string ResizeRequest(WindowSize wanted);

// Writes ResizeRequest(wanted) to `fd` and waits up to `milliseconds` for
// the size to reach it (at least `wanted` in both directions); returns the
// size at the end of the wait.
std::optional<WindowSize> RequestWindowSize(int fd, WindowSize wanted, int milliseconds);

}  // namespace platform

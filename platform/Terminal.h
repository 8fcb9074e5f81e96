// SPDX-License-Identifier: MIT
// The seam between the program and the terminal. The real implementation
// (platform/CursesTerminal) shows frames with ncursesw and decodes keys; the
// tests use a scripted one (tests/support/TestTerminal).
#pragma once

#include <cstdint>

#include "platform/Frame.h"

namespace platform {

// One key press as the PC keyboard gives it: a character code 1..255, or the
// scan code x 256 for a key without a character (as a signed 16-bit value).
// The value 0 is never a key: ReadKey returns it when the terminal has gone
// away or the program was asked to end (hang-up, termination signal).
using KeyValue = int16_t;
constexpr KeyValue NoMoreKeys = 0;
// ReadKey returns this for a typed character that code page 437 cannot hold
// (for example the euro sign): a scan code that no PC key has, so the line
// editor refuses it with its tone like any other key it does not take, and
// every other wait ignores it.
constexpr KeyValue RefusedKey = static_cast<KeyValue>(0xFF00);

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Makes the terminal show `frame`, sending only what differs from what it
  // shows now.
  virtual void Present(const Frame& frame) = 0;

  // Waits without limit for one key press and returns its value; NoMoreKeys
  // when no key can come any more.
  virtual KeyValue ReadKey() = 0;

  // The terminal's short warning sound.
  virtual void Bell() = 0;

  // A tone of `hertz` for `milliseconds`; where no tone can be made, the bell.
  virtual void Tone(int hertz, int milliseconds) = 0;

  // Gives the terminal back to the system (modes restored) and leaves
  // `lastFrame` readable on the normal screen. Safe to call more than once.
  virtual void Close(const Frame& lastFrame) = 0;
};

}  // namespace platform

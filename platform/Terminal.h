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
// ReadKey returns this for a typed character that code page 437 cannot hold
// but that has a plain form there (a typographic quote, an accented letter,
// the euro sign): Terminal::TypedCharacter then gives the character. The
// line editor and the line questions type its plain form; every other wait
// ignores it, as it ignores RefusedKey.
constexpr KeyValue StandInKey = static_cast<KeyValue>(0xFE00);

// The PC key values this program names: the keys without a character (scan
// code x 256) and the control characters it reads as keys.
namespace PcKey {
constexpr KeyValue F1 = 0x3B00;  // F1..F10 are 0x3B00..0x4400
constexpr KeyValue F2 = 0x3C00;
constexpr KeyValue F9 = 0x4300;
constexpr KeyValue F10 = 0x4400;
constexpr KeyValue F11 = static_cast<KeyValue>(0x8500);
constexpr KeyValue F12 = static_cast<KeyValue>(0x8600);
constexpr KeyValue BackTab = 0x0F00;  // Shift+Tab
constexpr KeyValue CtrlAt = 0x0300;   // Ctrl+2 / Ctrl+@, which types the character 0
constexpr KeyValue Home = 0x4700;
constexpr KeyValue Up = 0x4800;
constexpr KeyValue PageUp = 0x4900;
constexpr KeyValue Left = 0x4B00;
constexpr KeyValue Right = 0x4D00;
constexpr KeyValue End = 0x4F00;
constexpr KeyValue Down = 0x5000;
constexpr KeyValue PageDown = 0x5100;
constexpr KeyValue Ins = 0x5200;
constexpr KeyValue Del = 0x5300;
constexpr KeyValue CtrlLeft = 0x7300;
constexpr KeyValue CtrlRight = 0x7400;
constexpr KeyValue CtrlEnd = 0x7500;
constexpr KeyValue CtrlPageDown = 0x7600;
constexpr KeyValue CtrlHome = 0x7700;
constexpr KeyValue CtrlPageUp = static_cast<KeyValue>(0x8400);
constexpr KeyValue CtrlUp = static_cast<KeyValue>(0x8D00);
constexpr KeyValue CtrlDown = static_cast<KeyValue>(0x9100);
constexpr KeyValue CtrlC = 3;
constexpr KeyValue CtrlF = 6;
constexpr KeyValue Backspace = 8;
constexpr KeyValue Tab = 9;
constexpr KeyValue Return = 13;
constexpr KeyValue CtrlY = 25;
constexpr KeyValue CtrlZ = 26;
constexpr KeyValue Esc = 27;
constexpr KeyValue CtrlBackslash = 28;
}  // namespace PcKey

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Makes the terminal show `frame`, sending only what differs from what it
  // shows now.
  virtual void Present(const Frame& frame) = 0;

  // Waits without limit for one key press and returns its value; NoMoreKeys
  // when no key can come any more.
  virtual KeyValue ReadKey() = 0;

  // The character of the last StandInKey that ReadKey returned; 0 before
  // the first.
  virtual char32_t TypedCharacter() const { return 0; }

  // The terminal's short warning sound.
  virtual void Bell() = 0;

  // A tone of `hertz` for `milliseconds`; where no tone can be made, the bell.
  virtual void Tone(int hertz, int milliseconds) = 0;

  // Whether the terminal shows all 25 rows of a frame; false for a terminal
  // of 24 rows, which shows 24 of them.
  virtual bool ShowsAllRows() { return true; }

  // Whether the terminal's locale can show every letter of the screen (a
  // UTF-8 locale); false where letters outside ASCII show as stand-ins and
  // cannot be typed.
  virtual bool ShowsAllLetters() { return true; }

  // Gives the terminal back to the system (modes restored) and leaves
  // `lastFrame` readable on the normal screen. Safe to call more than once.
  virtual void Close(const Frame& lastFrame) = 0;
};

}  // namespace platform

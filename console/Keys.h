// SPDX-License-Identifier: MIT
// The key values the program compares against: a character code 1..255 for a
// key that produces a character, the keyboard scan code x 256 for one that
// does not (signed 16-bit, so scan codes from 0x80 up are negative).
#pragma once

#include <cstdint>

namespace console {

using KeyCode = int16_t;

constexpr KeyCode KeyBackspace = 8;
constexpr KeyCode KeyTab = 9;
constexpr KeyCode KeyCtrlF = 6;
constexpr KeyCode KeyReturn = 13;
constexpr KeyCode KeyCtrlY = 25;
constexpr KeyCode KeyEsc = 27;
constexpr KeyCode KeyHome = 0x4700;
constexpr KeyCode KeyUp = 0x4800;
constexpr KeyCode KeyPageUp = 0x4900;
constexpr KeyCode KeyLeft = 0x4B00;
constexpr KeyCode KeyRight = 0x4D00;
constexpr KeyCode KeyEnd = 0x4F00;
constexpr KeyCode KeyDown = 0x5000;
constexpr KeyCode KeyPageDown = 0x5100;
constexpr KeyCode KeyIns = 0x5200;
constexpr KeyCode KeyDel = 0x5300;
constexpr KeyCode KeyCtrlLeft = 0x7300;
constexpr KeyCode KeyCtrlRight = 0x7400;
constexpr KeyCode KeyCtrlHome = 0x7700;
constexpr KeyCode KeyF1 = 0x3B00;  // F1..F10 are 0x3B00..0x4400
constexpr KeyCode KeyF2 = 0x3C00;
constexpr KeyCode KeyF11 = static_cast<KeyCode>(0x8500);
constexpr KeyCode KeyF12 = static_cast<KeyCode>(0x8600);

// Thrown by the key reading when no key can come any more: the terminal was
// closed or the program was asked to end. The program's entry point ends the
// run as safely as the moment allows.
struct TerminalGone {};

}  // namespace console

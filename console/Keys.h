// SPDX-License-Identifier: MIT
// The key values the program compares against: a character code 1..255 for a
// key that produces a character, the keyboard scan code x 256 for one that
// does not (signed 16-bit, so scan codes from 0x80 up are negative). They
// are the platform's PC key values under the names the screens use.
#pragma once

#include "platform/Terminal.h"

namespace console {

using KeyCode = platform::KeyValue;

constexpr KeyCode KeyCtrlC = platform::PcKey::CtrlC;
constexpr KeyCode KeyCtrlZ = platform::PcKey::CtrlZ;
constexpr KeyCode KeyCtrlBackslash = platform::PcKey::CtrlBackslash;
constexpr KeyCode KeyBackspace = platform::PcKey::Backspace;
constexpr KeyCode KeyTab = platform::PcKey::Tab;
constexpr KeyCode KeyCtrlF = platform::PcKey::CtrlF;
constexpr KeyCode KeyReturn = platform::PcKey::Return;
constexpr KeyCode KeyCtrlY = platform::PcKey::CtrlY;
constexpr KeyCode KeyEsc = platform::PcKey::Esc;
constexpr KeyCode KeyHome = platform::PcKey::Home;
constexpr KeyCode KeyUp = platform::PcKey::Up;
constexpr KeyCode KeyPageUp = platform::PcKey::PageUp;
constexpr KeyCode KeyLeft = platform::PcKey::Left;
constexpr KeyCode KeyRight = platform::PcKey::Right;
constexpr KeyCode KeyEnd = platform::PcKey::End;
constexpr KeyCode KeyDown = platform::PcKey::Down;
constexpr KeyCode KeyPageDown = platform::PcKey::PageDown;
constexpr KeyCode KeyIns = platform::PcKey::Ins;
constexpr KeyCode KeyDel = platform::PcKey::Del;
constexpr KeyCode KeyCtrlLeft = platform::PcKey::CtrlLeft;
constexpr KeyCode KeyCtrlRight = platform::PcKey::CtrlRight;
constexpr KeyCode KeyCtrlHome = platform::PcKey::CtrlHome;
constexpr KeyCode KeyF1 = platform::PcKey::F1;  // F1..F10 are 0x3B00..0x4400
constexpr KeyCode KeyF2 = platform::PcKey::F2;
constexpr KeyCode KeyF9 = platform::PcKey::F9;
constexpr KeyCode KeyF11 = platform::PcKey::F11;
constexpr KeyCode KeyF12 = platform::PcKey::F12;

// Thrown by the key reading when no key can come any more: the terminal was
// closed or the program was asked to end. The program's entry point ends the
// run as safely as the moment allows.
struct TerminalGone {};

// Thrown when the user has confirmed, after Ctrl+C, that the program is to
// end; the program's entry point ends it as its own Quit does.
struct LeaveRequested {};

}  // namespace console

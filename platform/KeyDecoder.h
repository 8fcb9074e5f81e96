// SPDX-License-Identifier: MIT
// Key decoding: from what the terminal delivers to the PC key values of
// Terminal.h. The terminal delivers either a typed character (a Unicode code
// point) or a key code that the curses library found for an escape sequence.
// Typed characters go through code page 437; key codes go through a table of
// bindings built at start-up from the terminal description (the curses side
// lives in CursesKeys.cpp, so this module needs no curses headers and can be
// tested as a table).
//
// The tables here name the keys in the terminal-independent ways that a
// terminal description and real terminals use: terminfo capability names
// ("kcuu1", "kLFT5", ...) and the escape sequences that common terminals send
// even when their description lacks them.
#pragma once

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Terminal.h"

namespace platform {

// A key named by its terminfo capability, e.g. {"kLFT5", PcKey::CtrlLeft}.
struct CapabilityKey {
  const char* capability;
  KeyValue key;
};

// A key by the bytes a terminal sends for it, e.g. {"\033[1;5D", PcKey::CtrlLeft}.
struct SequenceKey {
  const char* bytes;
  KeyValue key;
};

// The keys looked up by capability name in the terminal description: the
// arrows, the editing and paging keys, F1..F12, Shift+Tab, and the Ctrl
// combinations that have no fixed curses key code (kLFT5, kRIT5, kHOM5, ...).
std::span<const CapabilityKey> CapabilityKeys();

// The sequences real terminals send that a terminal description may lack:
// xterm's and the VT220's forms of Home, End, Ins, Del, PgUp, PgDn, the Ctrl
// arrows in their xterm, older xterm and rxvt forms, the function keys in
// their VT100, VT220 and Linux console forms, Shift+Tab and keypad Enter.
std::span<const SequenceKey> CommonSequences();

// The decoder: key codes by a table of bindings, typed characters through
// code page 437. Never yields NoMoreKeys; a non-character key never yields a
// value 1..255.
class KeyDecoder {
 public:
  // Binds a curses key code to a PC key; a code bound before keeps its key.
  void Bind(int code, KeyValue key);

  // Whether `code` has a binding.
  bool IsBound(int code) const;

  // The PC key of a curses key code; nothing when the code is not bound (a
  // key the PC keyboard does not have, to be skipped).
  std::optional<KeyValue> FromKeyCode(int code) const;

  // The PC key of a typed character: printable characters and the characters
  // of code page 437 give their byte; control characters 1..31 give
  // themselves (Tab 9, Ctrl+Y 25, Esc 27), except line feed, which gives
  // Return 13; DEL 127 gives Backspace 8; the character 0 gives Ctrl+@
  // (0x0300). A character with no code page 437 byte but a plain form there
  // (text::AppendCp437) gives StandInKey; one with neither, one whose plain
  // form is nothing (a mark without width), or one whose byte is a picture
  // character 1..31 (which would act as a control key), gives RefusedKey.
  static KeyValue FromCharacter(char32_t character);

 private:
  std::unordered_map<int, KeyValue> bindings_;
};

// Typed bytes to keys as the locale's character set says (mbrtowc in the
// current LC_CTYPE), one byte at a time as they arrive: a character of
// several bytes gives its key once its last byte is in; a byte that cannot
// begin or continue a character of the locale gives RefusedKey on its own,
// and the bytes after it are decoded afresh, so it never takes the
// characters typed after it along.
class TypedBytes {
 public:
  // Takes one typed byte; appends to `keys` what it completes (possibly
  // nothing, possibly a refusal and a character).
  void Add(unsigned char byte, std::vector<KeyValue>& keys);

  // The rest of a character is not coming (the input paused, or a key or an
  // Esc came): appends what the waiting bytes give, each byte that begins no
  // whole character refused.
  void Finish(std::vector<KeyValue>& keys);

  // Whether bytes wait for the rest of their character.
  bool Waiting() const { return !pending_.empty(); }

  // The characters of the StandInKeys given so far and not yet taken, in
  // the order of their keys.
  std::deque<char32_t>& StandIns() { return standIns_; }

 private:
  void Decode(std::vector<KeyValue>& keys, bool final);

  std::string pending_;
  std::deque<char32_t> standIns_;
};

}  // namespace platform

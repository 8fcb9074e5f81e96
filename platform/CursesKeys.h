// SPDX-License-Identifier: MIT
// Reading keys from a curses screen: the key bindings of the terminal
// description completed with the sequences real terminals send, and the
// reader that turns what curses delivers into PC key values, drops escape
// sequences that nothing recognises whole, and notices when no key can come
// any more. Works on the current curses screen (stdscr), so the tests run it
// on a screen made with newterm over a pipe.
#pragma once

#include <csignal>
#include <deque>
#include <vector>

#include "platform/KeyDecoder.h"

namespace platform {

// The milliseconds curses waits after an Esc for the rest of a sequence.
constexpr int EscapeDelayMilliseconds = 25;

// Binds in `decoder` the key codes of the current curses screen: every
// capability of CapabilityKeys() that the terminal description has, then
// every sequence of CommonSequences() it lacks (taught to curses with
// define_key, under the code of its key or a fresh code). Sequences that
// would clash with a defined one are left out.
void BindTerminalKeys(KeyDecoder& decoder);

// What the reader got: a key, a change of the terminal's size, or the end of
// the input (the terminal is gone or the stop flag was raised).
enum class InputEvent { Key, Resize, Gone };

struct Input {
  InputEvent event = InputEvent::Gone;
  KeyValue key = NoMoreKeys;  // for InputEvent::Key
  char32_t character = 0;     // the typed character of a StandInKey
};

// Raised by the program's own handler of SIGWINCH (curses leaves the
// signal alone when a handler is in place before it starts): the reader
// then reports InputEvent::Resize, and the terminal decides the size curses
// is given.
extern volatile std::sig_atomic_t windowChanged;

// Reads keys from the current curses screen's stdscr. Expects keypad mode;
// sets stdscr's read timeout to PollMilliseconds so that `stop` (set by a
// signal handler) is noticed while waiting. Curses delivers key codes and
// single bytes; typed characters are decoded from the bytes here (see
// TypedBytes) in the locale's character set.
class KeyReader {
 public:
  static constexpr int PollMilliseconds = 100;

  // `inputFd` is the descriptor curses reads (for hang-up checks); `stop`
  // ends every wait with InputEvent::Gone once it is non-zero.
  KeyReader(const KeyDecoder& decoder, int inputFd, const volatile std::sig_atomic_t& stop);

  // Waits for the next key, resize or end. Key codes without a PC key are
  // skipped; a byte the locale cannot decode gives RefusedKey on its own; an Esc followed at once
  // by the rest of a sequence that no key definition matched is consumed up to the sequence's final
  // byte and skipped, so Esc is delivered only when it came alone. Gone when `stop` is raised, or
  // when the input has hung up or keeps reporting end of file.
  Input Next();

 private:
  bool InputGone();
  bool DropEscapeSequence();
  void DropCharacter(int first);

  // Takes the characters of the stand-ins `from` decoded.
  void TakeStandIns(TypedBytes& from);

  std::deque<KeyValue> ready_;     // decoded keys not yet delivered
  std::deque<char32_t> standIns_;  // the characters of the StandInKeys in ready_
  TypedBytes bytes_;
  std::vector<KeyValue> decoded_;

  const KeyDecoder& decoder_;
  int inputFd_;
  const volatile std::sig_atomic_t& stop_;
  int endOfFileCount_ = 0;
};

}  // namespace platform

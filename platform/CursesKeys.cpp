// SPDX-License-Identifier: MIT
#include "platform/CursesKeys.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "platform/TerminalType.h"

namespace platform {

namespace {

// The first key code handed out for a sequence whose key has no code yet:
// well above curses' own codes and those it gives the extended capabilities.
constexpr int FirstFreshCode = 0x1000;

// A key code that no sequence of the current screen is bound to.
int FreshCode(int& next) {
  for (;;) {
    char* bound = keybound(next, 0);
    if (bound == nullptr) return next++;
    std::free(bound);
    ++next;
  }
}

// Reads one byte or key code within `milliseconds` (0: only what has
// already arrived); the result of wgetch (ERR when nothing came).
int ReadWithin(int milliseconds) {
  wtimeout(stdscr, milliseconds);
  int result = wgetch(stdscr);
  wtimeout(stdscr, KeyReader::PollMilliseconds);
  return result;
}

bool IsKeyCode(int c) { return c >= KEY_MIN; }
bool IsParameterOrIntermediate(int c) { return c >= 0x20 && c <= 0x3F; }
bool IsFinal(int c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

void BindTerminalKeys(KeyDecoder& decoder) {
  std::map<KeyValue, int> codeOfKey;
  auto bind = [&](int code, KeyValue key) {
    if (!decoder.IsBound(code)) decoder.Bind(code, key);
    if (decoder.FromKeyCode(code) == key) codeOfKey.try_emplace(key, code);
  };
  for (const CapabilityKey& entry : CapabilityKeys()) {
    const char* bytes = tigetstr(entry.capability);
    if (!IsString(bytes)) continue;
    int code = key_defined(bytes);
    if (code > 0) bind(code, entry.key);
  }
  int nextFresh = FirstFreshCode;
  for (const SequenceKey& entry : CommonSequences()) {
    int code = key_defined(entry.bytes);
    if (code > 0) {
      bind(code, entry.key);
      continue;
    }
    if (code < 0) continue;  // a prefix of a defined sequence, or the reverse
    auto known = codeOfKey.find(entry.key);
    code = known != codeOfKey.end() ? known->second : FreshCode(nextFresh);
    if (define_key(entry.bytes, code) == OK) bind(code, entry.key);
  }
}

volatile std::sig_atomic_t windowChanged = 0;

KeyReader::KeyReader(const KeyDecoder& decoder, int inputFd, const volatile std::sig_atomic_t& stop)
    : decoder_(decoder), inputFd_(inputFd), stop_(stop) {
  wtimeout(stdscr, PollMilliseconds);
}

Input KeyReader::Next() {
  for (;;) {
    if (!ready_.empty()) {
      Input input{InputEvent::Key, ready_.front()};
      ready_.pop_front();
      if (input.key == StandInKey && !standIns_.empty()) {
        input.character = standIns_.front();
        standIns_.pop_front();
      }
      return input;
    }
    if (stop_) return {InputEvent::Gone, NoMoreKeys};
    if (windowChanged) {
      windowChanged = 0;
      return {InputEvent::Resize, NoMoreKeys};
    }
    // The rest of a character of several bytes comes in the same burst.
    const bool waiting = bytes_.Waiting();
    int c = waiting ? ReadWithin(EscapeDelayMilliseconds) : wgetch(stdscr);
    if (waiting && (c == ERR || c == 27 || IsKeyCode(c))) {
      if (c != ERR) ungetch(c);
      decoded_.clear();
      bytes_.Finish(decoded_);
      TakeStandIns(bytes_);
      ready_.insert(ready_.end(), decoded_.begin(), decoded_.end());
      continue;
    }
    if (c == ERR) {
      if (stop_ || InputGone()) return {InputEvent::Gone, NoMoreKeys};
      continue;
    }
    endOfFileCount_ = 0;
    if (IsKeyCode(c)) {
      if (c == KEY_RESIZE) return {InputEvent::Resize, NoMoreKeys};
      std::optional<KeyValue> key = decoder_.FromKeyCode(c);
      if (key) return {InputEvent::Key, *key};
      continue;  // a key the PC keyboard does not have
    }
    if (c == 27) {
      if (DropEscapeSequence()) continue;
      return {InputEvent::Key, 27};
    }
    decoded_.clear();
    bytes_.Add(static_cast<unsigned char>(c), decoded_);
    TakeStandIns(bytes_);
    ready_.insert(ready_.end(), decoded_.begin(), decoded_.end());
  }
}

void KeyReader::TakeStandIns(TypedBytes& from) {
  standIns_.insert(standIns_.end(), from.StandIns().begin(), from.StandIns().end());
  from.StandIns().clear();
}

// After an Esc: drops the character that begins with the byte `first` (Alt
// with a letter outside ASCII); whatever its bytes do not hold is kept.
void KeyReader::DropCharacter(int first) {
  TypedBytes character;
  decoded_.clear();
  character.Add(static_cast<unsigned char>(first), decoded_);
  while (character.Waiting()) {
    int c = ReadWithin(EscapeDelayMilliseconds);
    if (c == ERR || c == 27 || IsKeyCode(c)) {
      if (c != ERR) ungetch(c);
      break;
    }
    character.Add(static_cast<unsigned char>(c), decoded_);
  }
  character.Finish(decoded_);
  if (decoded_.empty()) return;
  // The dropped character's own stand-in goes with it.
  if (decoded_.front() == StandInKey && !character.StandIns().empty())
    character.StandIns().pop_front();
  TakeStandIns(character);
  ready_.insert(ready_.end(), decoded_.begin() + 1, decoded_.end());
}

// After an Esc from curses: true when it began a sequence that no key
// definition matched, which is then consumed whole; false when the Esc came
// alone (whatever followed it is given back).
bool KeyReader::DropEscapeSequence() {
  int c = ReadWithin(0);
  if (c == ERR) return false;  // nothing followed: Esc alone
  if (IsKeyCode(c) || c == 27 || c < 0x20 || c == 0x7F) {
    ungetch(c);  // Esc, then a key of its own
    return false;
  }
  if (c >= 0x80) {
    DropCharacter(c);  // Esc + a character outside ASCII (Alt+key): dropped
    return true;
  }
  if (c != '[' && c != 'O') return true;  // Esc + character (Alt+key): dropped
  bool csi = c == '[';
  c = ReadWithin(EscapeDelayMilliseconds);
  if (c == ERR) return true;
  if (csi && c == '[') {
    // The Linux console's function keys: ESC [ [ and one final letter.
    c = ReadWithin(EscapeDelayMilliseconds);
    if (c != ERR && (IsKeyCode(c) || !IsFinal(c))) ungetch(c);
    return true;
  }
  while (!IsKeyCode(c) && IsParameterOrIntermediate(c)) {
    c = ReadWithin(EscapeDelayMilliseconds);
    if (c == ERR) return true;
  }
  if (IsKeyCode(c) || !IsFinal(c)) ungetch(c);
  return true;
}

bool KeyReader::InputGone() {
  pollfd input{inputFd_, POLLIN, 0};
  int ready = poll(&input, 1, 0);
  if (ready < 0) return errno != EINTR && errno != EAGAIN;
  if (ready == 0) {
    endOfFileCount_ = 0;
    return false;
  }
  if (input.revents & (POLLERR | POLLNVAL)) return true;
  int waiting = 0;
  if (ioctl(inputFd_, FIONREAD, &waiting) != 0) waiting = 0;
  if (waiting > 0) {
    endOfFileCount_ = 0;
    return false;  // bytes are there: curses reads them next time
  }
  if (input.revents & POLLHUP) return true;
  // Readable with nothing to read: end of file. Seen a few times in a row,
  // the input is gone.
  return ++endOfFileCount_ >= 3;
}

}  // namespace platform

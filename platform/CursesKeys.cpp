#include "platform/CursesKeys.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>
#include <map>

namespace platform {

namespace {

// The first key code handed out for a sequence whose key has no code yet:
// well above curses' own codes and those it gives the extended capabilities.
constexpr int FirstFreshCode = 0x1000;

bool IsString(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1) && *capability != '\0';
}

// A key code that no sequence of the current screen is bound to.
int FreshCode(int& next) {
  for (;;) {
    char* bound = keybound(next, 0);
    if (bound == nullptr) return next++;
    std::free(bound);
    ++next;
  }
}

// Reads one character or key code within `milliseconds` (0: only what has
// already arrived); the result of wget_wch.
int ReadWithin(int milliseconds, wint_t& character) {
  wtimeout(stdscr, milliseconds);
  int result = wget_wch(stdscr, &character);
  wtimeout(stdscr, KeyReader::PollMilliseconds);
  return result;
}

// Gives a character or key code back to curses, to be read next.
void PutBack(int result, wint_t character) {
  if (result == KEY_CODE_YES) {
    ungetch(static_cast<int>(character));
  } else {
    unget_wch(static_cast<wchar_t>(character));
  }
}

bool IsParameterOrIntermediate(wint_t c) { return c >= 0x20 && c <= 0x3F; }
bool IsFinal(wint_t c) { return c >= 0x40 && c <= 0x7E; }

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

KeyReader::KeyReader(const KeyDecoder& decoder, int inputFd, const volatile std::sig_atomic_t& stop)
    : decoder_(decoder), inputFd_(inputFd), stop_(stop) {
  wtimeout(stdscr, PollMilliseconds);
}

Input KeyReader::Next() {
  for (;;) {
    if (stop_) return {InputEvent::Gone, NoMoreKeys};
    wint_t character = 0;
    int result = wget_wch(stdscr, &character);
    if (result == ERR) {
      if (stop_ || InputGone()) return {InputEvent::Gone, NoMoreKeys};
      continue;
    }
    endOfFileCount_ = 0;
    if (result == KEY_CODE_YES) {
      if (character == KEY_RESIZE) return {InputEvent::Resize, NoMoreKeys};
      std::optional<KeyValue> key = decoder_.FromKeyCode(static_cast<int>(character));
      if (key) return {InputEvent::Key, *key};
      continue;  // a key the PC keyboard does not have
    }
    if (character == 27) {
      if (DropEscapeSequence()) continue;
      return {InputEvent::Key, 27};
    }
    return {InputEvent::Key, KeyDecoder::FromCharacter(static_cast<char32_t>(character))};
  }
}

// After an Esc from curses: true when it began a sequence that no key
// definition matched, which is then consumed whole; false when the Esc came
// alone (whatever followed it is given back).
bool KeyReader::DropEscapeSequence() {
  wint_t c = 0;
  int result = ReadWithin(0, c);
  if (result == ERR) return false;  // nothing followed: Esc alone
  if (result == KEY_CODE_YES || c == 27 || c < 0x20 || c == 0x7F) {
    PutBack(result, c);  // Esc, then a key of its own
    return false;
  }
  if (c != '[' && c != 'O') return true;  // Esc + character (Alt+key): dropped
  bool csi = c == '[';
  result = ReadWithin(EscapeDelayMilliseconds, c);
  if (result == ERR) return true;
  if (csi && result == OK && c == '[') {
    // The Linux console's function keys: ESC [ [ and one final letter.
    result = ReadWithin(EscapeDelayMilliseconds, c);
    if (result == KEY_CODE_YES || (result == OK && !IsFinal(c))) PutBack(result, c);
    return true;
  }
  while (result == OK && IsParameterOrIntermediate(c)) {
    result = ReadWithin(EscapeDelayMilliseconds, c);
  }
  if (result == ERR) return true;
  if (result == KEY_CODE_YES || !IsFinal(c)) PutBack(result, c);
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

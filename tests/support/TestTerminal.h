// SPDX-License-Identifier: MIT
// A terminal for in-process tests: keys come from a script, frames are kept
// for inspection, sounds are counted. When the script runs out, ReadKey
// returns NoMoreKeys (the console then throws TerminalGone).
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/KeyDecoder.h"
#include "platform/Terminal.h"
#include "text/Transcode.h"

namespace testing_support {

class TestTerminal : public platform::Terminal {
 public:
  void Present(const platform::Frame& frame) override {
    last = frame;
    ++presents;
    if (onPresent) onPresent();
  }
  platform::KeyValue ReadKey() override {
    if (beforeNextRead) std::exchange(beforeNextRead, nullptr)();
    if (keys.empty()) return platform::NoMoreKeys;
    platform::KeyValue key = keys.front();
    keys.pop_front();
    if (key == platform::StandInKey && !standIns.empty()) {
      typed = standIns.front();
      standIns.pop_front();
    }
    return key;
  }
  char32_t TypedCharacter() const override { return typed; }
  void Bell() override { ++bells; }
  void Tone(int, int) override { ++tones; }
  bool ShowsAllRows() override { return allRows; }
  bool ShowsAllLetters() override { return allLetters; }
  void Close(const platform::Frame& frame) override {
    last = frame;
    ++closes;
  }

  // Queues keys: each value as it stands.
  void Keys(std::initializer_list<platform::KeyValue> values) {
    for (auto v : values) keys.push_back(v);
  }
  // Queues the characters of `typed` (code page 437 bytes), one key each.
  void Type(std::string_view typed) {
    for (char c : typed)
      keys.push_back(static_cast<platform::KeyValue>(static_cast<unsigned char>(c)));
  }
  // Queues the characters of `utf8` as the terminal's key reader decodes
  // them (KeyDecoder::FromCharacter), one key each.
  void TypeUtf8(std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
      char32_t character = 0;
      if (!text::DecodeUtf8(utf8, i, character)) {
        keys.push_back(platform::RefusedKey);
        ++i;
        continue;
      }
      const platform::KeyValue key = platform::KeyDecoder::FromCharacter(character);
      if (key == platform::StandInKey) standIns.push_back(character);
      keys.push_back(key);
    }
  }
  // Queues `typed` followed by Return.
  void TypeLine(std::string_view typed) {
    Type(typed);
    keys.push_back(13);
  }

  std::deque<platform::KeyValue> keys;
  // The characters of the StandInKeys in `keys`, in order, and the last one read.
  std::deque<char32_t> standIns;
  char32_t typed = 0;
  // Called after every frame shown, to look at the screen during a flow.
  std::function<void()> onPresent;
  // Called once, before the next key is read, and then dropped: something
  // that happens while a flow waits for its answer (a failure raised during
  // a question).
  std::function<void()> beforeNextRead;
  platform::Frame last;
  // False for a terminal of 24 rows.
  bool allRows = true;
  // False for a locale that is not UTF-8.
  bool allLetters = true;
  int presents = 0;
  int bells = 0;
  int tones = 0;
  int closes = 0;
};

// A clock fixed at one date; the monotonic time advances by `step` per call,
// and by what is waited, which is kept in `waits` instead of waited.
class FixedClock : public platform::Clock {
 public:
  explicit FixedClock(platform::CalendarDate date = {6, 15, 1987}) : date(date) {}
  platform::CalendarDate Today() override { return date; }
  long long MonotonicMilliseconds() override { return now += step; }
  void Wait(int milliseconds) override {
    waits.push_back(milliseconds);
    now += milliseconds;
  }
  platform::CalendarDate date;
  long long now = 0;
  long long step = 1;
  std::vector<int> waits;
};

}  // namespace testing_support

// SPDX-License-Identifier: MIT
// A terminal for in-process tests: keys come from a script, frames are kept
// for inspection, sounds are counted. When the script runs out, ReadKey
// returns NoMoreKeys (the console then throws TerminalGone).
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Terminal.h"

namespace testing_support {

class TestTerminal : public platform::Terminal {
 public:
  void Present(const platform::Frame& frame) override {
    last = frame;
    ++presents;
    if (onPresent) onPresent();
  }
  platform::KeyValue ReadKey() override {
    if (keys.empty()) return platform::NoMoreKeys;
    platform::KeyValue key = keys.front();
    keys.pop_front();
    return key;
  }
  void Bell() override { ++bells; }
  void Tone(int, int) override { ++tones; }
  bool ShowsAllRows() override { return allRows; }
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
    for (char c : typed) keys.push_back(static_cast<platform::KeyValue>(static_cast<unsigned char>(c)));
  }
  // Queues `typed` followed by Return.
  void TypeLine(std::string_view typed) {
    Type(typed);
    keys.push_back(13);
  }

  std::deque<platform::KeyValue> keys;
  // Called after every frame shown, to look at the screen during a flow.
  std::function<void()> onPresent;
  platform::Frame last;
  // False for a terminal of 24 rows.
  bool allRows = true;
  int presents = 0;
  int bells = 0;
  int tones = 0;
  int closes = 0;
};

// A clock fixed at one date; the monotonic time advances by `step` per call.
class FixedClock : public platform::Clock {
 public:
  explicit FixedClock(platform::CalendarDate date = {6, 15, 1987}) : date(date) {}
  platform::CalendarDate Today() override { return date; }
  long long MonotonicMilliseconds() override { return now += step; }
  platform::CalendarDate date;
  long long now = 0;
  long long step = 1;
};

}  // namespace testing_support

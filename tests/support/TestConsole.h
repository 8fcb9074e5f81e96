// SPDX-License-Identifier: MIT
// A console for in-process tests: the scripted test terminal, a clock fixed
// at one date and the console made of them, with its screen. A fixture
// derives from it, so that a test reads as its case (terminal.Keys(...),
// the flow on `console`, then what `screen` shows).
#pragma once

#include "console/Console.h"
#include "console/Screen.h"
#include "platform/Clock.h"
#include "tests/support/TestTerminal.h"

namespace testing_support {

struct TestConsole {
  explicit TestConsole(platform::CalendarDate date = {6, 15, 1987}) : clock(date) {}
  TestConsole(const TestConsole&) = delete;
  TestConsole& operator=(const TestConsole&) = delete;

  TestTerminal terminal;
  FixedClock clock;
  console::Console console{terminal, clock};
  console::Screen& screen = console.screen;
};

}  // namespace testing_support

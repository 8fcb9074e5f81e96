// SPDX-License-Identifier: MIT
// The date texts made from a calendar date, and the clock's wait.
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include "platform/Stop.h"

namespace platform {
namespace {

TEST(IsoDate, FourDigitYearTwoDigitMonthAndDay) {
  EXPECT_EQ(IsoDate({12, 5, 2026}), "2026-12-05");
  EXPECT_EQ(IsoDate({1, 31, 1987}), "1987-01-31");
}

// Asked to end, the program does not sit out a pause of an hour: the wait
// returns (were it not cut short, the test would not end).
TEST(ClockWait, TheRequestToEndCutsItShort) {
  SystemClock clock;
  stopRequested = 1;
  clock.Wait(3600 * 1000);
  stopRequested = 0;
}

}  // namespace
}  // namespace platform

// SPDX-License-Identifier: MIT
// The date texts made from a calendar date.
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(IsoDate, FourDigitYearTwoDigitMonthAndDay) {
  EXPECT_EQ(IsoDate({12, 5, 2026}), "2026-12-05");
  EXPECT_EQ(IsoDate({1, 31, 1987}), "1987-01-31");
}

}  // namespace
}  // namespace platform

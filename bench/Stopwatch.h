// SPDX-License-Identifier: MIT
// The benchmarks' clock: a steady clock and the milliseconds since a start.
#pragma once

#include <chrono>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace bench

// SPDX-License-Identifier: MIT
// The benchmarks' clock: a steady clock and the milliseconds since a start.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The least, the median and the greatest of some times (not empty).
struct Figures {
  double min = 0;
  double median = 0;
  double max = 0;
};
inline Figures Summary(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2], times.back()};
}

}  // namespace bench

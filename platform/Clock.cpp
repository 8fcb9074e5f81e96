// SPDX-License-Identifier: MIT
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace platform {

CalendarDate SystemClock::Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return CalendarDate{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

long long SystemClock::MonotonicMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform

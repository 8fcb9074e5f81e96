// SPDX-License-Identifier: MIT
#include "platform/Clock.h"

#include <locale.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/Stop.h"

namespace platform {

void Clock::Wait(int milliseconds) {
  for (int waited = 0; waited < milliseconds && !stopRequested; waited += WaitSlice) {
    ::poll(nullptr, 0, std::min(WaitSlice, milliseconds - waited));
  }
}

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

std::string FormatCalendarDate(const CalendarDate& date, const std::string& format) {
  std::tm tm{};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  tm.tm_hour = 12;
  // The day of the week and of the year.
  const std::time_t noon = timegm(&tm);
  gmtime_r(&noon, &tm);
  static const locale_t plain = newlocale(LC_ALL_MASK, "C", locale_t{});
  char text[201];
  const std::size_t length = strftime_l(text, sizeof text, format.c_str(), &tm, plain);
  return std::string(text, length);
}

std::string IsoDate(const CalendarDate& date) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

}  // namespace platform

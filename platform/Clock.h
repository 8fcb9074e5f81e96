// SPDX-License-Identifier: MIT
// The system date, behind a seam so that tests can fix it.
#pragma once

#include <string>

namespace platform {

struct CalendarDate {
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int year = 2000;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Today's local date.
  virtual CalendarDate Today() = 0;
  // Milliseconds from an arbitrary start, never going back (for frame pacing).
  virtual long long MonotonicMilliseconds() = 0;
  // Waits `milliseconds` (the pause between two e-mail messages handed
  // over, for mail services that limit how fast they take them); the
  // request to end the program cuts it short.
  virtual void Wait(int milliseconds);
};

// The real clock: the local date of the system.
class SystemClock : public Clock {
 public:
  CalendarDate Today() override;
  long long MonotonicMilliseconds() override;
};

// `date` written by the strftime conversions of `format` ("%B %d, %Y"), the
// names of months and days in English whatever the locale. "" when the
// format gives nothing or more than 200 bytes.
std::string FormatCalendarDate(const CalendarDate& date, const std::string& format);

// `date` as "yyyy-mm-dd", the form of the dates in the files the program
// writes for other programs (the merge file, the work log, contacts.dat).
std::string IsoDate(const CalendarDate& date);

}  // namespace platform

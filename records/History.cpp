// SPDX-License-Identifier: MIT
// The application history of an employer record (layout in History.h).
#include "records/History.h"

namespace records {

namespace {

// `value` as two digits with a leading zero (its last two digits).
std::string TwoDigits(int value) {
  const int digits = (value % 100 + 100) % 100;
  return std::string{static_cast<char>('0' + digits / 10), static_cast<char>('0' + digits % 10)};
}

}  // namespace

std::string HistorySlotOf(const platform::CalendarDate& date) {
  return TwoDigits(date.day) + TwoDigits(date.month) + TwoDigits(date.year);
}

bool HistoryHolds(const EmployerRecord& record, std::string_view slot) {
  const std::string history = FitField(record.history, HistoryWidth);
  const std::string wanted = FitField(slot, HistorySlotWidth);
  for (int k = 0; k < HistorySlots; ++k) {
    if (history.compare(static_cast<std::size_t>(k * HistorySlotWidth), HistorySlotWidth, wanted) == 0) return true;
  }
  return false;
}

bool PutInHistory(EmployerRecord& record, std::string_view slot) {
  if (HistoryHolds(record, slot)) return false;
  const std::string history = FitField(record.history, HistoryWidth);
  const std::string first = FitField(slot, HistorySlotWidth);
  record.history = first + history.substr(0, HistoryWidth - HistorySlotWidth);
  return true;
}

}  // namespace records

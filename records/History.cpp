// SPDX-License-Identifier: MIT
// The application history of an employer record (layout in History.h).
#include "records/History.h"

#include <algorithm>
#include <cstdio>

namespace records {

namespace {

// `value` as two digits with a leading zero (its last two digits).
std::string TwoDigits(int value) {
  const int digits = (value % 100 + 100) % 100;
  return std::string{static_cast<char>('0' + digits / 10), static_cast<char>('0' + digits % 10)};
}

bool IsDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Whether day, month and year make a date; `leap` says whether the year has
// a 29 February.
bool IsDate(int day, int month, bool leap) {
  constexpr int Days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > Days[month - 1]) return false;
  return month != 2 || day != 29 || leap;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Whether a slot holds a date: six digits ddmmyy (a two-digit year ending
// in 00 may be 2000, which has a 29 February).
bool IsSlotDate(std::string_view slot) {
  if (slot.size() != static_cast<std::size_t>(HistorySlotWidth) || !IsDigits(slot)) return false;
  return IsDate(Number(slot.substr(0, 2)), Number(slot.substr(2, 2)),
                Number(slot.substr(4, 2)) % 4 == 0);
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The slot of an ISO date "yyyy-mm-dd", or nothing.
std::optional<std::string> SlotOfIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::string_view year = text.substr(0, 4);
  const std::string_view month = text.substr(5, 2);
  const std::string_view day = text.substr(8, 2);
  if (!IsDigits(year) || !IsDigits(month) || !IsDigits(day)) return std::nullopt;
  const platform::CalendarDate date{Number(month), Number(day), Number(year)};
  if (!IsDate(date.day, date.month, IsLeapYear(date.year))) return std::nullopt;
  return HistorySlotOf(date);
}

}  // namespace

std::string HistoryExportText(std::string_view history, const platform::CalendarDate& today) {
  const std::string field = FitField(history, HistoryWidth);
  std::string text;
  std::size_t kept = 0;  // the length of `text` up to its last slot that is not blank
  for (int k = 0; k < HistorySlots; ++k) {
    const std::string_view slot = std::string_view(field).substr(
        static_cast<std::size_t>(k * HistorySlotWidth), HistorySlotWidth);
    if (k > 0) text += ';';
    if (IsBlank(slot)) continue;
    if (!IsSlotDate(slot)) {
      text += '?';
      text += slot;
    } else {
      const int yy = Number(slot.substr(4, 2));
      int year = today.year - ((today.year % 100 - yy + 100) % 100);
      char iso[16];
      std::snprintf(iso, sizeof iso, "%04d-%s-%s", year, std::string(slot.substr(2, 2)).c_str(),
                    std::string(slot.substr(0, 2)).c_str());
      text += iso;
    }
    kept = text.size();
  }
  text.resize(kept);
  return text;
}

std::optional<std::string> HistoryFromText(std::string_view text, std::string& why) {
  const std::string_view trimmed = Trimmed(text);
  if (trimmed.empty()) return std::string(HistoryWidth, ' ');
  std::string field;
  if (trimmed.find('-') != std::string_view::npos || trimmed.find(';') != std::string_view::npos ||
      trimmed.front() == '?') {
    // The export's form: ISO dates joined by ";".
    std::size_t start = 0;
    int items = 0;
    for (;;) {
      const std::size_t end = std::min(trimmed.find(';', start), trimmed.size());
      const std::string_view item = Trimmed(trimmed.substr(start, end - start));
      if (++items > HistorySlots) {
        why = "more than " + std::to_string(HistorySlots) + " dates";
        return std::nullopt;
      }
      if (item.empty()) {
        field += std::string(HistorySlotWidth, ' ');
      } else if (std::optional<std::string> slot = SlotOfIsoDate(item)) {
        field += *slot;
      } else {
        why = "\"" + std::string(item) + "\" is not a date as 2027-01-07";
        return std::nullopt;
      }
      if (end == trimmed.size()) break;
      start = end + 1;
    }
    return FitField(field, HistoryWidth);
  }
  // The stored slots, six characters each, from the field's first character.
  const std::string_view slots = text.substr(0, text.find_last_not_of(' ') + 1);
  if (slots.size() > static_cast<std::size_t>(HistoryWidth)) {
    why = "longer than " + std::to_string(HistorySlots) + " slots ddmmyy";
    return std::nullopt;
  }
  for (std::size_t k = 0; k < slots.size(); k += HistorySlotWidth) {
    const std::string_view slot = slots.substr(k, HistorySlotWidth);
    if (IsBlank(slot) && slot.size() == static_cast<std::size_t>(HistorySlotWidth)) continue;
    if (!IsSlotDate(slot)) {
      why = "\"" + std::string(Trimmed(slot)) +
            "\" is neither a date as 2027-01-07 nor a slot ddmmyy";
      return std::nullopt;
    }
  }
  return FitField(slots, HistoryWidth);
}

std::string HistorySlotOf(const platform::CalendarDate& date) {
  return TwoDigits(date.day) + TwoDigits(date.month) + TwoDigits(date.year);
}

bool HistoryHolds(const EmployerRecord& record, std::string_view slot) {
  const std::string history = FitField(record.history, HistoryWidth);
  const std::string wanted = FitField(slot, HistorySlotWidth);
  for (int k = 0; k < HistorySlots; ++k) {
    if (history.compare(static_cast<std::size_t>(k * HistorySlotWidth), HistorySlotWidth, wanted) ==
        0)
      return true;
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

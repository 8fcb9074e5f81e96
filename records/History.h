// SPDX-License-Identifier: MIT
// The application history of an employer record: ten slots of six
// characters in the record's `history` field, slot 1 first (characters
// 1..6). A slot holds a date as the record card reads it: the day (two
// digits), the month number (two digits) and the last two digits of the
// year, so 5 December 2026 is "051226" and the card shows "05/Dec/26".
#pragma once

#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "records/EmployerRecord.h"

namespace records {

constexpr int HistorySlotWidth = 6;
constexpr int HistorySlots = 10;

// The slot text of a date: "ddmmyy".
std::string HistorySlotOf(const platform::CalendarDate& date);

// Whether any slot of the record's history holds `slot`.
bool HistoryHolds(const EmployerRecord& record, std::string_view slot);

// Puts `slot` into slot 1 of the record's history, the older slots moved
// one place on and slot 10 dropped. A history that already holds `slot` in
// any slot is left as it is (the same day's second run, also after a run
// dated later by a clock that was ahead): a history never holds a date
// twice. Returns whether the history changed.
bool PutInHistory(EmployerRecord& record, std::string_view slot);

}  // namespace records

// SPDX-License-Identifier: MIT
// The application history of an employer record: ten slots of six
// characters in the record's `history` field, slot 1 first (characters
// 1..6). A slot holds a date as the record card reads it: the day (two
// digits), the month number (two digits) and the last two digits of the
// year, so 5 December 2026 is "051226" and the card shows "05/Dec/26".
#pragma once

#include <optional>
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

// The history as the export writes it, for spreadsheets (which make a bare
// "070127" the number 70127): each slot's date as an ISO date, slot 1 first,
// joined by ";" ("2027-01-07;2026-12-31"); a blank slot is an empty item and
// the blank slots at the end are left out. A slot's two-digit year is the
// latest year ending in those digits that is not after `today`. A slot that
// is no valid date is written as it stands after a "?" (and refused when
// loaded back).
std::string HistoryExportText(std::string_view history, const platform::CalendarDate& today);

// The history field (60 characters) of a history text read from a file:
// either the export's form (ISO dates joined by ";", an empty item a blank
// slot, at most ten) or the stored slots (ddmmyy, six digits each, a blank
// slot six blanks). Anything else gives nothing and puts the reason, in
// plain words, into `why`.
std::optional<std::string> HistoryFromText(std::string_view text, std::string& why);

}  // namespace records

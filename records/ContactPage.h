// SPDX-License-Identifier: MIT
// The second page of the record card and of the entry form: an employer's
// contact details, status, follow-up and newest results, reached with F3
// from the card's fields and from the final question; F4 records a result.
//
//   rows 1-2    the keys of the page (14 on 0)
//   row 5       "Record No." and the number, "Contact details"
//   rows 7-11   E-mail, Phone, Web, Position, Source: label at 5, value at
//               19 (up to 60 columns; marks of a longer one at 18 and 79)
//   row 12      Status: "active", "pause" or "stop" at 19, "until" and the
//               day a pause ends (YYYY-MM-DD) at 33
//   row 13      Follow-up: its date at 19
//   row 14      the follow-up's note at 5 (70 columns)
//   rows 15-17  "Results": the three newest, date, result and text
//
// Values stand in 9 on 6 as the card's do, labels in 7 on 0; each field's
// help stands in the prompt area (rows 18-23) while it is edited, with the
// line editor of the card's fields. A value is checked as its field is left:
// an e-mail address that is no name@domain, a status other than active,
// pause or stop, a date that is no day, are refused with a message on row
// 23 and the tone, and the field is edited again. A web address without a
// scheme gets "https://" in front. The e-mail and web addresses hold more
// than their 60 columns (254 and 200 characters): a longer one is shown from
// its start with a mark (code page 437's right-pointing triangle, column 79)
// that more follows, and a left-pointing one at column 18 when the place
// shows a later part; it is edited whole, the place following the cursor.
// On a page only shown, Right and Left move both places along their texts
// 60 columns at a time (said on row 19); any other key goes back.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console/Console.h"
#include "records/ContactDetails.h"
#include "records/EmployerRecord.h"

namespace records {

// The keys that open the page and record a result.
inline constexpr console::KeyCode DetailsKey = console::KeyF1 + 0x200;  // F3
inline constexpr console::KeyCode ResultKey = console::KeyF1 + 0x300;   // F4

// Edits `text` (its length is the width) at the cursor with the line
// editor, in the colours set, and returns the key that ended the edit: Up,
// Down, Return/Enter or one of `handBack`.
console::KeyCode EditLineHandingBack(console::Console& console, std::string& text,
                                     std::span<const console::KeyCode> handBack);

// Shows the page for record `number`, and lets the user change `details`
// field by field when `editable`; `first` says whether F3 (the fields from
// the e-mail address) or F4 (a new result) opened it. Returns when the user
// leaves the page (F3 again, or Return past its last field); a page that is
// only shown waits for one key. `today` is the default date of a result.
void ContactPage(console::Console& console, int16_t number, ContactDetails& details, bool editable,
                 console::KeyCode first, ContactDate today);

// The day a console's clock shows.
ContactDate TodayOf(console::Console& console);

}  // namespace records

// SPDX-License-Identifier: MIT
// The record card: the one view of an employer record on a freshly cleared
// screen: labels in 7 on 0, values in 9 on 6 at their rows and columns, the
// ten history slots on rows 13 and 14 and the note on row 16.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/Console.h"
#include "records/EmployerRecord.h"

namespace records {

// Draws the card of record `number`. Leaves the colour 9 on 6 and the cursor
// at row 17, column 1.
void RecordCard(console::Console& console, int16_t number, const EmployerRecord& record);

// The 12 characters one history slot (6 characters) is shown as:
// first "/" month name "/" last " - ".
std::string HistorySlotText(std::string_view slot);

}  // namespace records

// SPDX-License-Identifier: MIT
// The record entry form: the card of a record, edited field by field with
// the line editor while help texts stand in the prompt area. A record whose
// Personnel and Company are both blank first gets the extraction code and
// week steps. Ends with the question whether the record is complete: accept
// leaves the record number, reject sets it to 0 (the edits stay in the record).
#pragma once

#include <cstdint>

#include "calendar/Calendar.h"
#include "console/Console.h"
#include "records/ContactDetails.h"
#include "records/EmployerRecord.h"

namespace records {

// What the form is used for. When a stored record is changed, Up from
// Personnel leads to the week (codes L and D) and Up from the week to the
// extraction code, with the same help texts and checks as for a new
// record; the week edit starts from the stored week while it fits the code.
enum class FormUse { NewRecord, ChangeRecord };

// Runs the form on `record` (edits are stored as each field is left) and
// returns once the final question is answered: accepted leaves `number`,
// rejected sets it to 0. Fails in no way of its own: wrong codes and weeks
// are refused on the screen and asked again.
//
// With `details`, the form has a second page, the contact page
// (records/ContactPage.h): F3 in any field or at the final question opens
// it on the e-mail address, F4 on a new result, and leaving it comes back to
// the card where the form was. Changes
// there are made to `details` (the caller keeps them only when the record
// is accepted).
void EntryForm(console::Console& console, const calendar::ScheduleNumbers& schedule,
               int16_t& number, EmployerRecord& record, FormUse use = FormUse::NewRecord,
               ContactDetails* details = nullptr);

}  // namespace records

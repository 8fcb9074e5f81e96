// SPDX-License-Identifier: MIT
// The label stream the weekly run writes to a label device named by the
// user (a file, a device, a print queue "lp:"/"lp:NAME"):
//   in Epson mode once at the start: 27 67 6  27 65 10  27 77  27 120 1
//   per employer: one line for each of personnel, company, location, address
//   and cityStateZip that is not all blanks:
//     t blanks, the 42 characters as stored (a control byte, 1..31 or 127,
//     as a blank), CR LF
//   the company line twice over itself for bold print:
//     t blanks, 42 characters, CR, t blanks, 42 characters, CR LF
//   where t centres the text on column 21: n = 21 - L/2 rounded halves to
//   even (L the length without trailing blanks), t = n - 1 (0 when n is 0);
//   then in Epson mode one form feed (12), otherwise empty lines (CR LF) up
//   to 7 lines per label.
#pragma once

#include <string>
#include <vector>

#include "records/EmployerRecord.h"

namespace app {

// The eleven bytes that prepare an Epson printer: ESC C 6, ESC A 10, ESC M, ESC x 1.
extern const std::string EpsonSetup;

// The lines of one label: the address lines that are not blank, centred on column 21,
// the company line printed twice with CR, then the end of the label (one
// form feed in Epson mode, else empty lines up to 7 lines).
std::vector<std::string> LabelLines(const records::EmployerRecord& record, bool epsonMode);
// The whole label, LabelLines one after another, added to the end of `out`
// (the weekly run writes it to the device in one write).
void AppendLabel(std::string& out, const records::EmployerRecord& record, bool epsonMode);

}  // namespace app

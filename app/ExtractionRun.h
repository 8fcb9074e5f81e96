// SPDX-License-Identifier: MIT
// The weekly extraction run: asks for the merge file, the label device and
// whether it is Epson compatible, then shows, merges and labels every
// employer listed in this week's index files (local, distant, and in the
// first week of a quarter contractors or agencies) that belongs there now,
// and records what it sent: today's date in the history of each, and a row
// each in the work-search log.
#pragma once

#include <string>
#include <vector>

#include "app/Program.h"
#include "records/EmployerRecord.h"

namespace app {

// The eleven bytes that prepare an Epson printer: ESC C 6, ESC A 10, ESC M, ESC x 1.
extern const std::string EpsonSetup;

// Runs the extraction of this week and returns (the cycle then shows the
// main menu). Failures go to the error handler: a missing index file is
// passed over; a merge file or device name that cannot be used is asked
// again (an empty answer then returns, writing nothing); a bad record number
// ends the program (ProgramEnd), leaving the old merge file in place.
void ExtractionRun(Program& program);

// One merge line: the five address fields and the note without trailing
// blanks, separated by "\", then CR LF.
std::string MergeLine(const records::EmployerRecord& record);
// MergeLine added to the end of `out`.
void AppendMergeLine(std::string& out, const records::EmployerRecord& record);

// The lines of one label: the address lines that are not blank, centred on column 21,
// the company line printed twice with CR, then the end of the label (one
// form feed in Epson mode, else empty lines up to 7 lines).
std::vector<std::string> LabelLines(const records::EmployerRecord& record, bool epsonMode);
// The whole label, LabelLines one after another, added to the end of `out`
// (the weekly run writes it to the device in one write).
void AppendLabel(std::string& out, const records::EmployerRecord& record, bool epsonMode);

}  // namespace app

// SPDX-License-Identifier: MIT
// The merge file as the weekly run writes it when its name is neither
// "*.csv" nor "*.pdf": one line per extracted employer, in extraction order:
//   personnel "\" company "\" location "\" address "\" cityStateZip "\" note CR LF
// each field without its trailing blanks (byte 32 only), a control byte
// (1..31 or 127) written as a blank; never wrapped.
#pragma once

#include <string>

#include "records/EmployerRecord.h"

namespace app {

// One merge line: the five address fields and the note without trailing
// blanks, separated by "\", then CR LF.
std::string MergeLine(const records::EmployerRecord& record);
// MergeLine added to the end of `out`.
void AppendMergeLine(std::string& out, const records::EmployerRecord& record);

}  // namespace app

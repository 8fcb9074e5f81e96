// SPDX-License-Identifier: MIT
// The merge lines of the weekly run's merge file.
#include "app/MergeFile.h"

#include <string_view>

#include "text/Cp437.h"

namespace app {

std::string MergeLine(const records::EmployerRecord& record) {
  std::string line;
  AppendMergeLine(line, record);
  return line;
}

namespace {

// A field without its trailing blanks, a control byte (in a record stored
// before the loader refused them) written as a blank so that no line is
// split or ends early.
void AppendField(std::string& out, const std::string& field) {
  if (!text::HasControlByte(field)) {
    out += records::WithoutTrailingBlanks(field);
    return;
  }
  out += records::WithoutTrailingBlanks(text::ControlBytesBlank(field));
}

}  // namespace

void AppendMergeLine(std::string& out, const records::EmployerRecord& record) {
  for (const std::string* field : {&record.personnel, &record.company, &record.location,
                                   &record.address, &record.cityStateZip}) {
    AppendField(out, *field);
    out += '\\';
  }
  AppendField(out, record.note);
  out += "\r\n";
}

}  // namespace app

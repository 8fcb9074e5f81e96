// SPDX-License-Identifier: MIT
// The merge lines of the weekly run's merge file.
#include "app/MergeFile.h"

#include <string_view>

namespace app {

std::string MergeLine(const records::EmployerRecord& record) {
  std::string line;
  AppendMergeLine(line, record);
  return line;
}

void AppendMergeLine(std::string& out, const records::EmployerRecord& record) {
  for (const std::string* field : {&record.personnel, &record.company, &record.location,
                                   &record.address, &record.cityStateZip}) {
    out += records::WithoutTrailingBlanks(*field);
    out += '\\';
  }
  out += records::WithoutTrailingBlanks(record.note);
  out += "\r\n";
}

}  // namespace app

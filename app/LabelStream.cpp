// SPDX-License-Identifier: MIT
// The labels of the label stream, line by line.
#include "app/LabelStream.h"

#include <string_view>

#include "text/Cp437.h"
#include "text/NumberText.h"

namespace app {

const std::string EpsonSetup(
    "\x1b"
    "C"
    "\x06"
    "\x1b"
    "A"
    "\x0a"
    "\x1b"
    "M"
    "\x1b"
    "x"
    "\x01",
    11);

namespace {

constexpr double LabelCentre = 21.0;
constexpr int LabelHeight = 7;
constexpr std::string_view LineEnd = "\r\n";

bool AllBlanks(std::string_view field) {
  return field.find_first_not_of(' ') == std::string_view::npos;
}

// The number of blanks that centre a field's text on the label.
std::size_t LeadingBlanks(std::string_view field) {
  const double length = static_cast<double>(records::WithoutTrailingBlanks(field).size());
  const double n = text::RoundHalfEven(LabelCentre - length / 2.0);
  return n >= 1.0 ? static_cast<std::size_t>(n) - 1 : 0;
}

// Calls `line` with the bytes of each line of a label, in order.
template <typename LineSink>
void ForEachLabelLine(const records::EmployerRecord& record, bool epsonMode, LineSink line) {
  int used = 0;
  std::string printed;
  std::string blanked;
  for (const std::string* stored : {&record.personnel, &record.company, &record.location,
                                    &record.address, &record.cityStateZip}) {
    // A control byte (in a record stored before the loader refused them)
    // is printed as a blank, never sent to the printer.
    std::string_view field = *stored;
    if (text::HasControlByte(field)) {
      blanked = text::ControlBytesBlank(field);
      field = blanked;
    }
    if (AllBlanks(field)) continue;
    printed.assign(LeadingBlanks(field), ' ');
    printed += field;
    if (stored == &record.company) {
      const std::size_t once = printed.size();
      printed += '\r';
      printed.append(printed, 0, once);
    }
    printed += LineEnd;
    line(std::string_view(printed));
    ++used;
  }
  if (epsonMode) {
    line(std::string_view("\f"));
  } else {
    for (int i = used; i < LabelHeight; ++i) line(LineEnd);
  }
}

}  // namespace

std::vector<std::string> LabelLines(const records::EmployerRecord& record, bool epsonMode) {
  std::vector<std::string> lines;
  ForEachLabelLine(record, epsonMode,
                   [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

void AppendLabel(std::string& out, const records::EmployerRecord& record, bool epsonMode) {
  ForEachLabelLine(record, epsonMode, [&out](std::string_view line) { out += line; });
}

}  // namespace app

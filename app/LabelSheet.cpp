// SPDX-License-Identifier: MIT
// Label sheets. The measurements are the makers' published ones:
//   sheet        paper   labels   label size         first label   pitch
//   Avery 5160   Letter  3 x 10   2 5/8" x 1"        3/16", 1/2"   2 3/4" x 1"
//   Avery 5161   Letter  2 x 10   4" x 1"            5/32", 1/2"   4 3/16" x 1"
//   Avery L7160  A4      3 x 7    63.5 x 38.1 mm     7.25, 15.15   66.0 x 38.1 mm
//   Avery L7163  A4      2 x 7    99.1 x 38.1 mm     4.65, 15.15   101.6 x 38.1 mm
//   continuous   3 1/2" x 15/16" pages, the label the whole page
// (first label: from the left edge, from the top edge).
#include "app/LabelSheet.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/PaperSize.h"
#include "text/Cp437.h"

namespace app {

namespace {

constexpr double Inch = 72.0;
constexpr double Mm = 72.0 / 25.4;
constexpr double LetterWidth = platform::LetterPage.width,
                 LetterHeight = platform::LetterPage.height;
constexpr double A4Width = platform::A4Page.width, A4Height = platform::A4Page.height;

constexpr std::array<LabelSheet, 5> Sheets{{
    {"Avery 5160", "US Letter", LetterWidth, LetterHeight, 3, 10, 2.625 * Inch, 1.0 * Inch,
     0.1875 * Inch, 0.5 * Inch, 2.75 * Inch, 1.0 * Inch, "2 5/8\" x 1\""},
    {"Avery 5161", "US Letter", LetterWidth, LetterHeight, 2, 10, 4.0 * Inch, 1.0 * Inch,
     0.15625 * Inch, 0.5 * Inch, 4.1875 * Inch, 1.0 * Inch, "4\" x 1\""},
    {"Avery L7160", "A4", A4Width, A4Height, 3, 7, 63.5 * Mm, 38.1 * Mm, 7.25 * Mm, 15.15 * Mm,
     66.0 * Mm, 38.1 * Mm, "63.5 x 38.1 mm"},
    {"Avery L7163", "A4", A4Width, A4Height, 2, 7, 99.1 * Mm, 38.1 * Mm, 4.65 * Mm, 15.15 * Mm,
     101.6 * Mm, 38.1 * Mm, "99.1 x 38.1 mm"},
    {"Continuous", "fanfold", 3.5 * Inch, 15.0 / 16.0 * Inch, 1, 1, 3.5 * Inch, 15.0 / 16.0 * Inch,
     0.0, 0.0, 3.5 * Inch, 15.0 / 16.0 * Inch, "3 1/2\" x 15/16\""},
}};

constexpr int LetterSheet = 0;
constexpr int A4Sheet = 2;

}  // namespace

std::span<const LabelSheet> LabelSheets() { return Sheets; }

int DefaultSheet(platform::Paper paper) {
  return paper == platform::Paper::Letter ? LetterSheet : A4Sheet;
}

int LabelsPerSheet(const LabelSheet& sheet) { return sheet.columns * sheet.rows; }

LabelBox LabelPosition(const LabelSheet& sheet, int position) {
  const int slot = position - 1;
  const int column = slot % sheet.columns;
  const int row = slot / sheet.columns;
  return {sheet.left + column * sheet.across, sheet.top + row * sheet.down, sheet.labelWidth,
          sheet.labelHeight};
}

LabelSlot SlotOf(const LabelSheet& sheet, int firstPosition, int index) {
  const int slot = firstPosition - 1 + index;
  return {slot / LabelsPerSheet(sheet), slot % LabelsPerSheet(sheet) + 1};
}

int SheetCount(const LabelSheet& sheet, int firstPosition, int count) {
  if (count <= 0) return 1;
  return SlotOf(sheet, firstPosition, count - 1).sheet + 1;
}

std::vector<LabelText> LabelTexts(const records::EmployerRecord& record) {
  std::vector<LabelText> lines;
  for (const std::string* field : {&record.personnel, &record.company, &record.location,
                                   &record.address, &record.cityStateZip}) {
    const std::string_view kept = records::WithoutTrailingBlanks(*field);
    if (kept.empty()) continue;
    lines.push_back({text::Cp437ToUtf8(kept), field == &record.company});
  }
  return lines;
}

double LabelTextSize(const std::vector<LabelText>& lines, const LabelBox& box,
                     const platform::TextMeasure& measure) {
  if (lines.empty()) return MaxTextSize;
  const double roomAcross = box.width - 2.0 * MarginAcross;
  const double roomDown = box.height - 2.0 * MarginDown;
  const double lineHeight = measure.Ascent() + measure.Descent();
  double widest = 0.0;
  for (const LabelText& line : lines)
    widest = std::max(widest, measure.Width(line.utf8, line.bold));
  double size = MaxTextSize;
  if (widest > 0.0) size = std::min(size, roomAcross / widest);
  size = std::min(size, roomDown / (lineHeight * static_cast<double>(lines.size())));
  return std::max(MinTextSize, std::floor(size * 10.0) / 10.0);
}

std::vector<PlacedLine> LayOutLabel(const std::vector<LabelText>& lines, const LabelBox& box,
                                    const platform::TextMeasure& measure) {
  return LayOutLabel(lines, box, measure, LabelTextSize(lines, box, measure));
}

std::vector<PlacedLine> LayOutLabel(const std::vector<LabelText>& lines, const LabelBox& box,
                                    const platform::TextMeasure& measure, double size) {
  std::vector<PlacedLine> placed;
  if (lines.empty()) return placed;
  const double roomAcross = box.width - 2.0 * MarginAcross;
  const double lineHeight = measure.Ascent() + measure.Descent();
  const double block = lineHeight * size * static_cast<double>(lines.size());
  const double top = box.y + (box.height - block) / 2.0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double width = measure.Width(lines[i].utf8, lines[i].bold) * size;
    const double squeeze = width > roomAcross ? roomAcross / width : 1.0;
    placed.push_back({lines[i].utf8, lines[i].bold, box.x + (box.width - width * squeeze) / 2.0,
                      top + measure.Ascent() * size + lineHeight * size * static_cast<double>(i),
                      size, squeeze});
  }
  return placed;
}

}  // namespace app

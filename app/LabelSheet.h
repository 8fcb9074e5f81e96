// SPDX-License-Identifier: MIT
// Label sheets: the measurements of the sheets of labels the PDF labels are
// laid out on, where each label of a sheet lies, which sheet and position
// each label of a run takes, and how the lines of one label are set in it
// (their size, their place). All measurements are in points (1/72 inch)
// from the top left corner of the page. Positions on a sheet are numbered
// from 1, across each row and then down the rows, as the makers number them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PaperSize.h"
#include "platform/PdfPages.h"
#include "records/EmployerRecord.h"

namespace app {

struct LabelSheet {
  std::string_view name;   // as the maker names it
  std::string_view paper;  // the paper, as the menu shows it
  double pageWidth, pageHeight;
  int columns, rows;
  double labelWidth, labelHeight;
  double left, top;       // the top left corner of the first label
  double across, down;    // from one label to the next across and down
  std::string_view size;  // the label's size, as the menu shows it
};

// Avery 5160, 5161 (US Letter), L7160, L7163 (A4), and the continuous
// 3 1/2" x 15/16" stock of the label stream, one label a page.
std::span<const LabelSheet> LabelSheets();

// The index in LabelSheets() of the sheet offered first for `paper`.
int DefaultSheet(platform::Paper paper);

int LabelsPerSheet(const LabelSheet& sheet);

struct LabelBox {
  double x, y, width, height;
};

// The box of label `position` (1..LabelsPerSheet).
LabelBox LabelPosition(const LabelSheet& sheet, int position);

// Where label `index` (0, 1, ...) of a run goes when the first one goes to
// `firstPosition` of the first sheet: sheet 0, 1, ... and its position.
struct LabelSlot {
  int sheet;
  int position;
};
LabelSlot SlotOf(const LabelSheet& sheet, int firstPosition, int index);

// How many sheets `count` labels take from `firstPosition` (1 for none).
int SheetCount(const LabelSheet& sheet, int firstPosition, int count);

// One line of a label: its UTF-8 text and whether it is set in bold.
struct LabelText {
  std::string utf8;
  bool bold = false;
};

// The lines of one label: personnel, company (bold), location, address and
// city state zip, each without its trailing blanks, in UTF-8; a field that
// is all blanks gives no line.
std::vector<LabelText> LabelTexts(const records::EmployerRecord& record);

// A line set in its label.
struct PlacedLine {
  std::string utf8;
  bool bold;
  double x, baseline, size;
  double squeeze;  // 1, or less for a line that is too wide at MinTextSize
};

constexpr double MaxTextSize = 11.0;
constexpr double MinTextSize = 6.0;
// The blank kept inside a label's edge, across and down.
constexpr double MarginAcross = 9.0;
constexpr double MarginDown = 4.5;

// Sets `lines` in `box`: one size for all of them, the largest up to
// MaxTextSize (in steps of a tenth of a point) at which the widest line and
// all the lines fit inside the margins, but not below MinTextSize; each line
// centred across, the block centred down; a line still too wide at
// MinTextSize is squeezed across to fit.
std::vector<PlacedLine> LayOutLabel(const std::vector<LabelText>& lines, const LabelBox& box,
                                    const platform::TextMeasure& measure);

// The size LayOutLabel gives `lines` in `box`.
double LabelTextSize(const std::vector<LabelText>& lines, const LabelBox& box,
                     const platform::TextMeasure& measure);

// Lays out `lines` in `box` as LayOutLabel does, but in `size` points (at
// most the size LabelTextSize gives them): a sheet sets all its labels in
// the size of the one that needs the smallest.
std::vector<PlacedLine> LayOutLabel(const std::vector<LabelText>& lines, const LabelBox& box,
                                    const platform::TextMeasure& measure, double size);

}  // namespace app

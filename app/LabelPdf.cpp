// SPDX-License-Identifier: MIT
// Labels as a PDF of label sheets. The sheet menu shows one item a sheet:
// its name, paper, labels across x down (or one a page) and label size, in
// columns.
#include "app/LabelPdf.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/MenuBar.h"
#include "text/NameEnding.h"

namespace app {

namespace {

// The heading says how to give the run up: it stays in sight in a 24-row
// terminal, where the menu's row 25 is not shown.
constexpr std::string_view SheetHeading =
    "Which sheet of labels do you print on? (Esc goes back, writing nothing)";
// Row 25 of the first-label question, where Esc gives the run up as well.
constexpr std::string_view FirstLabelHint = "Esc goes back, writing nothing";
constexpr double TestNumberSize = 14.0;

std::string MenuText(const LabelSheet& sheet) {
  char layout[16];
  if (LabelsPerSheet(sheet) == 1) {
    std::snprintf(layout, sizeof layout, "1 a page");
  } else {
    std::snprintf(layout, sizeof layout, "%d x %d", sheet.columns, sheet.rows);
  }
  char line[80];
  // The precisions pass each view's length, since a string_view need not end in a null. The widths
  // only pad, so a longer name pushes the later columns right.
  std::snprintf(line, sizeof line, "%-12.*s %-10.*s %-8s %-16.*s",
                static_cast<int>(sheet.name.size()), sheet.name.data(),
                static_cast<int>(sheet.paper.size()), sheet.paper.data(), layout,
                static_cast<int>(sheet.size.size()), sheet.size.data());
  return line;
}

// The answer to the first-label question: a position, T, or neither.
enum class FirstAnswer { Position, TestPage, Refused };

// Writes position only when it returns FirstAnswer::Position; an empty answer means 1.
FirstAnswer ReadFirstAnswer(const std::string& answer, int highest, int& position) {
  if (answer.empty()) {
    position = 1;
    return FirstAnswer::Position;
  }
  if (answer == "T" || answer == "t") return FirstAnswer::TestPage;
  // Digits only, and at most three, so std::stoi can neither throw nor overflow. With highest 30,
  // "007" gives 7, while "0", "31" and "+5" are refused.
  if (answer.size() > 3 || answer.find_first_not_of("0123456789") != std::string::npos) {
    return FirstAnswer::Refused;
  }
  const int value = std::stoi(answer);
  if (value < 1 || value > highest) return FirstAnswer::Refused;
  position = value;
  return FirstAnswer::Position;
}

}  // namespace

bool IsPdfName(std::string_view name) {
  // A print queue gets the label stream whatever its name.
  return !name.starts_with("lp:") && text::EndsWithNoCase(name, ".pdf");
}

int StartingSheet(std::string_view name, platform::Paper paper) {
  const auto sheets = LabelSheets();
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (!name.empty() && sheets[i].name == name) return static_cast<int>(i);
  }
  return DefaultSheet(paper);
}

std::string TestSheetName(std::string_view labelsName) {
  std::string_view stem = labelsName;
  if (text::EndsWithNoCase(stem, ".pdf")) stem.remove_suffix(4);
  return std::string(stem) + "-test.pdf";
}

bool WriteTestSheet(platform::FileTable& files, int number, const LabelSheet& sheet) {
  platform::PdfPages pages(files, number, sheet.pageWidth, sheet.pageHeight);
  for (int position = 1; position <= LabelsPerSheet(sheet); ++position) {
    const LabelBox box = LabelPosition(sheet, position);
    pages.Frame(box.x, box.y, box.width, box.height);
    const std::string numberText = std::to_string(position);
    const double width = pages.Width(numberText, true) * TestNumberSize;
    const double height = (pages.Ascent() - pages.Descent()) * TestNumberSize;
    pages.Text(box.x + (box.width - width) / 2.0, box.y + (box.height + height) / 2.0,
               TestNumberSize, numberText, true);
  }
  pages.EndPage();
  const bool whole = pages.Finish();
  if (!whole) files.Discard(number);
  return whole;
}

std::optional<LabelSheetChoice> AskLabelSheet(
    console::Console& console, int startIndex,
    const std::function<std::vector<std::string>(const LabelSheet&)>& testSheet) {
  const auto sheets = LabelSheets();
  console::MenuItems items;
  for (std::size_t i = 0; i < items.size() && i < sheets.size(); ++i)
    items[i] = MenuText(sheets[i]);
  const int16_t chosen = console::MenuBar(console, items, startIndex + 1, SheetHeading,
                                          {.onEsc = 0, .handBack = console::KeyEsc, .hint = {}});
  if (chosen == 0) return std::nullopt;
  LabelSheetChoice choice;
  choice.sheet = &sheets[static_cast<std::size_t>(chosen - 1)];

  console::Screen& screen = console.screen;
  screen.SetColour(console::PlainColours);
  screen.Clear();
  screen.WriteLine(MenuText(*choice.sheet));
  screen.LineEnd();
  const int highest = LabelsPerSheet(*choice.sheet);
  // Continuous stock has no place on a sheet to choose.
  if (highest == 1) return choice;
  const std::string question = "First label on the sheet (1-" + std::to_string(highest) + ")";
  for (;;) {
    const std::optional<std::string> answer =
        console::AskLineOrEsc(console, question, FirstLabelHint);
    if (!answer) return std::nullopt;
    switch (ReadFirstAnswer(*answer, highest, choice.firstPosition)) {
      case FirstAnswer::Position: return choice;
      case FirstAnswer::TestPage:
        for (const std::string& line : testSheet(*choice.sheet)) screen.WriteLine(line);
        break;
      case FirstAnswer::Refused:
        console::RefusalTone(console);
        screen.WriteLine("Type a number from 1 to " + std::to_string(highest) +
                         ", or T for a test sheet.");
        break;
    }
  }
}

LabelPdf::LabelPdf(platform::FileTable& files, int number, const LabelSheetChoice& choice)
    : pages_(files, number, choice.sheet->pageWidth, choice.sheet->pageHeight),
      sheet_(*choice.sheet),
      files_(files),
      number_(number),
      firstPosition_(choice.firstPosition) {}

void LabelPdf::Add(const records::EmployerRecord& record) {
  held_.push_back(LabelTexts(record));
  ++labels_;
  if (firstPosition_ + static_cast<int>(held_.size()) > LabelsPerSheet(sheet_)) EndSheet();
}

void LabelPdf::EndSheet() {
  // One size for the whole sheet: the largest in which every label fits.
  double size = MaxTextSize;
  for (std::size_t i = 0; i < held_.size(); ++i) {
    const LabelBox box = LabelPosition(sheet_, firstPosition_ + static_cast<int>(i));
    size = std::min(size, LabelTextSize(held_[i], box, pages_));
  }
  for (std::size_t i = 0; i < held_.size(); ++i) {
    const LabelBox box = LabelPosition(sheet_, firstPosition_ + static_cast<int>(i));
    for (const PlacedLine& line : LayOutLabel(held_[i], box, pages_, size)) {
      pages_.Text(line.x, line.baseline, line.size, line.utf8, line.bold, line.squeeze);
    }
  }
  pages_.EndPage();
  ++sheets_;
  held_.clear();
  firstPosition_ = 1;
}

bool LabelPdf::Finish() {
  if (!held_.empty()) EndSheet();
  const bool whole = pages_.Finish();
  // A document that could not be made whole never replaces the old file.
  if (!whole) files_.Discard(number_);
  return whole;
}

}  // namespace app

// SPDX-License-Identifier: MIT
// Labels as a PDF of label sheets, for a label device whose name ends in
// ".pdf": the questions that choose the sheet and the first position on it,
// and the writer that sets each employer's label on its sheet. Each sheet
// is one page of the sheet's paper, every label on it in one size of type.
// A test sheet, when asked for, is a PDF of its own beside the labels: a
// frame around every label position with its number in it, to be printed
// on plain paper and held against a sheet of labels.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/LabelSheet.h"
#include "console/Console.h"
#include "platform/Files.h"
#include "platform/PaperSize.h"
#include "platform/PdfPages.h"
#include "records/EmployerRecord.h"

namespace app {

// True for a name ending in ".pdf", in any letter case, that does not name
// a print queue ("lp:", "lp:NAME").
bool IsPdfName(std::string_view name);

struct LabelSheetChoice {
  const LabelSheet* sheet = nullptr;
  int firstPosition = 1;
};

// The index in LabelSheets() of the sheet named `name` (as the settings
// remember it), or the default sheet of `paper` when no sheet has that name.
int StartingSheet(std::string_view name, platform::Paper paper);

// The test sheet's file beside the labels' "NAME.pdf": "NAME-test.pdf".
std::string TestSheetName(std::string_view labelsName);

// Writes the test sheet of `sheet` as the whole document of file `number`
// of `files` (open as an Output that only Close puts in place). False when
// it could not be made whole; the file is then let go.
bool WriteTestSheet(platform::FileTable& files, int number, const LabelSheet& sheet);

// Asks which sheet (the menu bar, starting on sheet `startIndex`), then,
// for a sheet of more than one label, "First label on the sheet (1-N)":
// empty is 1, T has `testSheet` write the test sheet (it returns the lines
// that say what it did) and asks again, anything but 1..N is refused and
// asked again. Esc in the menu or at the question gives the run up: nothing
// is returned.
std::optional<LabelSheetChoice> AskLabelSheet(
    console::Console& console, int startIndex,
    const std::function<std::vector<std::string>(const LabelSheet&)>& testSheet);

class LabelPdf {
 public:
  // Starts the document on file `number` of `files`, open as an Output file
  // that only Close puts in place (FileTable::KeepOnlyWhenClosed).
  LabelPdf(platform::FileTable& files, int number, const LabelSheetChoice& choice);

  // Sets the label of `record` in the next position. The labels of a sheet
  // are drawn when the sheet is full, all in the largest size that fits
  // every one of them.
  void Add(const records::EmployerRecord& record);

  // Ends the document. False when it could not be made whole; the file is
  // then let go without replacing the old one.
  bool Finish();

  // The labels set so far, and the sheets they stand on (a test sheet not counted).
  int Labels() const { return labels_; }
  int Sheets() const { return sheets_; }
  const LabelSheet& Sheet() const { return sheet_; }

 private:
  // Draws the labels held for the current sheet and ends its page.
  void EndSheet();

  platform::PdfPages pages_;
  const LabelSheet& sheet_;
  int labels_ = 0;
  int sheets_ = 0;
  platform::FileTable& files_;
  int number_;
  int firstPosition_;
  std::vector<std::vector<LabelText>> held_;
};

}  // namespace app

// SPDX-License-Identifier: MIT
// Labels as a PDF of label sheets, for a label device whose name ends in
// ".pdf": the questions that choose the sheet and the first position on it,
// and the writer that sets each employer's label on its sheet. Each sheet
// is one page of the sheet's paper; a test sheet, when asked for, comes
// first: a frame around every label position with its number in it.
#pragma once

#include <string_view>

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
  bool testPage = false;
};

// Asks which sheet (the menu bar, the bar on the sheet for `paper`), then
// "First label on the sheet (1-N)": empty is 1, T asks for the test sheet
// and asks again, anything but 1..N is refused and asked again. Esc in the
// menu or at the question gives the run up: nothing is returned.
std::optional<LabelSheetChoice> AskLabelSheet(console::Console& console, platform::Paper paper);

class LabelPdf {
 public:
  // Starts the document on file `number` of `files`, open as an Output file
  // that only Close puts in place (FileTable::KeepOnlyWhenClosed); the test
  // sheet is drawn now when it is asked for.
  LabelPdf(platform::FileTable& files, int number, const LabelSheetChoice& choice);

  // Sets the label of `record` in the next position.
  void Add(const records::EmployerRecord& record);

  // Ends the document. False when it could not be made whole; the file is
  // then let go without replacing the old one.
  bool Finish();

 private:
  platform::PdfPages pages_;
  const LabelSheet& sheet_;
  platform::FileTable& files_;
  int number_;
  int nextPosition_;
};

}  // namespace app

// SPDX-License-Identifier: MIT
// The outputs of the weekly run behind one interface. Each is chosen once,
// from the name the user typed, and owns the rules of its file:
//   merge file   the merge lines (app/MergeFile.h), CSV for "*.csv"
//                (app/MergeCsv.h), or the letters themselves for "*.pdf"
//                (app/LetterPdf.h); complete or nothing: the old file stays
//                until the run ends whole;
//   labels       the label stream (app/LabelStream.h) written in place to
//                the file, device or print queue, or PDF label sheets for
//                "*.pdf" (app/LabelPdf.h), complete or nothing.
// Every byte goes through the file table, buffered, so that its failures
// reach the error handler where they happen. The run opens the file of an
// output (session::AskOutputFile), makes the output on it, writes every
// employer to each output, then finishes and closes each in turn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Letter.h"
#include "console/Console.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "records/ContactDetails.h"
#include "records/EmployerRecord.h"

namespace app {

class RunOutput {
 public:
  virtual ~RunOutput() = default;

  // Writes what this output makes of employer `number`. False when a write
  // failed and was let go (the employer is then not recorded as sent).
  virtual bool Write(int16_t number, const records::EmployerRecord& record) = 0;
  // The same with the employer's contact details (empty when it has none),
  // for the outputs that show them; the others write as above.
  virtual bool Write(int16_t number, const records::EmployerRecord& record,
                     const records::ContactDetails& contact) {
    (void)contact;
    return Write(number, record);
  }

  // Ends what the output holds (a document's last page) once the last
  // employer is written. False when it could not be made whole; its file
  // is then let go without replacing the old one.
  virtual bool Finish() { return true; }

  // Closes the output's file: a complete-or-nothing file is put in place,
  // a print queue prints. A file that is no longer open (let go after a
  // failure) is passed over. False when the closing failed.
  virtual bool Close() = 0;

  // What the output made, for the run's closing screen: "16 letters in
  // letters.pdf (16 pages)".
  virtual std::string Made() const = 0;

  // Whether the output is for the post and of no use for an employer
  // without an address (a label): in a run that makes letters, such an
  // employer is not written to it.
  virtual bool NeedsAddress() const { return false; }
};

// What the letters are made of: the template (read and checked when their
// name was typed), the user's settings and the day of the run as the
// letters write it.
struct LetterSources {
  LetterTemplate letter;
  records::Settings settings;
  std::string date;
};

// How a label device is opened: a name ending in ".pdf" is a file of label
// sheets, written whole (Output); any other is written in place (Device).
platform::OpenMode LabelOpenMode(const std::string& name);

// The merge file's output on file `number` of `files`, open as `name`
// (Output): the letters for "*.pdf" (on the system's paper, made of
// `letters`, which must then be given), CSV for "*.csv" (its header written
// now), the merge lines otherwise; `date` is the day of the run. The file is
// kept only when it is closed and written through the file table's buffer.
std::unique_ptr<RunOutput> MakeMergeOutput(platform::FileTable& files, int number,
                                           const std::string& name,
                                           const platform::CalendarDate& date,
                                           const LetterSources* letters = nullptr);

// Whether the merge file named `name` is the letters.
bool IsLettersName(const std::string& name);

// What the sheet questions of PDF labels start from, and what they chose.
struct LabelSheetMemory {
  // The name of the sheet chosen last time ("" for the paper's default).
  std::string remembered;
  // Names the test sheet's file may not take: the data files and the run's
  // other outputs.
  std::vector<std::string> refused;
  // Set to the name of the sheet chosen.
  std::string chosen;
};

// The labels' output on file `number` of `files`, open as `name`: PDF label
// sheets for "*.pdf" (the sheet questions are asked now, starting on the
// sheet `memory` remembers; a test sheet asked for is written at once to
// TestSheetName(name); the labels' file is kept only when it is closed),
// the label stream otherwise (the Epson question is asked now and, on Y,
// the Epson setup written). Written through the file table's buffer.
// Nothing when the user gave the run up at the sheet questions (Esc): the
// caller then discards the run's files.
std::unique_ptr<RunOutput> MakeLabelOutput(console::Console& console, platform::FileTable& files,
                                           int number, const std::string& name,
                                           LabelSheetMemory& memory);

}  // namespace app

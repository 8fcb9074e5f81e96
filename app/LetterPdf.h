// SPDX-License-Identifier: MIT
// The letters as a PDF, for a merge file whose name ends in ".pdf": one
// letter per employer, each starting on a new page of the system's paper
// (A4 or US Letter, platform/PaperSize.h), laid out as a business letter:
//   the user's name and address, email and phone   (right, from the settings)
//   the date of the run                            (right)
//   the employer's personnel, company, location, address and city lines
//   the subject line                               (bold)
//   the body, each line of it a paragraph, justified between the margins
//   the user's name, after room for a signature
// Blank lines of an address are left out; a letter too long for one page
// goes on on the next. All texts are UTF-8 (the records' code page 437 is
// converted); the faces are embedded.
#pragma once

#include <string>
#include <vector>

#include "app/Letter.h"
#include "platform/Files.h"
#include "platform/PaperSize.h"
#include "platform/PdfPages.h"
#include "records/EmployerRecord.h"
#include "records/Settings.h"

namespace app {

// Whether an employer has an address to post to: its location, address or
// city line holds something.
bool HasPostalAddress(const records::EmployerRecord& record);

class LetterPdf {
 public:
  // Starts the document on file `number` of `files`, open as an Output file
  // that only Close puts in place (FileTable::KeepOnlyWhenClosed). Every
  // letter is filled from `letter` with the user's `settings` and `date`
  // (LetterDate's text).
  LetterPdf(platform::FileTable& files, int number, platform::Paper paper, const LetterTemplate& letter,
            const records::Settings& settings, std::string date);

  // Sets the letter to `record` on the pages that follow.
  void Add(const records::EmployerRecord& record, const EmployerContact& contact = {});

  // Ends the document. False when it could not be made whole; the file is
  // then let go without replacing the old one.
  bool Finish();

  int Letters() const { return letters_; }
  // The pages the letters take.
  int Pages() const;

 private:
  platform::PdfPages pages_;
  const LetterTemplate& letter_;
  const records::Settings& settings_;
  std::string date_;
  double width_;
  double height_;
  // The user's own block, the same on every letter.
  std::string sender_;
  std::vector<std::string> values_;
  platform::FileTable& files_;
  int number_;
  int letters_ = 0;
};

}  // namespace app

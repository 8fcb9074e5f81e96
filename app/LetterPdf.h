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
//
// The first few letters are laid out and drawn on the document's pages
// directly. From then on, a document of many letters has them laid out on
// worker threads, each with a page recorder of its own
// (platform::PageRecorder), a few letters ahead, and placed on the
// document's pages in their order as they are ready: the laying out, most
// of a letter's time, goes on beside the writing of the document. Only the
// thread that adds the letters writes the document (and reaches the file
// table).
#pragma once

#include <memory>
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
  LetterPdf(platform::FileTable& files, int number, platform::Paper paper,
            const LetterTemplate& letter, const records::Settings& settings, std::string date);
  // Stops the workers; letters not yet placed are let go.
  ~LetterPdf();
  LetterPdf(const LetterPdf&) = delete;
  LetterPdf& operator=(const LetterPdf&) = delete;

  // Sets the letter to `record` on the pages that follow.
  void Add(const records::EmployerRecord& record, const EmployerContact& contact = {});

  // Ends the document. False when it could not be made whole; the file is
  // then let go without replacing the old one.
  bool Finish();

  int Letters() const { return letters_; }
  // The pages the letters take (once Finish has placed them all).
  int Pages() const;

  // The texts of one letter's blocks, as they are laid out.
  struct Blocks {
    std::string employer;
    std::string subject;
    std::string body;
  };
  // The workers and the letters between them and the document.
  struct Workers;

 private:
  // Lays out the letter of `blocks` on `pages`.
  void Draw(platform::ParagraphPages& pages, const Blocks& blocks) const;
  // Starts the workers (once); false when none could be started.
  bool StartWorkers();
  // What each worker does: lays out the letters it takes from the queue.
  void Work();
  // Places the letters the workers have ready, in order; with `all`, waits
  // for every one given them.
  void PlaceReady(bool all);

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
  // Whether a page of the document holds a letter (the next starts a new page).
  bool pageUsed_ = false;
  std::unique_ptr<Workers> workers_;
};

}  // namespace app

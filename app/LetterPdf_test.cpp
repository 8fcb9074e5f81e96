// SPDX-License-Identifier: MIT
// The letters of a long run, read back with poppler: the first letters are
// drawn on the document directly and the later ones laid out on worker
// threads; both come out in the run's order, each letter on pages of its
// own, and a letter laid out by a worker is word for word and box for box
// what the same letter drawn directly is, over its page breaks too.
#include "app/LetterPdf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/EmployerRecord.h"
#include "tests/support/PdfReading.h"
#include "tests/support/TempDir.h"

namespace app {
namespace {

using testing_support::PdfPage;
using testing_support::PdfWord;

records::EmployerRecord Employer(int n) {
  records::EmployerRecord record;
  // "Straße" in code page 437 (ß 225).
  record.personnel = records::FitField(n % 3 ? "Ann O'Brien" : "", records::AddressWidth);
  record.company = records::FitField(
      "Stra\xE1"
      "e Works " +
          std::to_string(n),
      records::AddressWidth);
  record.location = records::FitField("", records::AddressWidth);
  record.address = records::FitField(std::to_string(n) + " Elm St", records::AddressWidth);
  record.cityStateZip = records::FitField("Springfield, IL 62701", records::AddressWidth);
  record.note = records::FitField("", records::NoteWidth);
  return record;
}

TEST(LetterPdf, ARunOfManyLettersKeepsItsOrderAndEveryLetterItsPages) {
  if (!testing_support::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
  // A letter of two pages and a bit: the page breaks fall inside the body.
  std::string text =
      "Subject: Application at {{company}}\n\nDear {{#personnel}}{{personnel}}{{/personnel}}"
      "{{^personnel}}Sir or Madam{{/personnel}},\n\n";
  for (int paragraph = 1; paragraph <= 45; ++paragraph) {
    text += "Paragraph " + std::to_string(paragraph) +
            " of my letter to {{company}}: the fine office, the ffi ligature and a Stra\xC3\x9F"
            "e of words "
            "long enough to be broken into lines and justified between the margins.\n";
  }
  LetterTemplate letter;
  text::TemplateError error;
  ASSERT_TRUE(ParseLetterTemplate(text, letter, error));
  records::Settings settings;
  settings.name = "Jo Bloggs";
  settings.city = "Townsville";
  // Letters 1 and 30 are the same: one drawn directly, one by a worker.
  std::vector<int> employers;
  for (int n = 1; n <= 29; ++n) employers.push_back(n);
  employers.push_back(1);

  testing_support::TempDir dir;
  const std::filesystem::path pdf = dir.path() / "letters.pdf";
  platform::FileTable files;
  constexpr int Number = 1;
  ASSERT_TRUE(files.Open(Number, pdf.string(), platform::OpenMode::Output));
  files.KeepOnlyWhenClosed(Number);
  int pages = 0;
  {
    LetterPdf letters(files, Number, platform::Paper::A4, letter, settings, "31 December 2026");
    for (int n : employers) letters.Add(Employer(n));
    ASSERT_TRUE(letters.Finish());
    pages = letters.Pages();
  }
  ASSERT_TRUE(files.Close(Number));

  const std::vector<PdfPage> read = testing_support::ReadPdfPages(pdf);
  ASSERT_EQ(static_cast<int>(read.size()), pages);
  ASSERT_EQ(read.size() % employers.size(), 0u);
  const std::size_t each = read.size() / employers.size();
  ASSERT_GE(each, 3u);
  for (std::size_t i = 0; i < employers.size(); ++i) {
    // Each letter begins on a page of its own with the sender's block and
    // its own employer's; its pages come after it, in order.
    const PdfPage& first = read[i * each];
    std::string words;
    for (const PdfWord& word : first.words) words += word.text + " ";
    EXPECT_EQ(words.rfind("Jo Bloggs Townsville 31 December 2026 ", 0), 0u)
        << i + 1 << ": " << words;
    EXPECT_NE(words.find("Works " + std::to_string(employers[i]) + " " +
                         std::to_string(employers[i]) + " Elm St"),
              std::string::npos)
        << i + 1 << ": " << words;
    for (std::size_t page = 0; page < each; ++page) {
      for (const PdfWord& word : read[i * each + page].words) {
        EXPECT_GE(word.xMin, 72.0 - 0.5) << word.text;
        EXPECT_LE(word.xMax, read[i * each + page].width - 72.0 + 0.5) << word.text;
      }
    }
  }
  for (std::size_t page = 0; page < each; ++page) {
    EXPECT_TRUE(
        testing_support::SamePdfPage(read[(employers.size() - 1) * each + page], read[page]))
        << "page " << page + 1;
  }
}

}  // namespace
}  // namespace app

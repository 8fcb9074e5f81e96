// SPDX-License-Identifier: MIT
// Texts drawn as cells (PdfPages::Cell, from the layouts the document keeps,
// shown together with the glyphs before them in the same face), and as
// cells shown by the document's own thread, against the same texts drawn as
// paragraphs (laid out and shown one by one), read back with poppler: the
// same words in the same boxes and the same text in the same order, for a
// one-line text, a text broken into two lines, accented Latin, Greek and
// Cyrillic, right-to-left text in a fallback face, ligatures, a
// right-aligned text and two paragraphs in one text; and the same again
// when every cell comes from the kept layouts. A page recorder on another
// thread measures the same heights. A document let go unfinished while its
// thread has pages waiting.
#include "platform/PdfPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/PdfReading.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tmux.h"

namespace platform {
namespace {

using testing_support::PdfPage;
using testing_support::PdfWord;

struct Case {
  const char* text;
  double width;
  bool bold;
  TextAlign align;
};

const Case Cases[] = {
    {"Company 25 Ltd", 120.0, false, TextAlign::Left},
    // Broken into two lines in its column.
    {"25 Main Street, Springfield, IL 62701", 110.0, false, TextAlign::Left},
    {"Ann \xC3\x86rcher, Stra\xC3\x9F"
     "e 5, \xC5\x81\xC3\xB3\x64\xC5\xBA, Fran\xC3\xA7ois M\xC3\xBCller",
     300.0, false, TextAlign::Left},
    {"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
     300.0, true, TextAlign::Left},
    // Hebrew and Arabic: right to left, in a face the serif one falls back to.
    {"Shalom \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D and "
     "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 end",
     300.0, false, TextAlign::Left},
    {"Office staff: the fine firm's affiliate", 300.0, false, TextAlign::Left},
    {"Page 3 of 12", 500.0, false, TextAlign::Right},
    {"mailed application", 60.0, true, TextAlign::Left},
    {"first paragraph\nsecond paragraph", 300.0, false, TextAlign::Left},
};

constexpr double PageWidth = 842.0, PageHeight = 595.0, Left = 40.0, Top = 40.0, Size = 7.5;

enum class Drawn { Paragraphs, Cells, CellsOnAThread };

// A document of two pages, each with every case one below the other: drawn
// as paragraphs, or as cells (shown on the document's thread: with one of
// the second page's texts drawn as paragraphs in the midst, which waits for
// the thread). `heights` gets what ParagraphsHeight gave for each case (on
// the first page), and `drawn` how far Paragraphs went down.
void Write(const std::filesystem::path& pdf, Drawn how, std::vector<double>& heights,
           std::vector<double>& drawn) {
  FileTable files;
  constexpr int Number = 1;
  ASSERT_TRUE(files.Open(Number, pdf.string(), OpenMode::Output));
  {
    PdfPages document(files, Number, PageWidth, PageHeight, true);
    if (how == Drawn::CellsOnAThread) document.ShowOnAThread();
    const PageBand whole{0.0, PageHeight * 2};
    for (int page = 0; page < 2; ++page) {
      double y = Top;
      for (const Case& c : Cases) {
        const double height = document.ParagraphsHeight(c.width, Size, c.text, c.bold);
        if (page == 0) heights.push_back(height);
        const bool inTheMidst = page == 1 && &c == &Cases[4];
        if (how != Drawn::Paragraphs && !inTheMidst) {
          document.Cell(Left, y, c.width, Size, c.text, c.bold, c.align);
        } else {
          const double end =
              document.Paragraphs(Left, y, c.width, whole, Size, c.text, c.bold, c.align);
          if (how == Drawn::Paragraphs && page == 0) drawn.push_back(end - y);
        }
        y += height + 6.0;
      }
      // A rule between the texts ends the glyphs shown together.
      document.Frame(Left, y, 200.0, 0.0);
      document.EndPage();
    }
    ASSERT_TRUE(document.Finish());
  }
  ASSERT_TRUE(files.Close(Number));
}

std::string Text(const std::filesystem::path& pdf) {
  return testing_support::RunCommand("pdftotext " + testing_support::ShellQuote(pdf.string()) +
                                     " - 2>&1");
}

TEST(PdfPages, CellsAreTheParagraphsGlyphsInTheSamePlacesAndReadTheSame) {
  if (!testing_support::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
  if (!MissingPdfFont(true).empty()) GTEST_SKIP() << MissingPdfFont(true) << " is not installed";
  testing_support::TempDir dir;
  const std::filesystem::path direct = dir.path() / "direct.pdf", kept = dir.path() / "kept.pdf",
                              threaded = dir.path() / "threaded.pdf";
  std::vector<double> directHeights, keptHeights, threadedHeights, drawn, none;
  Write(direct, Drawn::Paragraphs, directHeights, drawn);
  Write(kept, Drawn::Cells, keptHeights, none);
  Write(threaded, Drawn::CellsOnAThread, threadedHeights, none);

  // Measured from the kept layouts as laid out directly.
  ASSERT_EQ(drawn.size(), std::size(Cases));
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    EXPECT_DOUBLE_EQ(directHeights[k], drawn[k]) << Cases[k].text;
    EXPECT_DOUBLE_EQ(keptHeights[k], drawn[k]) << Cases[k].text;
  }
  // Measured on another thread with its own faces, as a long report's rows are.
  std::vector<double> recorded, again;
  std::thread([&] {
    PageRecorder recorder(PageWidth, PageHeight);
    if (!recorder.Available()) return;
    for (const Case& c : Cases)
      recorded.push_back(recorder.ParagraphsHeight(c.width, Size, c.text, c.bold));
    // Again, from what it kept.
    for (const Case& c : Cases)
      again.push_back(recorder.ParagraphsHeight(c.width, Size, c.text, c.bold));
  }).join();
  EXPECT_EQ(recorded, directHeights);
  EXPECT_EQ(again, directHeights);
  EXPECT_GT(directHeights[1], 1.8 * directHeights[0]) << "the address is on two lines";
  EXPECT_GT(directHeights[8], 1.8 * directHeights[0]) << "two paragraphs";

  const std::vector<PdfPage> a = testing_support::ReadPdfPages(direct);
  const std::vector<PdfPage> b = testing_support::ReadPdfPages(kept);
  const std::vector<PdfPage> c = testing_support::ReadPdfPages(threaded);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  ASSERT_EQ(c.size(), 2u);
  for (std::size_t page = 0; page < 2; ++page) {
    EXPECT_TRUE(testing_support::SamePdfPage(a[page], b[page])) << "page " << page + 1;
    EXPECT_TRUE(testing_support::SamePdfPage(a[page], c[page])) << "page " << page + 1;
  }
  EXPECT_EQ(threadedHeights, keptHeights);
  // In the reading order of the text as copied.
  const std::string text = Text(kept);
  EXPECT_EQ(text, Text(direct));
  EXPECT_EQ(Text(threaded), text);
  std::size_t at = 0;
  for (const char* expected :
       {"Company 25 Ltd", "25 Main Street, Springfield,", "62701",
        "Ann \xC3\x86rcher, Stra\xC3\x9F"
        "e 5, \xC5\x81\xC3\xB3\x64\xC5\xBA, Fran\xC3\xA7ois M\xC3\xBCller",
        "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "Office staff: the fine firm's affiliate",
        "Page 3 of 12", "first paragraph", "second paragraph", "Company 25 Ltd"}) {
    const std::size_t found = text.find(expected, at);
    ASSERT_NE(found, std::string::npos) << expected << " after " << at << " in\n" << text;
    at = found;
  }
  // The wrapped address: its second line below its first; the right-aligned
  // text against its right end.
  const PdfWord* main = nullptr;
  const PdfWord* zip = nullptr;
  const PdfWord* twelve = nullptr;
  for (const PdfWord& word : b[0].words) {
    if (word.text == "Main") main = &word;
    if (word.text == "62701") zip = &word;
    if (word.text == "12") twelve = &word;
  }
  ASSERT_TRUE(main != nullptr && zip != nullptr && twelve != nullptr);
  EXPECT_GT(zip->yMin, main->yMax - 0.5);
  EXPECT_NEAR(twelve->xMax, Left + 500.0, 1.0);
}

// Let go with pages waiting for the thread, the document writes nothing
// more (its faces and thread let go, which the sanitizer build checks) and
// the file is not put in place.
TEST(PdfPages, ADocumentLetGoUnfinishedWithPagesWaitingForItsThread) {
  if (!MissingPdfFont(true).empty()) GTEST_SKIP() << MissingPdfFont(true) << " is not installed";
  testing_support::TempDir dir;
  const std::filesystem::path pdf = dir.path() / "unfinished.pdf";
  FileTable files;
  constexpr int Number = 1;
  ASSERT_TRUE(files.Open(Number, pdf.string(), OpenMode::Output));
  files.KeepOnlyWhenClosed(Number);
  {
    PdfPages document(files, Number, PageWidth, PageHeight, true);
    document.ShowOnAThread();
    for (int page = 0; page < 40; ++page) {
      for (int row = 0; row < 40; ++row) {
        document.Cell(Left, Top + row * 12.0, 300.0, Size, "Row " + std::to_string(row), false,
                      TextAlign::Left);
      }
      document.Frame(Left, Top, 300.0, 0.0);
      document.EndPage();
    }
    EXPECT_EQ(document.PagesEnded(), 40);
  }
  files.Discard(Number);
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace platform

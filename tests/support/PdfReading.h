// SPDX-License-Identifier: MIT
// What a PDF holds, read back with poppler's tools: the pages with their
// sizes and the boxes of their words (`pdftotext -bbox`), and the fonts
// (`pdffonts`). Measurements in points from the top left corner of a page.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct PdfWord {
  std::string text;
  double xMin, yMin, xMax, yMax;
};

struct PdfPage {
  double width = 0.0, height = 0.0;
  std::vector<PdfWord> words;
};

// Whether the tools are installed.
bool PdfToolsAvailable();

// The pages of `pdf`; none when it cannot be read.
std::vector<PdfPage> ReadPdfPages(const std::filesystem::path& pdf);

// Whether two pages hold the same words in the same places (to a hundredth
// of a point: the documents' coordinates are written rounded).
::testing::AssertionResult SamePdfPage(const PdfPage& a, const PdfPage& b);

// What `pdffonts` says of `pdf`.
std::string PdfFonts(const std::filesystem::path& pdf);

}  // namespace testing_support

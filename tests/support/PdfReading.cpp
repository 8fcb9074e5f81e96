// SPDX-License-Identifier: MIT
// A PDF read back with poppler's tools: `pdftotext -bbox` prints an XHTML
// page per page (<page width=".." height="..">) with one element per word
// (<word xMin=".." yMin=".." xMax=".." yMax="..">text</word>).
#include "tests/support/PdfReading.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "tests/support/Tmux.h"

namespace testing_support {

namespace {

std::string Unescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities) {
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1)) {
      text.replace(at, std::string(entity).size(), plain);
    }
  }
  return text;
}

}  // namespace

bool PdfToolsAvailable() {
  return RunCommand("command -v pdftotext && command -v pdffonts && echo found").find("found") !=
         std::string::npos;
}

std::vector<PdfPage> ReadPdfPages(const std::filesystem::path& pdf) {
  const std::string xhtml = RunCommand("pdftotext -bbox " + ShellQuote(pdf.string()) + " - 2>&1");
  static const std::regex element(
      R"re(<page width="([0-9.]+)" height="([0-9.]+)">|<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<PdfPage> pages;
  for (std::sregex_iterator it(xhtml.begin(), xhtml.end(), element), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
    } else if (!pages.empty()) {
      pages.back().words.push_back(
          {Unescaped(m[7]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), std::stod(m[6])});
    }
  }
  return pages;
}

::testing::AssertionResult SamePdfPage(const PdfPage& a, const PdfPage& b) {
  if (a.words.size() != b.words.size()) {
    return ::testing::AssertionFailure() << a.words.size() << " words against " << b.words.size();
  }
  for (std::size_t i = 0; i < a.words.size(); ++i) {
    const PdfWord& x = a.words[i];
    const PdfWord& y = b.words[i];
    const double off = std::max({std::abs(x.xMin - y.xMin), std::abs(x.yMin - y.yMin),
                                 std::abs(x.xMax - y.xMax), std::abs(x.yMax - y.yMax)});
    if (x.text != y.text || off > 0.01) {
      return ::testing::AssertionFailure()
             << "word " << i + 1 << ": " << x.text << " at " << x.xMin << "," << x.yMin
             << " against " << y.text << " at " << y.xMin << "," << y.yMin;
    }
  }
  return ::testing::AssertionSuccess();
}

std::string PdfFonts(const std::filesystem::path& pdf) {
  return RunCommand("pdffonts " + ShellQuote(pdf.string()) + " 2>&1");
}

}  // namespace testing_support

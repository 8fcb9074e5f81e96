// SPDX-License-Identifier: MIT
// The label device names that choose PDF label sheets.
#include "app/LabelPdf.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(LabelPdf, NamesEndingInPdfExceptPrintQueues) {
  struct Case {
    const char* name;
    bool pdf;
  } cases[] = {
      {"labels.pdf", true},
      {"/home/ann/Labels.PDF", true},
      {"x.Pdf", true},
      {"labels.prn", false},
      {"labels.pdf.txt", false},
      {"labelspdf", false},
      {"", false},
      {"/dev/usb/lp0", false},
      {"lp:", false},
      {"lp:labels.pdf", false},
      {"./lp:labels.pdf", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPdfName(c.name), c.pdf) << '"' << c.name << '"';
}

}  // namespace
}  // namespace app

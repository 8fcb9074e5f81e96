// SPDX-License-Identifier: MIT
// The work-search report as a printable PDF: landscape pages of the
// system's paper (A4 or US Letter, platform/PaperSize.h), the title with the
// user's name and the days, the introduction (claim weeks, rule, minimum),
// then for each claim week its heading, a table of its contacts (mark,
// date, employer, address, contact, person, method, position, result; the
// table's header stands again at the top of every page it runs on to), and
// its totals; then the weeks ahead and the end note. Every page ends with
// "Page N of M". Texts are laid out with the letters' paragraphs (the layout
// library over the PDF library), each cell broken into lines within its
// column; a row is never split across pages.
#pragma once

#include "app/WorkReport.h"
#include "platform/Files.h"
#include "platform/PaperSize.h"

namespace app {

// Writes the report as a PDF to file `number` of `files`, open as an Output
// file, and closes it; the file is put in place only when it is whole.
// False (the old file kept) when it could not be made: the PDF libraries
// missing (73) or a write failed, each told to the handler.
bool WriteReportPdf(platform::FileTable& files, int number, const WorkReport& report,
                    platform::Paper paper);

}  // namespace app

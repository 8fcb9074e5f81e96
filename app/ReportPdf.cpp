// SPDX-License-Identifier: MIT
// The work-search report as a PDF (see ReportPdf.h). The report is laid out
// twice, the same way: first only to count its pages, every text measured,
// so that the number of pages is known before the first is drawn; then
// drawn page by page as it is laid out again. The document keeps each
// text's layout, so the second time measures and draws the texts laid out
// the first (a year of cells is far too much to keep as pages to draw);
// cairo's calls for the drawn pages go on on the document's own thread.
#include "app/ReportPdf.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/ReportFormats.h"
#include "platform/PaperSize.h"
#include "platform/PdfPages.h"

namespace app {

namespace {

// Points (1/72 inch).
constexpr double Margin = 36.0;
constexpr double FooterHeight = 18.0;
constexpr double TitleSize = 14.0;
constexpr double TextSize = 9.0;
constexpr double CellSize = 7.5;
constexpr double CellGap = 4.0;
constexpr double RowGap = 3.0;

constexpr std::array<const char*, 9> Headings = {
    "", "Date", "Employer", "Address", "Contact", "Person", "Method", "Position", "Result"};
// The columns' shares of the width the mark and the date leave.
constexpr std::array<double, 7> Shares = {0.16, 0.2, 0.17, 0.11, 0.1, 0.11, 0.15};
constexpr double MarkWidth = 10.0, DateWidth = 46.0;

// The report laid out on pages: with `total` pages (counted before) drawn on
// the document, with none only counted.
class Layout {
 public:
  Layout(platform::PdfPages& pages, double width, double height, int total)
      : pages_(pages), width_(width), height_(height), total_(total) {
    double x = Margin;
    const double rest = width - 2 * Margin - MarkWidth - DateWidth - CellGap * 8;
    columns_[0] = {x, MarkWidth};
    x += MarkWidth + CellGap;
    columns_[1] = {x, DateWidth};
    x += DateWidth + CellGap;
    for (std::size_t k = 0; k < Shares.size(); ++k) {
      columns_[k + 2] = {x, rest * Shares[k]};
      x += rest * Shares[k] + CellGap;
    }
    // The page number's line ends on the bottom margin.
    footerTop_ = height - Margin - pages_.ParagraphsHeight(Usable(), CellSize, "Page", false);
  }

  // A paragraph across the page, on a new page when it does not fit.
  void Line(const std::string& text, double size, bool bold, double gapAfter) {
    const double height = pages_.ParagraphsHeight(Usable(), size, text, bold);
    if (y_ + height > Bottom()) NewPage();
    Add(Margin, Usable(), size, bold, text);
    y_ += height + gapAfter;
  }

  // A week: its heading, the table and its totals.
  void Week(const WorkReport& report, const ReportWeek& week) {
    y_ += 6.0;
    // The heading is not left alone at the foot of a page.
    const double heading =
        pages_.ParagraphsHeight(Usable(), TextSize + 1, WeekHeadingText(week), true);
    if (y_ + heading + 3 * (CellSize + 4) > Bottom()) NewPage();
    Add(Margin, Usable(), TextSize + 1, true, WeekHeadingText(week));
    y_ += heading + 2.0;
    inTable_ = true;
    TableHeader();
    for (const ReportRow& row : week.rows) {
      const RowCells cells = CellsOf(report, row);
      const std::array<std::string, 9> texts = {
          row.counts ? "" : "*", DayText(row.day), cells.employer, cells.address, cells.contact,
          cells.person,          cells.method,     cells.position, row.result};
      double height = 0.0;
      for (std::size_t k = 0; k < texts.size(); ++k) {
        height =
            std::max(height, pages_.ParagraphsHeight(columns_[k].width, CellSize, texts[k], false));
      }
      if (y_ + height > Bottom()) NewPage();
      for (std::size_t k = 0; k < texts.size(); ++k) {
        if (!texts[k].empty()) Add(columns_[k].x, columns_[k].width, CellSize, false, texts[k]);
      }
      y_ += height + RowGap;
    }
    inTable_ = false;
    Line(WeekTotalsText(week, report.settings), TextSize, true, 4.0);
  }

  // Ends the last page; the number of pages.
  int Finish() {
    EndOfPage();
    return page_;
  }

 private:
  struct Column {
    double x = 0.0, width = 0.0;
  };

  double Usable() const { return width_ - 2 * Margin; }
  double Bottom() const { return height_ - Margin - FooterHeight; }

  bool Drawing() const { return total_ > 0; }

  // A text at the line at hand.
  void Add(double x, double width, double size, bool bold, const std::string& text) {
    if (Drawing()) pages_.Cell(x, y_, width, size, text, bold, platform::TextAlign::Left);
  }

  // The page's number at its foot, and its end.
  void EndOfPage() {
    if (!Drawing()) return;
    const std::string footer = "Page " + std::to_string(page_) + " of " + std::to_string(total_);
    pages_.Cell(Margin, footerTop_, Usable(), CellSize, footer, false, platform::TextAlign::Right);
    pages_.EndPage();
  }

  void NewPage() {
    EndOfPage();
    ++page_;
    y_ = Margin;
    if (inTable_) TableHeader();
  }

  void TableHeader() {
    double height = 0.0;
    for (std::size_t k = 0; k < Headings.size(); ++k) {
      height =
          std::max(height, pages_.ParagraphsHeight(columns_[k].width, CellSize, Headings[k], true));
    }
    if (y_ + 2 * height > Bottom()) NewPage();
    for (std::size_t k = 0; k < Headings.size(); ++k) {
      if (*Headings[k] != '\0') Add(columns_[k].x, columns_[k].width, CellSize, true, Headings[k]);
    }
    y_ += height + 1.0;
    if (Drawing()) pages_.Frame(Margin, y_, Usable(), 0.0);
    y_ += 2.0;
  }

  platform::PdfPages& pages_;
  double width_, height_;
  int total_;
  std::array<Column, 9> columns_{};
  double footerTop_ = 0.0;
  // The page at hand, from 1.
  int page_ = 1;
  double y_ = Margin;
  bool inTable_ = false;
};

// Lays the report out on `layout`; the number of its pages.
int LayOut(Layout& layout, const WorkReport& report) {
  const std::vector<std::string> intro = IntroductionLines(report);
  for (std::size_t k = 0; k < intro.size(); ++k) {
    layout.Line(intro[k], k == 0 ? TitleSize : TextSize, k == 0, k == 0 ? 6.0 : 2.0);
  }
  for (const ReportWeek& week : report.weeks) layout.Week(report, week);
  if (!report.ahead.empty()) {
    layout.Line("", TextSize, false, 0.0);
    layout.Line(AheadHeading(report), TextSize + 1, true, 3.0);
    for (const AheadWeek& week : report.ahead)
      layout.Line(AheadText(week, report.settings), TextSize, false, 1.0);
  }
  const std::vector<std::string> note = EndNoteLines(report);
  if (!note.empty()) layout.Line("", TextSize, false, 0.0);
  for (const std::string& line : note) layout.Line(line, TextSize, false, 1.0);
  return layout.Finish();
}

}  // namespace

bool WriteReportPdf(platform::FileTable& files, int number, const WorkReport& report,
                    platform::Paper paper) {
  files.KeepOnlyWhenClosed(number);
  // Landscape: the paper's long side across.
  const double width = platform::PagePoints(paper).height;
  const double height = platform::PagePoints(paper).width;
  platform::PdfPages document(files, number, width, height, true);

  Layout counting(document, width, height, 0);
  const int pages = LayOut(counting, report);
  // cairo's work for the pages goes on beside the laying out of the next.
  document.ShowOnAThread();
  Layout drawing(document, width, height, pages);
  LayOut(drawing, report);
  if (!document.Finish()) {
    files.Discard(number);
    return false;
  }
  return files.Close(number);
}

}  // namespace app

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
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/ReportFormats.h"
#include "platform/PaperSize.h"
#include "platform/PdfPages.h"
#include "platform/Threads.h"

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
// The threads that measure a long report's rows, each with faces of its
// own, and the rows from which they are worth starting.
constexpr unsigned MostMeasuring = 4;
constexpr std::size_t MeasuredOnThreads = 256;

struct Column {
  double x = 0.0, width = 0.0;
};
using Columns = std::array<Column, 9>;

// The table's columns on a page `width` wide.
Columns ColumnsOf(double width) {
  Columns columns;
  double x = Margin;
  const double rest = width - 2 * Margin - MarkWidth - DateWidth - CellGap * 8;
  columns[0] = {x, MarkWidth};
  x += MarkWidth + CellGap;
  columns[1] = {x, DateWidth};
  x += DateWidth + CellGap;
  for (std::size_t k = 0; k < Shares.size(); ++k) {
    columns[k + 2] = {x, rest * Shares[k]};
    x += rest * Shares[k] + CellGap;
  }
  return columns;
}

// The texts of a row's cells, column by column.
std::array<std::string, 9> RowTexts(const WorkReport& report, const ReportRow& row) {
  RowCells cells = CellsOf(report, row);
  return {row.counts ? "" : "*",    DayText(row.day),          std::move(cells.employer),
          std::move(cells.address), std::move(cells.contact),  std::move(cells.person),
          std::move(cells.method),  std::move(cells.position), row.result};
}

// The height of a row: its tallest cell's, as `measure` measures a cell.
template <typename Measure>
double RowHeight(const Columns& columns, const std::array<std::string, 9>& texts, Measure measure) {
  double height = 0.0;
  for (std::size_t k = 0; k < texts.size(); ++k)
    height = std::max(height, measure(columns[k].width, texts[k]));
  return height;
}

// The heights of the report's rows, week after week. Many rows are measured
// in up to MostMeasuring shares, the rows of one employer in one share so
// that each text is laid out in one: the first on `document` (whose kept
// layouts then serve the drawing), each other on a thread of its own with
// faces of its own (a page recorder's). Where no thread can be started, the
// rows are measured on `document`.
std::vector<double> RowHeights(platform::PdfPages& document, const WorkReport& report,
                               const Columns& columns, double width, double height) {
  std::vector<const ReportRow*> rows;
  for (const ReportWeek& week : report.weeks) {
    for (const ReportRow& row : week.rows) rows.push_back(&row);
  }
  std::vector<double> heights(rows.size(), -1.0);
  const unsigned shares =
      rows.size() < MeasuredOnThreads
          ? 1
          : std::min(MostMeasuring, std::max(1u, std::thread::hardware_concurrency()));
  const auto share = [&](std::size_t n) {
    const ContactDetails& details = report.details[static_cast<std::size_t>(rows[n]->details)];
    return std::hash<std::string>{}(details.company.empty() ? details.personnel : details.company) %
           shares;
  };
  // The threads take no signal: the program's go to the thread that writes
  // the report. The shares of those that cannot start are measured below.
  std::vector<std::thread> measuring =
      platform::StartThreadsWithoutSignals(shares - 1, [&](unsigned thread) {
        const unsigned t = thread + 1;
        platform::PageRecorder recorder(width, height);
        if (!recorder.Available()) return;
        for (std::size_t n = 0; n < rows.size(); ++n) {
          if (share(n) != t) continue;
          heights[n] = RowHeight(
              columns, RowTexts(report, *rows[n]), [&](double cellWidth, const std::string& text) {
                return recorder.ParagraphsHeight(cellWidth, CellSize, text, false);
              });
        }
      });
  const auto measure = [&](double cellWidth, const std::string& text) {
    return document.ParagraphsHeight(cellWidth, CellSize, text, false);
  };
  for (std::size_t n = 0; n < rows.size(); ++n) {
    if (share(n) == 0) heights[n] = RowHeight(columns, RowTexts(report, *rows[n]), measure);
  }
  for (std::thread& thread : measuring) thread.join();
  // The shares of threads that could not be started or measure nothing.
  for (std::size_t n = 0; n < rows.size(); ++n) {
    if (heights[n] < 0.0) heights[n] = RowHeight(columns, RowTexts(report, *rows[n]), measure);
  }
  return heights;
}

// The report laid out on pages: with `total` pages (counted before) drawn on
// the document, with none only counted; its rows `rowHeights` high.
class Layout {
 public:
  Layout(platform::PdfPages& pages, double width, double height, int total, const Columns& columns,
         const std::vector<double>& rowHeights)
      : pages_(pages),
        width_(width),
        height_(height),
        total_(total),
        columns_(columns),
        rowHeights_(rowHeights) {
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
      const double height = rowHeights_[nextRow_++];
      if (y_ + height > Bottom()) NewPage();
      if (Drawing()) {
        const std::array<std::string, 9> texts = RowTexts(report, row);
        for (std::size_t k = 0; k < texts.size(); ++k) {
          if (!texts[k].empty()) Add(columns_[k].x, columns_[k].width, CellSize, false, texts[k]);
        }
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
  const Columns& columns_;
  const std::vector<double>& rowHeights_;
  std::size_t nextRow_ = 0;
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

  const Columns columns = ColumnsOf(width);
  const std::vector<double> rowHeights = RowHeights(document, report, columns, width, height);
  Layout counting(document, width, height, 0, columns, rowHeights);
  const int pages = LayOut(counting, report);
  // cairo's work for the pages goes on beside the laying out of the next.
  document.ShowOnAThread();
  Layout drawing(document, width, height, pages, columns, rowHeights);
  LayOut(drawing, report);
  if (!document.Finish()) {
    files.Discard(number);
    return false;
  }
  return files.Close(number);
}

}  // namespace app

// SPDX-License-Identifier: MIT
// The work-search report as a PDF (see ReportPdf.h). The pages are laid out
// first, every text measured, so that the number of pages is known before
// the first is drawn; then each page is drawn from its list.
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

// One text to draw: where, how big, and as what.
struct Piece {
  double x = 0.0, y = 0.0, width = 0.0, size = TextSize;
  bool bold = false;
  std::string text;
};

// A rule under the table's header.
struct Rule {
  double x = 0.0, y = 0.0, width = 0.0;
};

struct Page {
  std::vector<Piece> pieces;
  std::vector<Rule> rules;
};

class Layout {
 public:
  Layout(platform::PdfPages& pages, double width, double height)
      : pages_(pages), width_(width), height_(height) {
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
    NewPage();
  }

  // A paragraph across the page, on a new page when it does not fit.
  void Line(const std::string& text, double size, bool bold, double gapAfter) {
    const double height = pages_.ParagraphsHeight(Usable(), size, text, bold);
    if (y_ + height > Bottom()) NewPage();
    Add({Margin, y_, Usable(), size, bold, text});
    y_ += height + gapAfter;
  }

  // A week: its heading, the table and its totals.
  void Week(const WorkReport& report, const ReportWeek& week) {
    y_ += 6.0;
    // The heading is not left alone at the foot of a page.
    const double heading =
        pages_.ParagraphsHeight(Usable(), TextSize + 1, WeekHeadingText(week), true);
    if (y_ + heading + 3 * (CellSize + 4) > Bottom()) NewPage();
    Add({Margin, y_, Usable(), TextSize + 1, true, WeekHeadingText(week)});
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
        if (!texts[k].empty())
          Add({columns_[k].x, y_, columns_[k].width, CellSize, false, texts[k]});
      }
      y_ += height + RowGap;
    }
    inTable_ = false;
    Line(WeekTotalsText(week, report.settings), TextSize, true, 4.0);
  }

  std::vector<Page>& Pages() { return pages; }

 private:
  struct Column {
    double x = 0.0, width = 0.0;
  };

  double Usable() const { return width_ - 2 * Margin; }
  double Bottom() const { return height_ - Margin - FooterHeight; }

  void Add(Piece piece) { pages.back().pieces.push_back(std::move(piece)); }

  void NewPage() {
    pages.emplace_back();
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
      if (*Headings[k] != '\0')
        Add({columns_[k].x, y_, columns_[k].width, CellSize, true, Headings[k]});
    }
    y_ += height + 1.0;
    pages.back().rules.push_back({Margin, y_, Usable()});
    y_ += 2.0;
  }

  platform::PdfPages& pages_;
  double width_, height_;
  std::array<Column, 9> columns_{};
  double y_ = Margin;
  bool inTable_ = false;

 public:
  std::vector<Page> pages;
};

}  // namespace

bool WriteReportPdf(platform::FileTable& files, int number, const WorkReport& report,
                    platform::Paper paper) {
  files.KeepOnlyWhenClosed(number);
  // Landscape: the paper's long side across.
  const double width = platform::PagePoints(paper).height;
  const double height = platform::PagePoints(paper).width;
  platform::PdfPages document(files, number, width, height, true);

  Layout layout(document, width, height);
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

  const std::vector<Page>& pages = layout.Pages();
  const platform::PageBand whole{0.0, height * 2};
  // The page number's line ends on the bottom margin.
  const double footerTop =
      height - Margin - document.ParagraphsHeight(width - 2 * Margin, CellSize, "Page", false);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (const Piece& piece : pages[p].pieces) {
      document.Paragraphs(piece.x, piece.y, piece.width, whole, piece.size, piece.text, piece.bold,
                          platform::TextAlign::Left);
    }
    for (const Rule& rule : pages[p].rules) document.Frame(rule.x, rule.y, rule.width, 0.0);
    const std::string footer =
        "Page " + std::to_string(p + 1) + " of " + std::to_string(pages.size());
    document.Paragraphs(Margin, footerTop, width - 2 * Margin, whole, CellSize, footer, false,
                        platform::TextAlign::Right);
    document.EndPage();
  }
  if (!document.Finish()) {
    files.Discard(number);
    return false;
  }
  return files.Close(number);
}

}  // namespace app

// SPDX-License-Identifier: MIT
// A PDF document drawn page by page, for the label sheets and the letters:
// text in one sans-serif face (regular or bold) and thin frames, and for the
// letters paragraphs laid out in a serif face (broken into lines, aligned,
// justified, with fallback faces for characters the face lacks), measured
// in points (1/72 inch) from the top left corner of the page. The PDF's bytes go out
// through the file table as they are made, to a file opened there (an Output
// file, so that the document is put in place whole or not at all); the face
// is embedded in the document. A failure of a write is the file table's: it
// goes to the failure handler when a page or the document ends, and nothing
// more is written to the file. Where the PDF library (or, for a document of
// paragraphs, the layout library) cannot be loaded, the start of a document
// reports "Advanced feature unavailable" (73), nothing is drawn or written,
// and Finish is false.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

// A line of the layout library's (its header is not included here: the
// library is loaded at run time).
struct _PangoLayoutLine;

namespace platform {

// The face's measurements for a size of 1 point: the advance width of a
// text, the height above and below the baseline.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual double Width(std::string_view utf8, bool bold) const = 0;
  virtual double Ascent() const = 0;
  virtual double Descent() const = 0;
};

// How the lines of a paragraph stand between its margins.
enum class TextAlign { Left, Right, Justify };

// The part of every page that paragraphs may fill: from `top` down to `bottom`.
struct PageBand {
  double top = 0.0;
  double bottom = 0.0;
};

// The family of the faces the documents are drawn in ("DejaVu Sans"; with
// `paragraphs` also "DejaVu Serif") that the system's fonts lack, or ""
// when both are there: without it, fontconfig would hand over another face,
// and every letter outside ASCII could come out as an empty box. Asked of
// fontconfig (loaded on the first use, as the PDF library is).
std::string MissingPdfFont(bool paragraphs);

// Where paragraphs are laid out page after page: a document (PdfPages) or
// a recorder of pages (PageRecorder).
class ParagraphPages {
 public:
  virtual ~ParagraphPages() = default;
  // Lays out `utf8` (each of its lines a paragraph; an empty line stands
  // empty) in the serif face at `size` points, broken into lines `width`
  // wide from `x`, the first line's top at `y`. A line that would reach
  // below band.bottom goes to a new page, at band.top. Returns where the
  // last line ends below (on the page then at hand).
  virtual double Paragraphs(double x, double y, double width, const PageBand& band, double size,
                            std::string_view utf8, bool bold, TextAlign align) = 0;
  // Ends the page; the next drawing starts a new one.
  virtual void EndPage() = 0;
};

// Pages a PageRecorder recorded, to be placed on a document's pages
// (PdfPages::Place). They may be placed on another thread than the one
// that recorded them.
class RecordedPages {
 public:
  RecordedPages();
  RecordedPages(RecordedPages&& other) noexcept;
  RecordedPages& operator=(RecordedPages&& other) noexcept;
  ~RecordedPages();
  int Count() const { return pages_; }

  struct Run;

 private:
  friend class PdfPages;
  friend class PageRecorder;
  void Release();
  std::vector<Run> runs_;
  int pages_ = 0;
};

class PdfPages : public TextMeasure, public ParagraphPages {
 public:
  // Starts a document whose pages are `width` x `height` points, written to
  // file `number` of `files`; with `paragraphs`, one that lays out Paragraphs.
  PdfPages(FileTable& files, int number, double width, double height, bool paragraphs = false);
  ~PdfPages() override;
  PdfPages(const PdfPages&) = delete;
  PdfPages& operator=(const PdfPages&) = delete;

  double Width(std::string_view utf8, bool bold) const override;
  double Ascent() const override;
  double Descent() const override;

  // Draws `utf8` starting at `x` on the baseline `baseline` in `size`
  // points, squeezed across to `squeeze` (1 is the face's own width).
  void Text(double x, double baseline, double size, std::string_view utf8, bool bold,
            double squeeze = 1.0);
  // Paragraphs (ParagraphPages::Paragraphs) on the document's pages. Needs
  // a document made with `paragraphs`.
  double Paragraphs(double x, double y, double width, const PageBand& band, double size,
                    std::string_view utf8, bool bold, TextAlign align) override;
  // Draws recorded pages: the first on the page at hand, each other on a
  // page of its own after it (the page before ended).
  void Place(const RecordedPages& pages);
  // The height that Paragraphs would fill with `utf8` laid out `width` wide
  // (left aligned), page breaks aside; 0 without a document of paragraphs.
  // Laid out once for its text and style, as for Cell.
  double ParagraphsHeight(double width, double size, std::string_view utf8, bool bold);
  // Draws `utf8` as Paragraphs would, the first line's top at `y`, without
  // page breaks (the caller measured it with ParagraphsHeight): the same
  // glyphs in the same places, from a layout kept for its text and style
  // (a document keeps a great many: the texts of a table that come again
  // are laid out once), shown with the glyphs drawn before it in the same
  // face at the next other drawing or the end of the page.
  void Cell(double x, double y, double width, double size, std::string_view utf8, bool bold,
            TextAlign align);
  // Draws the outline of a rectangle with a hairline.
  void Frame(double x, double y, double width, double height);
  // Ends the page; the next drawing starts a new one.
  void EndPage() override;
  // From now on, the cells, frames and page ends go to a thread of the
  // document's own that makes cairo's calls for them (most of a long
  // table's time: its pages' operators and their compression), while the
  // calling thread goes on laying out; Text, Paragraphs and Place wait until
  // it has shown everything, and Finish ends it. Where no thread can be
  // started, everything is drawn here as before.
  void ShowOnAThread();
  // The pages ended so far.
  int PagesEnded() const { return pagesEnded_; }
  // Ends the document and writes the rest of it. True when every byte went
  // out.
  bool Finish();

  // cairo's state and the bytes it made (reached by its write function);
  // none when the library could not be loaded.
  struct Cairo;

 private:
  // Writes the bytes made so far when there are `atLeast` of them.
  void WriteCollected(std::size_t atLeast);

  FileTable& files_;
  int number_;
  bool writeFailed_ = false;
  int pagesEnded_ = 0;
  std::unique_ptr<Cairo> cairo_;
};

// Paragraphs laid out and drawn away from the document, on pages that are
// recorded and then placed on the document's (PdfPages::Place), so that the
// laying out (most of a letter's time) can run on other threads while the
// document is written. A recorder is made and used on one thread; it lays
// out with that thread's own faces. Its pages are like a document's of
// paragraphs of the same size. It records nothing (Available is false)
// unless a document of paragraphs was started before, which loads the
// libraries (and reports when they cannot be loaded).
class PageRecorder : public ParagraphPages {
 public:
  PageRecorder(double width, double height);
  ~PageRecorder() override;
  PageRecorder(const PageRecorder&) = delete;
  PageRecorder& operator=(const PageRecorder&) = delete;

  bool Available() const { return cairo_ != nullptr; }
  // What PdfPages::ParagraphsHeight gives for the same text and style
  // (measured with this thread's faces; the heights kept, not the glyphs).
  double ParagraphsHeight(double width, double size, std::string_view utf8, bool bold);
  double Paragraphs(double x, double y, double width, const PageBand& band, double size,
                    std::string_view utf8, bool bold, TextAlign align) override;
  void EndPage() override;
  // The pages recorded since the last call, the one at hand included; the
  // next drawing starts a new page.
  RecordedPages TakePages();

 private:
  // Records the glyphs of `line`, its left end at `left` on the baseline `base`.
  void Record(::_PangoLayoutLine* line, double left, double base);

  std::unique_ptr<PdfPages::Cairo> cairo_;
  RecordedPages pages_;
};

}  // namespace platform

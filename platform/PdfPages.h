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

#include "platform/Files.h"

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

class PdfPages : public TextMeasure {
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
  // Lays out `utf8` (each of its lines a paragraph; an empty line stands
  // empty) in the serif face at `size` points, broken into lines `width`
  // wide from `x`, the first line's top at `y`. A line that would reach
  // below band.bottom goes to a new page, at band.top. Returns where the
  // last line ends below (on the page then at hand). Needs a document made
  // with `paragraphs`.
  double Paragraphs(double x, double y, double width, const PageBand& band, double size,
                    std::string_view utf8, bool bold, TextAlign align);
  // The height that Paragraphs would fill with `utf8` laid out `width` wide
  // (left aligned), page breaks aside; 0 without a document of paragraphs.
  double ParagraphsHeight(double width, double size, std::string_view utf8, bool bold);
  // Draws the outline of a rectangle with a hairline.
  void Frame(double x, double y, double width, double height);
  // Ends the page; the next drawing starts a new one.
  void EndPage();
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

}  // namespace platform

// SPDX-License-Identifier: MIT
// A PDF document drawn page by page, for the label sheets: text in one
// sans-serif face (regular or bold) and thin frames, measured in points
// (1/72 inch) from the top left corner of the page. The PDF's bytes go out
// through the file table as they are made, to a file opened there (an Output
// file, so that the document is put in place whole or not at all); the face
// is embedded in the document. A failure of a write is the file table's: it
// goes to the failure handler when a page or the document ends, and nothing
// more is written to the file. Where the PDF library cannot be loaded, the
// start of a document reports "Advanced feature unavailable" (73), nothing is
// drawn or written, and Finish is false.
#pragma once

#include <cstddef>
#include <memory>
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

class PdfPages : public TextMeasure {
 public:
  // Starts a document whose pages are `width` x `height` points, written to
  // file `number` of `files`.
  PdfPages(FileTable& files, int number, double width, double height);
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
  // Draws the outline of a rectangle with a hairline.
  void Frame(double x, double y, double width, double height);
  // Ends the page; the next drawing starts a new one.
  void EndPage();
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
  std::unique_ptr<Cairo> cairo_;
};

}  // namespace platform

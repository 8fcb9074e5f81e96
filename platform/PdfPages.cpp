// SPDX-License-Identifier: MIT
// The PDF document over cairo's PDF surface. The surface hands its bytes to
// a write function, which only collects them; they are written to the file
// table in pieces of at least WritePiece bytes after a page has ended, and
// the rest when the document ends, so that the file table (and its failure
// handler, which may end the program) is never reached from inside cairo.
// The face is cairo's "DejaVu Sans" (found through fontconfig), which the
// surface embeds as a subset. Measurements are taken unhinted at 1000
// points and scaled down.
#include "platform/PdfPages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

namespace platform {

namespace {

constexpr double MeasureSize = 1000.0;
constexpr std::size_t WritePiece = 256 * 1024;
constexpr double HairLine = 0.5;
constexpr const char* Family = "DejaVu Sans";

}  // namespace

struct PdfPages::Cairo {
  cairo_surface_t* surface = nullptr;
  cairo_t* context = nullptr;
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
  // The faces at MeasureSize, for measuring.
  cairo_scaled_font_t* regularMeasure = nullptr;
  cairo_scaled_font_t* boldMeasure = nullptr;
  double ascent = 0.0;
  double descent = 0.0;
  // Set when the document is let go unfinished: nothing more goes out.
  bool discarding = false;
  // The bytes made and not yet written.
  std::string collected;
};

namespace {

cairo_status_t WriteOut(void* closure, const unsigned char* data, unsigned int length) {
  auto* cairo = static_cast<PdfPages::Cairo*>(closure);
  if (!cairo->discarding) cairo->collected.append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void SelectFace(cairo_t* context, cairo_font_face_t* face, double size) {
  cairo_set_font_face(context, face);
  cairo_set_font_size(context, size);
}

}  // namespace

PdfPages::PdfPages(FileTable& files, int number, double width, double height)
    : files_(files), number_(number), cairo_(std::make_unique<Cairo>()) {
  cairo_->surface = cairo_pdf_surface_create_for_stream(WriteOut, cairo_.get(), width, height);
  cairo_->context = cairo_create(cairo_->surface);
  cairo_->regular = cairo_toy_font_face_create(Family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_->bold = cairo_toy_font_face_create(Family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cairo_->context, options);
  cairo_font_options_destroy(options);
  SelectFace(cairo_->context, cairo_->bold, MeasureSize);
  cairo_->boldMeasure = cairo_scaled_font_reference(cairo_get_scaled_font(cairo_->context));
  SelectFace(cairo_->context, cairo_->regular, MeasureSize);
  cairo_->regularMeasure = cairo_scaled_font_reference(cairo_get_scaled_font(cairo_->context));
  cairo_font_extents_t extents{};
  cairo_font_extents(cairo_->context, &extents);
  cairo_->ascent = extents.ascent / MeasureSize;
  cairo_->descent = extents.descent / MeasureSize;
  cairo_set_source_rgb(cairo_->context, 0.0, 0.0, 0.0);
}

PdfPages::~PdfPages() {
  cairo_->discarding = true;
  cairo_scaled_font_destroy(cairo_->regularMeasure);
  cairo_scaled_font_destroy(cairo_->boldMeasure);
  cairo_destroy(cairo_->context);
  cairo_surface_destroy(cairo_->surface);
  cairo_font_face_destroy(cairo_->regular);
  cairo_font_face_destroy(cairo_->bold);
}

void PdfPages::WriteCollected(std::size_t atLeast) {
  std::string& collected = cairo_->collected;
  if (collected.empty() || collected.size() < atLeast) return;
  // After a failed write nothing more is written: the file is not put in place.
  if (!writeFailed_ && !files_.Write(number_, collected)) writeFailed_ = true;
  collected.clear();
}

double PdfPages::Width(std::string_view utf8, bool bold) const {
  const std::string text(utf8);
  cairo_text_extents_t extents{};
  cairo_scaled_font_text_extents(bold ? cairo_->boldMeasure : cairo_->regularMeasure, text.c_str(),
                                 &extents);
  return extents.x_advance / MeasureSize;
}

double PdfPages::Ascent() const { return cairo_->ascent; }
double PdfPages::Descent() const { return cairo_->descent; }

void PdfPages::Text(double x, double baseline, double size, std::string_view utf8, bool bold,
                    double squeeze) {
  cairo_t* context = cairo_->context;
  cairo_save(context);
  cairo_translate(context, x, baseline);
  cairo_scale(context, squeeze, 1.0);
  SelectFace(context, bold ? cairo_->bold : cairo_->regular, size);
  cairo_move_to(context, 0.0, 0.0);
  const std::string text(utf8);
  cairo_show_text(context, text.c_str());
  cairo_restore(context);
}

void PdfPages::Frame(double x, double y, double width, double height) {
  cairo_t* context = cairo_->context;
  cairo_save(context);
  cairo_set_line_width(context, HairLine);
  cairo_rectangle(context, x, y, width, height);
  cairo_stroke(context);
  cairo_restore(context);
}

void PdfPages::EndPage() {
  cairo_show_page(cairo_->context);
  WriteCollected(WritePiece);
}

bool PdfPages::Finish() {
  cairo_surface_finish(cairo_->surface);
  WriteCollected(0);
  return !writeFailed_ && cairo_surface_status(cairo_->surface) == CAIRO_STATUS_SUCCESS;
}

}  // namespace platform

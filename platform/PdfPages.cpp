// SPDX-License-Identifier: MIT
// The PDF document over cairo's PDF surface. The surface hands its bytes to
// a write function, which writes them to the file table; the face is cairo's
// "DejaVu Sans" (found through fontconfig), which the surface embeds as a
// subset. Measurements are taken unhinted at 1000 points and scaled down.
// The failure handler may end the program inside a write, that is inside
// cairo: the end is kept, cairo is told the write failed, and the end is
// passed on once cairo has returned.
#include "platform/PdfPages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <span>
#include <string>

namespace platform {

namespace {

constexpr double MeasureSize = 1000.0;
constexpr double HairLine = 0.5;
constexpr const char* Family = "DejaVu Sans";

}  // namespace

struct PdfPages::Cairo {
  cairo_surface_t* surface = nullptr;
  cairo_t* context = nullptr;
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
  double ascent = 0.0;
  double descent = 0.0;
  // Set when the document is let go unfinished: nothing more goes out.
  bool discarding = false;
  PdfPages* owner = nullptr;
};

namespace {

cairo_status_t WriteOut(void* closure, const unsigned char* data, unsigned int length) {
  auto* cairo = static_cast<PdfPages::Cairo*>(closure);
  return cairo->owner->WriteBytes(std::span<const uint8_t>(data, length))
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

void SelectFace(cairo_t* context, cairo_font_face_t* face, double size) {
  cairo_set_font_face(context, face);
  cairo_set_font_size(context, size);
}

}  // namespace

PdfPages::PdfPages(FileTable& files, int number, double width, double height)
    : files_(files), number_(number), cairo_(std::make_unique<Cairo>()) {
  cairo_->owner = this;
  cairo_->surface = cairo_pdf_surface_create_for_stream(WriteOut, cairo_.get(), width, height);
  cairo_->context = cairo_create(cairo_->surface);
  cairo_->regular = cairo_toy_font_face_create(Family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_->bold = cairo_toy_font_face_create(Family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cairo_->context, options);
  cairo_font_options_destroy(options);
  SelectFace(cairo_->context, cairo_->regular, MeasureSize);
  cairo_font_extents_t extents{};
  cairo_font_extents(cairo_->context, &extents);
  cairo_->ascent = extents.ascent / MeasureSize;
  cairo_->descent = extents.descent / MeasureSize;
  cairo_set_source_rgb(cairo_->context, 0.0, 0.0, 0.0);
}

PdfPages::~PdfPages() {
  cairo_->discarding = true;
  cairo_destroy(cairo_->context);
  cairo_surface_destroy(cairo_->surface);
  cairo_font_face_destroy(cairo_->regular);
  cairo_font_face_destroy(cairo_->bold);
}

bool PdfPages::WriteBytes(std::span<const uint8_t> bytes) {
  if (cairo_->discarding || ended_ || writeFailed_) return false;
  try {
    if (!files_.Write(number_, bytes)) writeFailed_ = true;
  } catch (...) {
    ended_ = std::current_exception();
  }
  return !(ended_ || writeFailed_);
}

void PdfPages::PassOnEnd() {
  if (ended_) std::rethrow_exception(ended_);
}

double PdfPages::Width(std::string_view utf8, bool bold) const {
  cairo_t* context = cairo_->context;
  cairo_save(context);
  SelectFace(context, bold ? cairo_->bold : cairo_->regular, MeasureSize);
  const std::string text(utf8);
  cairo_text_extents_t extents{};
  cairo_text_extents(context, text.c_str(), &extents);
  cairo_restore(context);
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
  PassOnEnd();
}

bool PdfPages::Finish() {
  cairo_surface_finish(cairo_->surface);
  PassOnEnd();
  return !writeFailed_ && cairo_surface_status(cairo_->surface) == CAIRO_STATUS_SUCCESS;
}

}  // namespace platform

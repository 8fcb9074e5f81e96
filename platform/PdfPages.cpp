// SPDX-License-Identifier: MIT
// The PDF document over cairo's PDF surface. The surface hands its bytes to
// a write function, which only collects them; they are written to the file
// table in pieces of at least WritePiece bytes after a page has ended, and
// the rest when the document ends, so that the file table (and its failure
// handler, which may end the program) is never reached from inside cairo.
// The face is cairo's "DejaVu Sans" (found through fontconfig), which the
// surface embeds as a subset. Measurements are taken unhinted at 1000
// points and scaled down.
//
// The letters' paragraphs are Pango layouts shown through pangocairo on the
// same surface, in "DejaVu Serif" (fontconfig supplies fallback faces for
// characters it lacks); each line of a layout is placed on its own, so
// that a paragraph may go on on the next page. A paragraph is laid out once
// for its text and style and its layout kept (up to LaidOutKept of them): the
// blocks and paragraphs that every letter repeats (the sender, the date, a
// paragraph without fields) are shaped only once a document, and the
// first LaidOutKept paragraphs stand for those that come again. Beyond
// them, the last RecentKept paragraphs laid out are kept too: a text that
// comes back within a few paragraphs is not shaped again.
//
// The cells of a table (the work-search report's: tens of thousands of
// different texts, each measured and then drawn, most of them again and
// again) are kept otherwise: each text's lines with their glyph runs, as a
// page recorder records them, up to MostKept texts a document, so that
// measuring and drawing share one layout. Their runs are shown together,
// one call of cairo for all the glyphs in one face that are drawn one after
// the other (a page of the report: a few), rather than one for each run: for
// short texts, cairo's work for each call is most of what it costs.
//
// A document may leave its cairo calls to a thread of its own
// (ShowOnAThread): the cells, frames and page ends are handed to it page by
// page, and the bytes it makes are taken under a lock; layouts are made for
// a context of their own, so that making one never reads the state of the
// context the thread draws with.
//
// cairo is loaded when the first document is started, not linked into the
// program: linked, it and the libraries it draws in (fonts, images, X)
// would cost a couple of milliseconds of every start of both programs, for
// a feature most runs never use. pangocairo (with Pango, HarfBuzz, GLib) is
// loaded the same way when the first document of paragraphs is started; it
// finds cairo already loaded under its name. Where either cannot be loaded,
// the document is "Advanced feature unavailable" (73) and nothing is
// written.
#include "platform/PdfPages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/Threads.h"

namespace platform {

namespace {

constexpr double MeasureSize = 1000.0;
constexpr std::size_t WritePiece = 256 * 1024;
constexpr double HairLine = 0.5;
constexpr const char* Family = "DejaVu Sans";
constexpr const char* CairoLibrary = "libcairo.so.2";
constexpr const char* PangoCairoLibrary = "libpangocairo-1.0.so.0";
constexpr const char* ParagraphFamily = "DejaVu Serif";
constexpr std::size_t LaidOutKept = 256;
constexpr std::size_t RecentKept = 16;
// The texts laid out for cells that a document keeps: a year's report holds
// some 90,000 different ones (an employer's name, address and contact, the
// days), at a few hundred bytes each.
constexpr std::size_t MostKept = 1 << 17;
// cairo keeps the current point in steps of 1/256 of a point.
constexpr double CurrentPointSteps = 256.0;
constexpr const char* FontconfigLibrary = "libfontconfig.so.1";
// The pieces of drawing that may wait for the showing thread.
constexpr std::size_t MostWaiting = 8;

// Every cairo function used here, each under its own name in CairoCalls.
// Kept as written: clang-format would run the names together unevenly.
// clang-format off
#define MARROWICK_CAIRO_CALLS(X)                                                                  \
  X(cairo_pdf_surface_create_for_stream) X(cairo_surface_finish) X(cairo_surface_status)          \
  X(cairo_surface_destroy) X(cairo_create) X(cairo_destroy) X(cairo_toy_font_face_create)         \
  X(cairo_font_face_destroy) X(cairo_font_options_create) X(cairo_font_options_set_hint_metrics)  \
  X(cairo_font_options_set_hint_style) X(cairo_font_options_destroy) X(cairo_set_font_options)    \
  X(cairo_set_font_face) X(cairo_set_font_size) X(cairo_get_scaled_font)                          \
  X(cairo_scaled_font_reference) X(cairo_scaled_font_destroy) X(cairo_scaled_font_text_extents)   \
  X(cairo_font_extents) X(cairo_set_source_rgb) X(cairo_save) X(cairo_restore) X(cairo_translate) \
  X(cairo_scale) X(cairo_move_to) X(cairo_show_text) X(cairo_set_line_width) X(cairo_rectangle)   \
  X(cairo_stroke) X(cairo_show_page) X(cairo_set_scaled_font)                                        \
  X(cairo_show_text_glyphs)
// clang-format on

struct CairoCalls {
#define MARROWICK_CAIRO_MEMBER(name) decltype(&::name) name = nullptr;
  MARROWICK_CAIRO_CALLS(MARROWICK_CAIRO_MEMBER)
#undef MARROWICK_CAIRO_MEMBER
};

// The library's calls, loaded on the first use; nullptr when the library or
// any of them could not be found.
const CairoCalls* LoadedCairo() {
  static const CairoCalls* const loaded = []() -> const CairoCalls* {
    void* library = ::dlopen(CairoLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static CairoCalls calls;
    bool found = true;
#define MARROWICK_CAIRO_LOAD(name)                                           \
  calls.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
  found = found && calls.name != nullptr;
    MARROWICK_CAIRO_CALLS(MARROWICK_CAIRO_LOAD)
#undef MARROWICK_CAIRO_LOAD
    return found ? &calls : nullptr;
  }();
  return loaded;
}
#undef MARROWICK_CAIRO_CALLS

// Every Pango (and GLib object) function used here, each under its own name
// in PangoCalls.
// Kept as written: clang-format would run the names together unevenly.
// clang-format off
#define MARROWICK_PANGO_CALLS(X)                                                                    \
  X(pango_cairo_create_layout) X(pango_cairo_show_layout_line) X(pango_layout_set_font_description) \
  X(pango_layout_set_width) X(pango_layout_set_wrap) X(pango_layout_set_alignment)                  \
  X(pango_layout_set_justify) X(pango_layout_set_text) X(pango_layout_get_iter)                     \
  X(pango_layout_iter_get_line_extents) X(pango_layout_iter_get_baseline)                           \
  X(pango_layout_iter_get_line_readonly) X(pango_layout_iter_next_line) X(pango_layout_iter_free)   \
  X(pango_font_description_new) X(pango_font_description_set_family)                                \
  X(pango_font_description_set_weight) X(pango_font_description_set_absolute_size)                  \
  X(pango_font_description_free) X(g_object_unref) X(pango_cairo_font_get_scaled_font)              \
  X(pango_glyph_item_iter_init_start) X(pango_glyph_item_iter_next_cluster) X(pango_layout_get_text)
// clang-format on

struct PangoCalls {
#define MARROWICK_PANGO_MEMBER(name) decltype(&::name) name = nullptr;
  MARROWICK_PANGO_CALLS(MARROWICK_PANGO_MEMBER)
#undef MARROWICK_PANGO_MEMBER
};

// The layout library's calls, loaded on the first use (cairo first);
// nullptr when it or any of them could not be found.
const PangoCalls* LoadedPango() {
  static const PangoCalls* const loaded = []() -> const PangoCalls* {
    void* library = ::dlopen(PangoCairoLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static PangoCalls calls;
    bool found = true;
#define MARROWICK_PANGO_LOAD(name)                                           \
  calls.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
  found = found && calls.name != nullptr;
    MARROWICK_PANGO_CALLS(MARROWICK_PANGO_LOAD)
#undef MARROWICK_PANGO_LOAD
    return found ? &calls : nullptr;
  }();
  return loaded;
}
#undef MARROWICK_PANGO_CALLS

// The fontconfig calls that find the face a family name leads to, loaded
// on the first use; nullptr when the library or any of them is missing.
struct FontconfigCalls {
  decltype(&::FcNameParse) parse = nullptr;
  decltype(&::FcConfigSubstitute) substitute = nullptr;
  decltype(&::FcDefaultSubstitute) defaults = nullptr;
  decltype(&::FcFontMatch) match = nullptr;
  decltype(&::FcPatternGetString) getString = nullptr;
  decltype(&::FcPatternDestroy) destroy = nullptr;
};

const FontconfigCalls* LoadedFontconfig() {
  static const FontconfigCalls* const loaded = []() -> const FontconfigCalls* {
    void* library = ::dlopen(FontconfigLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static FontconfigCalls calls;
    calls.parse = reinterpret_cast<decltype(&::FcNameParse)>(::dlsym(library, "FcNameParse"));
    calls.substitute =
        reinterpret_cast<decltype(&::FcConfigSubstitute)>(::dlsym(library, "FcConfigSubstitute"));
    calls.defaults =
        reinterpret_cast<decltype(&::FcDefaultSubstitute)>(::dlsym(library, "FcDefaultSubstitute"));
    calls.match = reinterpret_cast<decltype(&::FcFontMatch)>(::dlsym(library, "FcFontMatch"));
    calls.getString =
        reinterpret_cast<decltype(&::FcPatternGetString)>(::dlsym(library, "FcPatternGetString"));
    calls.destroy =
        reinterpret_cast<decltype(&::FcPatternDestroy)>(::dlsym(library, "FcPatternDestroy"));
    const bool found = calls.parse && calls.substitute && calls.defaults && calls.match &&
                       calls.getString && calls.destroy;
    return found ? &calls : nullptr;
  }();
  return loaded;
}

// Whether fontconfig gives `family` itself for the name, not a stand-in.
bool FamilyInstalled(const FontconfigCalls& fc, const char* family) {
  FcPattern* pattern = fc.parse(reinterpret_cast<const FcChar8*>(family));
  if (pattern == nullptr) return false;
  fc.substitute(nullptr, pattern, FcMatchPattern);
  fc.defaults(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = fc.match(nullptr, pattern, &result);
  bool installed = false;
  FcChar8* name = nullptr;
  if (found != nullptr && fc.getString(found, FC_FAMILY, 0, &name) == FcResultMatch &&
      name != nullptr) {
    installed = ::strcasecmp(reinterpret_cast<const char*>(name), family) == 0;
  }
  if (found != nullptr) fc.destroy(found);
  fc.destroy(pattern);
  return installed;
}

}  // namespace

std::string MissingPdfFont(bool paragraphs) {
  const FontconfigCalls* fc = LoadedFontconfig();
  // Without fontconfig the PDF library cannot be loaded either, which the
  // start of the document reports.
  if (fc == nullptr) return "";
  if (!FamilyInstalled(*fc, Family)) return Family;
  if (paragraphs && !FamilyInstalled(*fc, ParagraphFamily)) return ParagraphFamily;
  return "";
}

// One run of glyphs of a line in one face, as the layout library's cairo
// renderer shows it: the glyphs at their places on the page, and the text
// they stand for with its clusters (which glyphs stand for which bytes), so
// that the document's text can be copied and searched.
struct RecordedPages::Run {
  int page = 0;
  cairo_scaled_font_t* font = nullptr;  // referenced
  std::vector<cairo_glyph_t> glyphs;
  std::string text;
  std::vector<cairo_text_cluster_t> clusters;
  bool backward = false;
};

namespace {

// A text laid out once for its style and kept (PdfPages::Cell): each of its
// lines with where it stands (its left end across and its baseline down
// from where the text starts, and its height) and its runs of glyphs placed
// from that left end and baseline.
struct KeptLine {
  double left = 0.0, down = 0.0, height = 0.0;
  std::vector<RecordedPages::Run> runs;
};
struct Kept {
  std::vector<KeptLine> lines;
  double height = 0.0;
};

// Glyph runs drawn one after the other in the same face, to be shown
// together: cairo's work for each showing (the state it checks, the
// operators it starts) is most of what a short text costs it.
struct Pending {
  cairo_scaled_font_t* font = nullptr;  // referenced
  std::vector<cairo_glyph_t> glyphs;
  std::string text;
  std::vector<cairo_text_cluster_t> clusters;
};

// Drawing handed to the showing thread (PdfPages::ShowOnAThread): glyphs in
// one face (right to left: one run), or a rule's frame (no face).
struct Shown {
  Pending glyphs;
  bool backward = false;
  double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};

// The drawing of one page or part of one, in order.
struct ShownPiece {
  std::vector<Shown> shown;
  bool endsPage = false;
};

// The thread that makes cairo's calls for a document while the one that
// lays it out goes on, and what waits for it.
struct Shower {
  std::thread thread;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<ShownPiece> waiting;
  // Set while the thread draws a piece it took.
  bool busy = false;
  bool stop = false;
  // The drawing of the page at hand not yet handed over (the laying out
  // thread's own).
  ShownPiece current;
};

}  // namespace

struct PdfPages::Cairo {
  explicit Cairo(const CairoCalls& api) : api(api) {}
  const CairoCalls& api;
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
  // The paragraphs' faces (a description each of the regular and the bold
  // face, at the size last used) and the layouts made, by their style and
  // text (ParagraphKey).
  const PangoCalls* pango = nullptr;
  PangoFontDescription* paragraphFaces[2] = {nullptr, nullptr};
  double paragraphSize[2] = {0.0, 0.0};
  std::unordered_map<std::string, PangoLayout*> laidOut;
  // The last paragraphs laid out beyond those kept, by their keys, in a
  // ring: `nextRecent` is the one to be laid out anew next.
  struct Recent {
    std::string key;
    PangoLayout* layout = nullptr;
  };
  std::array<Recent, RecentKept> recent;
  std::size_t nextRecent = 0;
  // The texts laid out for Cell, by their style and text (up to MostKept;
  // beyond them a text is laid out into `unkept` each time), and the key
  // of the one looked for.
  std::unordered_map<std::string, Kept> kept;
  Kept unkept;
  std::string keptKey;
  // The heights a page recorder measured (PageRecorder::ParagraphsHeight),
  // by the same keys.
  std::unordered_map<std::string, double> measured;
  // The glyph runs drawn and not yet shown.
  Pending pending;
  // The context the layouts are made for (with the same font options as
  // `context`), so that making one never reads the state of the context
  // that the showing thread may be drawing with.
  cairo_t* layoutContext = nullptr;
  // The showing thread, when there is one; `collected` is taken under
  // `collectedLock` then, as the thread's drawing adds to it.
  std::unique_ptr<Shower> shower;
  std::mutex collectedLock;
};

namespace {

// Text on `context` measured and laid out unhinted, as on paper.
void Unhinted(const CairoCalls& api, cairo_t* context) {
  cairo_font_options_t* options = api.cairo_font_options_create();
  api.cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  api.cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  api.cairo_set_font_options(context, options);
  api.cairo_font_options_destroy(options);
}

// The paragraphs' faces and the ring of recent layouts, made for the
// layout library's font map of the thread at hand.
void StartParagraphs(PdfPages::Cairo& cairo) {
  const PangoCalls& pango = *cairo.pango;
  cairo.layoutContext = cairo.api.cairo_create(cairo.surface);
  Unhinted(cairo.api, cairo.layoutContext);
  for (PdfPages::Cairo::Recent& recent : cairo.recent) {
    recent.layout = pango.pango_cairo_create_layout(cairo.layoutContext);
    pango.pango_layout_set_wrap(recent.layout, PANGO_WRAP_WORD_CHAR);
  }
  for (int bold = 0; bold < 2; ++bold) {
    PangoFontDescription* face = pango.pango_font_description_new();
    pango.pango_font_description_set_family(face, ParagraphFamily);
    pango.pango_font_description_set_weight(face, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    cairo.paragraphFaces[bold] = face;
  }
}

// Shows `glyphs` on `context` (`backward`: one run of right-to-left text)
// and lets go of them.
void ShowGlyphs(const CairoCalls& api, cairo_t* context, Pending& glyphs, bool backward) {
  api.cairo_set_scaled_font(context, glyphs.font);
  api.cairo_show_text_glyphs(
      context, glyphs.text.data(), static_cast<int>(glyphs.text.size()), glyphs.glyphs.data(),
      static_cast<int>(glyphs.glyphs.size()), glyphs.clusters.data(),
      static_cast<int>(glyphs.clusters.size()),
      backward ? CAIRO_TEXT_CLUSTER_FLAG_BACKWARD : cairo_text_cluster_flags_t{});
  api.cairo_scaled_font_destroy(glyphs.font);
  glyphs.font = nullptr;
  glyphs.glyphs.clear();
  glyphs.text.clear();
  glyphs.clusters.clear();
}

void DrawFrame(const CairoCalls& api, cairo_t* context, double x, double y, double width,
               double height) {
  api.cairo_save(context);
  api.cairo_set_line_width(context, HairLine);
  api.cairo_rectangle(context, x, y, width, height);
  api.cairo_stroke(context);
  api.cairo_restore(context);
}

// Shows the glyph runs drawn and not yet shown (`backward`: one run of
// right-to-left text), or hands them to the showing thread.
void ShowPending(PdfPages::Cairo& cairo, bool backward = false) {
  Pending& pending = cairo.pending;
  if (pending.font == nullptr) return;
  if (cairo.shower) {
    Shown& shown = cairo.shower->current.shown.emplace_back();
    shown.glyphs = std::move(pending);
    shown.backward = backward;
    pending = Pending{};
    return;
  }
  ShowGlyphs(cairo.api, cairo.context, pending, backward);
}

// Lets go of the faces of drawing that will not be shown.
void Drop(const CairoCalls& api, ShownPiece& piece) {
  for (Shown& shown : piece.shown) {
    if (shown.glyphs.font != nullptr) api.cairo_scaled_font_destroy(shown.glyphs.font);
  }
  piece.shown.clear();
}

// The showing thread: draws the pieces handed to it, in order, until told
// to stop.
void Show(PdfPages::Cairo& cairo) {
  Shower& shower = *cairo.shower;
  for (;;) {
    ShownPiece piece;
    {
      std::unique_lock<std::mutex> hold(shower.lock);
      shower.changed.wait(hold, [&] { return shower.stop || !shower.waiting.empty(); });
      if (shower.waiting.empty()) return;
      piece = std::move(shower.waiting.front());
      shower.waiting.pop_front();
      shower.busy = true;
    }
    for (Shown& shown : piece.shown) {
      if (shown.glyphs.font != nullptr) {
        ShowGlyphs(cairo.api, cairo.context, shown.glyphs, shown.backward);
      } else {
        DrawFrame(cairo.api, cairo.context, shown.x, shown.y, shown.width, shown.height);
      }
    }
    if (piece.endsPage) cairo.api.cairo_show_page(cairo.context);
    {
      std::lock_guard<std::mutex> hold(shower.lock);
      shower.busy = false;
    }
    shower.changed.notify_all();
  }
}

// Hands the drawing of the page at hand to the showing thread (`endsPage`:
// and the page's end), waiting while too much waits for it.
void HandOver(Shower& shower, bool endsPage) {
  shower.current.endsPage = endsPage;
  std::unique_lock<std::mutex> hold(shower.lock);
  shower.changed.wait(hold, [&] { return shower.waiting.size() < MostWaiting; });
  shower.waiting.push_back(std::move(shower.current));
  shower.current = ShownPiece{};
  hold.unlock();
  shower.changed.notify_all();
}

// Hands over what is drawn and waits until the showing thread has shown
// everything: cairo's context is then the calling thread's.
void ShowAll(PdfPages::Cairo& cairo) {
  if (!cairo.shower) return;
  ShowPending(cairo);
  Shower& shower = *cairo.shower;
  if (!shower.current.shown.empty()) HandOver(shower, false);
  std::unique_lock<std::mutex> hold(shower.lock);
  shower.changed.wait(hold, [&] { return shower.waiting.empty() && !shower.busy; });
}

// Ends the showing thread; with `discard`, what still waits is not shown.
void StopShowing(PdfPages::Cairo& cairo, bool discard) {
  if (!cairo.shower) return;
  Shower& shower = *cairo.shower;
  if (discard) {
    Drop(cairo.api, shower.current);
    std::lock_guard<std::mutex> hold(shower.lock);
    for (ShownPiece& piece : shower.waiting) Drop(cairo.api, piece);
    shower.waiting.clear();
  } else {
    ShowAll(cairo);
  }
  {
    std::lock_guard<std::mutex> hold(shower.lock);
    shower.stop = true;
  }
  shower.changed.notify_all();
  shower.thread.join();
  cairo.shower.reset();
}

// Lets go of the faces the runs of `kept` hold.
void Forget(const CairoCalls& api, Kept& kept) {
  for (KeptLine& line : kept.lines) {
    for (RecordedPages::Run& run : line.runs) api.cairo_scaled_font_destroy(run.font);
  }
  kept.lines.clear();
  kept.height = 0.0;
}

void EndParagraphs(PdfPages::Cairo& cairo) {
  const PangoCalls* pango = cairo.pango;
  if (pango == nullptr) return;
  for (auto& [key, kept] : cairo.kept) Forget(cairo.api, kept);
  Forget(cairo.api, cairo.unkept);
  if (cairo.pending.font != nullptr) cairo.api.cairo_scaled_font_destroy(cairo.pending.font);
  if (cairo.layoutContext != nullptr) cairo.api.cairo_destroy(cairo.layoutContext);
  for (auto& [key, layout] : cairo.laidOut) pango->g_object_unref(layout);
  for (PdfPages::Cairo::Recent& recent : cairo.recent) {
    if (recent.layout != nullptr) pango->g_object_unref(recent.layout);
  }
  for (PangoFontDescription* face : cairo.paragraphFaces) {
    if (face != nullptr) pango->pango_font_description_free(face);
  }
}

cairo_status_t WriteOut(void* closure, const unsigned char* data, unsigned int length) {
  auto* cairo = static_cast<PdfPages::Cairo*>(closure);
  std::lock_guard<std::mutex> hold(cairo->collectedLock);
  if (!cairo->discarding) cairo->collected.append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void SelectFace(const CairoCalls& api, cairo_t* context, cairo_font_face_t* face, double size) {
  api.cairo_set_font_face(context, face);
  api.cairo_set_font_size(context, size);
}

}  // namespace

PdfPages::PdfPages(FileTable& files, int number, double width, double height, bool paragraphs)
    : files_(files), number_(number) {
  const CairoCalls* loaded = LoadedCairo();
  const PangoCalls* pango = loaded != nullptr && paragraphs ? LoadedPango() : nullptr;
  if (loaded == nullptr || (paragraphs && pango == nullptr)) {
    files_.Fail(Error::AdvancedFeatureUnavailable);
    return;
  }
  cairo_ = std::make_unique<Cairo>(*loaded);
  cairo_->pango = pango;
  const CairoCalls& api = cairo_->api;
  cairo_->surface = api.cairo_pdf_surface_create_for_stream(WriteOut, cairo_.get(), width, height);
  cairo_->context = api.cairo_create(cairo_->surface);
  cairo_->regular =
      api.cairo_toy_font_face_create(Family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_->bold =
      api.cairo_toy_font_face_create(Family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  Unhinted(api, cairo_->context);
  SelectFace(api, cairo_->context, cairo_->bold, MeasureSize);
  cairo_->boldMeasure = api.cairo_scaled_font_reference(api.cairo_get_scaled_font(cairo_->context));
  SelectFace(api, cairo_->context, cairo_->regular, MeasureSize);
  cairo_->regularMeasure =
      api.cairo_scaled_font_reference(api.cairo_get_scaled_font(cairo_->context));
  cairo_font_extents_t extents{};
  api.cairo_font_extents(cairo_->context, &extents);
  cairo_->ascent = extents.ascent / MeasureSize;
  cairo_->descent = extents.descent / MeasureSize;
  api.cairo_set_source_rgb(cairo_->context, 0.0, 0.0, 0.0);
  if (pango != nullptr) StartParagraphs(*cairo_);
}

PdfPages::~PdfPages() {
  if (!cairo_) return;
  const CairoCalls& api = cairo_->api;
  {
    std::lock_guard<std::mutex> hold(cairo_->collectedLock);
    cairo_->discarding = true;
  }
  StopShowing(*cairo_, true);
  if (cairo_->pending.font != nullptr) api.cairo_scaled_font_destroy(cairo_->pending.font);
  cairo_->pending.font = nullptr;
  EndParagraphs(*cairo_);
  api.cairo_scaled_font_destroy(cairo_->regularMeasure);
  api.cairo_scaled_font_destroy(cairo_->boldMeasure);
  api.cairo_destroy(cairo_->context);
  api.cairo_surface_destroy(cairo_->surface);
  api.cairo_font_face_destroy(cairo_->regular);
  api.cairo_font_face_destroy(cairo_->bold);
}

void PdfPages::WriteCollected(std::size_t atLeast) {
  std::string collected;
  {
    std::lock_guard<std::mutex> hold(cairo_->collectedLock);
    if (cairo_->collected.empty() || cairo_->collected.size() < atLeast) return;
    collected.swap(cairo_->collected);
  }
  // After a failed write nothing more is written: the file is not put in place.
  if (!writeFailed_ && !files_.Write(number_, collected)) writeFailed_ = true;
}

double PdfPages::Width(std::string_view utf8, bool bold) const {
  if (!cairo_) return 0.0;
  const std::string text(utf8);
  cairo_text_extents_t extents{};
  cairo_->api.cairo_scaled_font_text_extents(bold ? cairo_->boldMeasure : cairo_->regularMeasure,
                                             text.c_str(), &extents);
  return extents.x_advance / MeasureSize;
}

double PdfPages::Ascent() const { return cairo_ ? cairo_->ascent : 0.0; }
double PdfPages::Descent() const { return cairo_ ? cairo_->descent : 0.0; }

void PdfPages::Text(double x, double baseline, double size, std::string_view utf8, bool bold,
                    double squeeze) {
  if (!cairo_) return;
  ShowAll(*cairo_);
  ShowPending(*cairo_);
  const CairoCalls& api = cairo_->api;
  cairo_t* context = cairo_->context;
  api.cairo_save(context);
  api.cairo_translate(context, x, baseline);
  api.cairo_scale(context, squeeze, 1.0);
  SelectFace(api, context, bold ? cairo_->bold : cairo_->regular, size);
  api.cairo_move_to(context, 0.0, 0.0);
  const std::string text(utf8);
  api.cairo_show_text(context, text.c_str());
  api.cairo_restore(context);
}

namespace {

// The layout of one paragraph (no line break in it) in a style: the one
// kept for its text and style, a new one kept while fewer than LaidOutKept
// are, or else one of the recent ones: the one laid out for the same key,
// or the oldest, laid out anew.
PangoLayout* LaidOut(PdfPages::Cairo& cairo, std::string_view paragraph, double width, double size,
                     bool bold, TextAlign align) {
  const PangoCalls& pango = *cairo.pango;
  const int face = bold ? 1 : 0;
  char style[96];
  std::snprintf(style, sizeof style, "%d %d %.3f %.3f\n", face, static_cast<int>(align), size,
                width);
  std::string key(style);
  key.append(paragraph);
  if (const auto found = cairo.laidOut.find(key); found != cairo.laidOut.end())
    return found->second;
  PangoLayout* layout = nullptr;
  if (cairo.laidOut.size() < LaidOutKept) {
    layout = pango.pango_cairo_create_layout(cairo.layoutContext);
    pango.pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    cairo.laidOut.emplace(std::move(key), layout);
  } else {
    for (const PdfPages::Cairo::Recent& recent : cairo.recent) {
      if (recent.key == key) return recent.layout;
    }
    PdfPages::Cairo::Recent& oldest = cairo.recent[cairo.nextRecent];
    cairo.nextRecent = (cairo.nextRecent + 1) % cairo.recent.size();
    oldest.key = std::move(key);
    layout = oldest.layout;
  }
  if (cairo.paragraphSize[face] != size) {
    pango.pango_font_description_set_absolute_size(cairo.paragraphFaces[face], size * PANGO_SCALE);
    cairo.paragraphSize[face] = size;
  }
  pango.pango_layout_set_font_description(layout, cairo.paragraphFaces[face]);
  pango.pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  pango.pango_layout_set_alignment(
      layout, align == TextAlign::Right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
  pango.pango_layout_set_justify(layout, align == TextAlign::Justify);
  pango.pango_layout_set_text(layout, paragraph.data(), static_cast<int>(paragraph.size()));
  return layout;
}

// Calls `line` with each line of the paragraphs of `utf8` (its layout line
// and logical extents), paragraph after paragraph.
template <typename LineSink>
void ForEachParagraphLine(PdfPages::Cairo& cairo, std::string_view utf8, double width, double size,
                          bool bold, TextAlign align, LineSink line) {
  const PangoCalls& pango = *cairo.pango;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(utf8.find('\n', start), utf8.size());
    PangoLayout* layout = LaidOut(cairo, utf8.substr(start, end - start), width, size, bold, align);
    PangoLayoutIter* at = pango.pango_layout_get_iter(layout);
    do {
      PangoRectangle logical{};
      pango.pango_layout_iter_get_line_extents(at, nullptr, &logical);
      line(pango.pango_layout_iter_get_line_readonly(at), logical,
           pango.pango_layout_iter_get_baseline(at));
    } while (pango.pango_layout_iter_next_line(at));
    pango.pango_layout_iter_free(at);
    if (end == utf8.size()) break;
    start = end + 1;
  }
}

}  // namespace

namespace {

// Lays out paragraphs (PdfPages::Paragraphs) for `cairo`, `show` drawing
// each line at its left end and baseline, `endPage` starting the next page.
template <typename ShowLine, typename EndPage>
double DrawParagraphs(PdfPages::Cairo& cairo, double x, double y, double width,
                      const PageBand& band, double size, std::string_view utf8, bool bold,
                      TextAlign align, ShowLine show, EndPage endPage) {
  // The lines one below the other; one that would reach below the band
  // starts the next page.
  ForEachParagraphLine(cairo, utf8, width, size, bold, align,
                       [&](PangoLayoutLine* line, const PangoRectangle& logical, int baseline) {
                         const double height = static_cast<double>(logical.height) / PANGO_SCALE;
                         if (y + height > band.bottom && y > band.top) {
                           endPage();
                           y = band.top;
                         }
                         const double down =
                             static_cast<double>(baseline - logical.y) / PANGO_SCALE;
                         show(line, x + static_cast<double>(logical.x) / PANGO_SCALE, y + down);
                         y += height;
                       });
  return y;
}

}  // namespace

double PdfPages::Paragraphs(double x, double y, double width, const PageBand& band, double size,
                            std::string_view utf8, bool bold, TextAlign align) {
  if (!cairo_ || cairo_->pango == nullptr) return y;
  Cairo& cairo = *cairo_;
  ShowAll(cairo);
  ShowPending(cairo);
  return DrawParagraphs(
      cairo, x, y, width, band, size, utf8, bold, align,
      [&cairo](PangoLayoutLine* line, double left, double base) {
        cairo.api.cairo_move_to(cairo.context, left, base);
        cairo.pango->pango_cairo_show_layout_line(cairo.context, line);
      },
      [this] { EndPage(); });
}

void PdfPages::Place(const RecordedPages& pages) {
  if (!cairo_) return;
  ShowAll(*cairo_);
  ShowPending(*cairo_);
  const CairoCalls& api = cairo_->api;
  int page = 0;
  for (const RecordedPages::Run& run : pages.runs_) {
    for (; page < run.page; ++page) EndPage();
    api.cairo_set_scaled_font(cairo_->context, run.font);
    api.cairo_show_text_glyphs(
        cairo_->context, run.text.data(), static_cast<int>(run.text.size()), run.glyphs.data(),
        static_cast<int>(run.glyphs.size()), run.clusters.data(),
        static_cast<int>(run.clusters.size()),
        run.backward ? CAIRO_TEXT_CLUSTER_FLAG_BACKWARD : cairo_text_cluster_flags_t{});
  }
  for (; page + 1 < pages.pages_; ++page) EndPage();
}

RecordedPages::RecordedPages() = default;

RecordedPages::RecordedPages(RecordedPages&& other) noexcept
    : runs_(std::move(other.runs_)), pages_(other.pages_) {
  other.runs_.clear();
  other.pages_ = 0;
}

RecordedPages& RecordedPages::operator=(RecordedPages&& other) noexcept {
  if (this != &other) {
    Release();
    runs_ = std::move(other.runs_);
    pages_ = other.pages_;
    other.runs_.clear();
    other.pages_ = 0;
  }
  return *this;
}

RecordedPages::~RecordedPages() { Release(); }

void RecordedPages::Release() {
  if (!runs_.empty()) {
    const CairoCalls* api = LoadedCairo();
    for (Run& run : runs_) api->cairo_scaled_font_destroy(run.font);
  }
  runs_.clear();
  pages_ = 0;
}

PageRecorder::PageRecorder(double width, double height) {
  // Only where a document of paragraphs loaded both libraries before.
  const CairoCalls* loaded = LoadedCairo();
  const PangoCalls* pango = loaded != nullptr ? LoadedPango() : nullptr;
  if (pango == nullptr) return;
  cairo_ = std::make_unique<PdfPages::Cairo>(*loaded);
  cairo_->pango = pango;
  // Laid out for a PDF surface of its own, never drawn on (its bytes go
  // nowhere), with the document's font options: every glyph and line is
  // placed as the document's own layouts place them.
  cairo_->discarding = true;
  cairo_->surface =
      loaded->cairo_pdf_surface_create_for_stream(WriteOut, cairo_.get(), width, height);
  cairo_->context = loaded->cairo_create(cairo_->surface);
  Unhinted(*loaded, cairo_->context);
  StartParagraphs(*cairo_);
  pages_.pages_ = 1;
}

PageRecorder::~PageRecorder() {
  if (!cairo_) return;
  EndParagraphs(*cairo_);
  cairo_->api.cairo_destroy(cairo_->context);
  cairo_->api.cairo_surface_destroy(cairo_->surface);
}

namespace {

// Where a line drawn at `at` starts as cairo keeps a current point (in
// 1/256ths), as the document's own lines start.
double CurrentPoint(double at) {
  return std::nearbyint(at * CurrentPointSteps) / CurrentPointSteps;
}

// Appends the glyph runs of `line` to `runs`, its left end at `left` on the
// baseline `base` (both where cairo's current point would be), on `page`.
void AppendRuns(const PangoCalls& pango, const CairoCalls& api, PangoLayoutLine* line, double left,
                double base, int page, std::vector<RecordedPages::Run>& runs) {
  int along = 0;
  for (GSList* item = line->runs; item != nullptr; item = item->next) {
    auto* glyphItem = static_cast<PangoGlyphItem*>(item->data);
    const PangoGlyphString* glyphs = glyphItem->glyphs;
    RecordedPages::Run run;
    run.page = page;
    run.backward = (glyphItem->item->analysis.level & 1) != 0;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      const PangoGlyphInfo& glyph = glyphs->glyphs[i];
      // Empty glyphs take room and show nothing; one the faces lack would
      // be a box (none of the letters' faces lack one: fontconfig falls back).
      if (glyph.glyph != PANGO_GLYPH_EMPTY && (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0) {
        run.glyphs.push_back(
            {glyph.glyph, left + static_cast<double>(along + glyph.geometry.x_offset) / PANGO_SCALE,
             base + static_cast<double>(glyph.geometry.y_offset) / PANGO_SCALE});
      }
      along += glyph.geometry.width;
    }
    if (run.glyphs.empty()) continue;
    const char* text = pango.pango_layout_get_text(line->layout);
    PangoGlyphItemIter cluster{};
    for (gboolean more = pango.pango_glyph_item_iter_init_start(&cluster, glyphItem, text); more;
         more = pango.pango_glyph_item_iter_next_cluster(&cluster)) {
      int count = run.backward ? cluster.start_glyph - cluster.end_glyph
                               : cluster.end_glyph - cluster.start_glyph;
      for (int i = std::min(cluster.start_glyph, cluster.end_glyph + 1);
           i < std::max(cluster.start_glyph + 1, cluster.end_glyph); ++i) {
        const PangoGlyph glyph = glyphs->glyphs[i].glyph;
        if (glyph == PANGO_GLYPH_EMPTY || (glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0) --count;
      }
      run.clusters.push_back({cluster.end_index - cluster.start_index, count});
    }
    run.text.assign(text + glyphItem->item->offset,
                    static_cast<std::size_t>(glyphItem->item->length));
    run.font = api.cairo_scaled_font_reference(pango.pango_cairo_font_get_scaled_font(
        reinterpret_cast<PangoCairoFont*>(glyphItem->item->analysis.font)));
    runs.push_back(std::move(run));
  }
}

}  // namespace

namespace {

// `utf8` laid out for Cell in a style: the one kept for it, or laid out now
// (and kept while fewer than MostKept are).
// The key `utf8` is kept by in a style (in `cairo.keptKey`): the style's
// bytes, then the text.
const std::string& KeyOf(PdfPages::Cairo& cairo, std::string_view utf8, double width, double size,
                         bool bold, TextAlign align) {
  std::string& key = cairo.keptKey;
  const char face = bold ? 'b' : 'r';
  const char aligned = static_cast<char>('0' + static_cast<int>(align));
  key.assign(&face, 1);
  key.append(&aligned, 1);
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  key.append(reinterpret_cast<const char*>(&width), sizeof width);
  key.append(utf8);
  return key;
}

const Kept& KeptText(PdfPages::Cairo& cairo, std::string_view utf8, double width, double size,
                     bool bold, TextAlign align) {
  const std::string& key = KeyOf(cairo, utf8, width, size, bold, align);
  if (const auto found = cairo.kept.find(key); found != cairo.kept.end()) return found->second;
  Kept* kept = &cairo.unkept;
  if (cairo.kept.size() < MostKept) {
    kept = &cairo.kept[key];
  } else {
    Forget(cairo.api, cairo.unkept);
  }
  ForEachParagraphLine(cairo, utf8, width, size, bold, align,
                       [&](PangoLayoutLine* line, const PangoRectangle& logical, int baseline) {
                         KeptLine& laid = kept->lines.emplace_back();
                         laid.left = static_cast<double>(logical.x) / PANGO_SCALE;
                         laid.down = static_cast<double>(baseline - logical.y) / PANGO_SCALE;
                         laid.height = static_cast<double>(logical.height) / PANGO_SCALE;
                         AppendRuns(*cairo.pango, cairo.api, line, 0.0, 0.0, 0, laid.runs);
                         kept->height += laid.height;
                       });
  return *kept;
}

// Draws `run` from the left end `left` of its line on the baseline `base`:
// with the runs before it when they are in its face, shown later. Right to
// left, the clusters take their glyphs from the end: such a run is shown
// on its own.
void Pend(PdfPages::Cairo& cairo, const RecordedPages::Run& run, double left, double base) {
  Pending& pending = cairo.pending;
  if (pending.font != run.font || run.backward) {
    ShowPending(cairo);
    pending.font = cairo.api.cairo_scaled_font_reference(run.font);
  }
  for (const cairo_glyph_t& glyph : run.glyphs)
    pending.glyphs.push_back({glyph.index, left + glyph.x, base + glyph.y});
  pending.text += run.text;
  pending.clusters.insert(pending.clusters.end(), run.clusters.begin(), run.clusters.end());
  if (run.backward) ShowPending(cairo, true);
}

}  // namespace

double PdfPages::ParagraphsHeight(double width, double size, std::string_view utf8, bool bold) {
  if (!cairo_ || cairo_->pango == nullptr) return 0.0;
  return KeptText(*cairo_, utf8, width, size, bold, TextAlign::Left).height;
}

void PdfPages::Cell(double x, double y, double width, double size, std::string_view utf8, bool bold,
                    TextAlign align) {
  if (!cairo_ || cairo_->pango == nullptr) return;
  for (const KeptLine& line : KeptText(*cairo_, utf8, width, size, bold, align).lines) {
    const double left = CurrentPoint(x + line.left);
    const double base = CurrentPoint(y + line.down);
    for (std::size_t k = 0; k < line.runs.size(); ++k) {
      // The runs of one line are shown one by one, as the layout library
      // shows them: shown together, the later ones would be placed by the
      // earlier ones' widths as the PDF rounds them, up to 0.02 point off.
      if (k > 0) ShowPending(*cairo_);
      Pend(*cairo_, line.runs[k], left, base);
    }
    y += line.height;
  }
}

void PageRecorder::Record(PangoLayoutLine* line, double left, double base) {
  AppendRuns(*cairo_->pango, cairo_->api, line, CurrentPoint(left), CurrentPoint(base),
             pages_.pages_ - 1, pages_.runs_);
}

double PageRecorder::ParagraphsHeight(double width, double size, std::string_view utf8, bool bold) {
  if (!cairo_) return 0.0;
  PdfPages::Cairo& cairo = *cairo_;
  const std::string& key = KeyOf(cairo, utf8, width, size, bold, TextAlign::Left);
  if (const auto found = cairo.measured.find(key); found != cairo.measured.end())
    return found->second;
  double height = 0.0;
  ForEachParagraphLine(cairo, utf8, width, size, bold, TextAlign::Left,
                       [&](PangoLayoutLine*, const PangoRectangle& logical, int) {
                         height += static_cast<double>(logical.height) / PANGO_SCALE;
                       });
  if (cairo.measured.size() < MostKept) cairo.measured.emplace(key, height);
  return height;
}

double PageRecorder::Paragraphs(double x, double y, double width, const PageBand& band, double size,
                                std::string_view utf8, bool bold, TextAlign align) {
  if (!cairo_) return y;
  return DrawParagraphs(
      *cairo_, x, y, width, band, size, utf8, bold, align,
      [this](PangoLayoutLine* line, double left, double base) { Record(line, left, base); },
      [this] { EndPage(); });
}

void PageRecorder::EndPage() {
  if (cairo_) ++pages_.pages_;
}

RecordedPages PageRecorder::TakePages() {
  RecordedPages taken = std::move(pages_);
  pages_.pages_ = cairo_ ? 1 : 0;
  return taken;
}

void PdfPages::Frame(double x, double y, double width, double height) {
  if (!cairo_) return;
  ShowPending(*cairo_);
  if (cairo_->shower) {
    Shown& shown = cairo_->shower->current.shown.emplace_back();
    shown.x = x;
    shown.y = y;
    shown.width = width;
    shown.height = height;
    return;
  }
  DrawFrame(cairo_->api, cairo_->context, x, y, width, height);
}

void PdfPages::EndPage() {
  if (!cairo_) return;
  ShowPending(*cairo_);
  if (cairo_->shower) {
    HandOver(*cairo_->shower, true);
  } else {
    cairo_->api.cairo_show_page(cairo_->context);
  }
  ++pagesEnded_;
  WriteCollected(WritePiece);
}

void PdfPages::ShowOnAThread() {
  if (!cairo_ || cairo_->shower) return;
  cairo_->shower = std::make_unique<Shower>();
  // The thread takes no signal: the program's go to the threads it had.
  std::vector<std::thread> started =
      StartThreadsWithoutSignals(1, [cairo = cairo_.get()](unsigned) { Show(*cairo); });
  if (started.empty()) {
    // No thread now: the drawing is shown here.
    cairo_->shower.reset();
    return;
  }
  cairo_->shower->thread = std::move(started.front());
}

bool PdfPages::Finish() {
  if (!cairo_) return false;
  StopShowing(*cairo_, false);
  ShowPending(*cairo_);
  cairo_->api.cairo_surface_finish(cairo_->surface);
  WriteCollected(0);
  return !writeFailed_ && cairo_->api.cairo_surface_status(cairo_->surface) == CAIRO_STATUS_SUCCESS;
}

}  // namespace platform

/*
 * Draws a PDF through cairo into an atomic file writer. cairo's stream callback collects bytes in
 * Output and appends them in 64 KB pieces; close finishes the surface, flushes the rest and
 * commits. showGlyphs only gathers glyphs of one scaled font in GlyphBatch, and every call that
 * paints, changes colour or page, hands out the context or closes draws that batch first, so the
 * page keeps the order of the calls.
 */
#include "platform/graphics/PDFContext.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <cstddef>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/UIImage.h"

namespace graphics {

// cairo hands over many small pieces; they are gathered into larger writes.
struct PDFContext::Output {
  explicit Output(const std::string& path) : writer(path) {}
  ns::AtomicFileWriter writer;
  std::string buffer;
  cairo_surface_t* surface = nullptr;

  // An empty buffer counts as written; the buffer is emptied even when the append fails.
  bool flush() {
    bool ok = buffer.empty() || writer.append(buffer);
    buffer.clear();
    return ok;
  }
  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<Output*>(closure);
    self->buffer.append(reinterpret_cast<const char*>(data), length);
    // The write error puts the surface in error, which close() reads as its status.
    if (self->buffer.size() >= 64 * 1024 && !self->flush()) return CAIRO_STATUS_WRITE_ERROR;
    return CAIRO_STATUS_SUCCESS;
  }
};

// Lets showGlyphs hand PositionedGlyph arrays to cairo as they are.
static_assert(sizeof(PositionedGlyph) == sizeof(cairo_glyph_t) &&
              offsetof(PositionedGlyph, index) == offsetof(cairo_glyph_t, index) &&
              offsetof(PositionedGlyph, x) == offsetof(cairo_glyph_t, x) &&
              offsetof(PositionedGlyph, y) == offsetof(cairo_glyph_t, y));

// Glyphs waiting to be drawn, all in one font, with their text; the font is referenced while
// they wait.
struct PDFContext::GlyphBatch {
  // Referenced by showGlyphs, released by flushGlyphs or the destructor.
  cairo_scaled_font_t* font = nullptr;
  std::vector<cairo_glyph_t> glyphs;
  std::string text;
  std::vector<cairo_text_cluster_t> clusters;
};

namespace {
void setSource(cairo_t* cr, UIColor c) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}
}  // namespace

PDFContext::PDFContext() : batch_(std::make_unique<GlyphBatch>()) {}

std::unique_ptr<PDFContext> PDFContext::create(const std::string& path, CGRect defaultBounds,
                                               ns::Error* error) {
  std::unique_ptr<PDFContext> context(new PDFContext);
  context->output_ = std::make_unique<Output>(path);
  if (!context->output_->writer.ok()) {
    if (error) *error = context->output_->writer.error();
    return nullptr;
  }
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      &Output::write, context->output_.get(), defaultBounds.size.width, defaultBounds.size.height);
  context->output_->surface = surface;
  context->cr_ = cairo_create(surface);
  if (cairo_status(context->cr_) != CAIRO_STATUS_SUCCESS) {
    if (error)
      *error = ns::Error::withMessage(EIO, cairo_status_to_string(cairo_status(context->cr_)));
    return nullptr;
  }
  // So text drawn before any setFillColor is black.
  setSource(context->cr_, context->fill_);
  return context;
}

PDFContext::~PDFContext() {
  if (batch_->font) cairo_scaled_font_destroy(batch_->font);
  if (cr_) cairo_destroy(cr_);
  if (output_ && output_->surface) {
    // Finishing writes the rest into the temporary file, which the writer then removes.
    cairo_surface_destroy(output_->surface);
  }
}

void PDFContext::showGlyphs(cairo_scaled_font_t* font, const PositionedGlyph* glyphs, size_t count,
                            std::string_view text, const int* textBytes) {
  if (!cr_ || !font || count == 0) return;
  if (font != batch_->font) {
    flushGlyphs();
    batch_->font = cairo_scaled_font_reference(font);
  }
  const auto* first = reinterpret_cast<const cairo_glyph_t*>(glyphs);
  batch_->glyphs.insert(batch_->glyphs.end(), first, first + count);
  batch_->text += text;
  // One glyph per cluster, so textBytes needs count entries summing to the text's length: "office"
  // drawn as o, ffi, c, e gives {1, 3, 1, 1}, six bytes.
  for (size_t i = 0; i < count; ++i) batch_->clusters.push_back({textBytes[i], 1});
}

void PDFContext::flushGlyphs() {
  if (!batch_->font) return;
  // After close cr_ is null: the glyphs are dropped but the font is still released.
  if (cr_ && !batch_->glyphs.empty()) {
    cairo_set_scaled_font(cr_, batch_->font);
    cairo_show_text_glyphs(cr_, batch_->text.data(), static_cast<int>(batch_->text.size()),
                           batch_->glyphs.data(), static_cast<int>(batch_->glyphs.size()),
                           batch_->clusters.data(), static_cast<int>(batch_->clusters.size()),
                           cairo_text_cluster_flags_t{});
  }
  batch_->glyphs.clear();
  batch_->text.clear();
  batch_->clusters.clear();
  cairo_scaled_font_destroy(batch_->font);
  batch_->font = nullptr;
}

cairo_t* PDFContext::cairo() {
  flushGlyphs();
  return cr_;
}

void PDFContext::beginPage(CGRect bounds) {
  if (closed_) return;
  flushGlyphs();
  // The first call has no page to end; flushing first keeps gathered glyphs on the page they were
  // drawn for.
  if (pageCount_ > 0) cairo_show_page(cr_);
  cairo_pdf_surface_set_size(output_->surface, bounds.size.width, bounds.size.height);
  ++pageCount_;
}

void PDFContext::setFillColor(UIColor color) {
  fill_ = color;
  if (!cr_) return;
  // The batch paints with the current source, so it must be drawn before the source changes.
  flushGlyphs();
  setSource(cr_, color);
}

// Only kept; strokePath applies it.
void PDFContext::setStrokeColor(UIColor color) { stroke_ = color; }

void PDFContext::setLineWidth(double width) {
  if (!cr_) return;
  cairo_set_line_width(cr_, width);
}

void PDFContext::moveToPoint(CGPoint point) {
  if (!cr_) return;
  cairo_move_to(cr_, point.x, point.y);
}

void PDFContext::addLineToPoint(CGPoint point) {
  if (!cr_) return;
  cairo_line_to(cr_, point.x, point.y);
}

void PDFContext::strokePath() {
  if (!cr_) return;
  flushGlyphs();
  setSource(cr_, stroke_);
  cairo_stroke(cr_);
  // Back to the fill colour, which text and fills expect between calls.
  setSource(cr_, fill_);
}

void PDFContext::drawImage(const UIImage& image, CGRect rect) {
  if (!cr_ || image.pixelWidth() <= 0 || image.pixelHeight() <= 0 || rect.size.width <= 0 ||
      rect.size.height <= 0) {
    return;
  }
  flushGlyphs();
  cairo_save(cr_);
  cairo_translate(cr_, rect.minX(), rect.minY());
  // A 200 × 100 image in a 50 × 25 rect scales by 0.25 both ways; cairo_restore undoes the
  // transform and brings the fill colour back as source.
  cairo_scale(cr_, rect.size.width / image.pixelWidth(), rect.size.height / image.pixelHeight());
  cairo_set_source_surface(cr_, image.cairoSurface(), 0, 0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

bool PDFContext::close(ns::Error* error) {
  // A second call does nothing and returns false.
  if (closed_) return false;
  closed_ = true;
  flushGlyphs();
  cairo_destroy(cr_);
  cr_ = nullptr;
  // Finishing writes the rest of the document through Output::write; the status is read before the
  // surface is destroyed.
  cairo_surface_finish(output_->surface);
  cairo_status_t status = cairo_surface_status(output_->surface);
  cairo_surface_destroy(output_->surface);
  output_->surface = nullptr;
  // commit runs only when the final flush and cairo both succeeded, so a failed document never
  // replaces the target.
  bool ok = output_->flush() && status == CAIRO_STATUS_SUCCESS && output_->writer.commit();
  // The writer's error when it reports one, otherwise cairo's status as EIO.
  if (!ok && error) {
    *error = !output_->writer.ok() ? output_->writer.error()
                                   : ns::Error::withMessage(EIO, cairo_status_to_string(status));
  }
  return ok;
}

}  // namespace graphics

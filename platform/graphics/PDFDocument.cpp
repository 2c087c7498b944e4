/*
 * Wraps a poppler document made from bytes read through the file manager and answers page queries:
 * size, a rendered region, glyph boxes, styled text runs, image areas and plain text. Each page
 * query builds a PageRef, which looks the page up by index and releases it when the query returns,
 * so no page object outlives a call. An index out of range gives an empty size, an empty vector,
 * an empty string or null. open hands the file bytes to poppler through a GBytes whose free
 * function deletes the copy, and the destructor releases the document.
 */
#include "platform/graphics/PDFDocument.h"

#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/UIImage.h"

namespace graphics {

namespace {

// Holds one poppler page for a scope. It is null when the index is outside [0, page count).
// Copying is deleted so that the page reference is dropped exactly once.
struct PageRef {
  PopplerPage* page;
  explicit PageRef(PopplerDocument* d, int index)
      : page(index >= 0 && index < poppler_document_get_n_pages(d)
                 ? poppler_document_get_page(d, index)
                 : nullptr) {}
  ~PageRef() {
    if (page) g_object_unref(page);
  }
  PageRef(const PageRef&) = delete;
  PageRef& operator=(const PageRef&) = delete;
};

// Poppler rectangles are corner pairs; this turns them into origin and size, e.g. x1 10 and x2 25
// give width 15.
CGRect rectFrom(const PopplerRectangle& r) {
  return CGRect::make(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
}

}  // namespace

std::unique_ptr<PDFDocument> PDFDocument::open(const std::string& path, ns::Error* error) {
  ns::Error readError;
  auto bytes = ns::FileManager::defaultManager().contentsAtPath(path, &readError);
  if (!bytes) {
    if (error) *error = readError;
    return nullptr;
  }
  if (bytes->empty()) {
    if (error) *error = ns::Error::withMessage(EINVAL, "the file is empty");
    return nullptr;
  }
  // poppler keeps a reference to the bytes for the document's lifetime.
  auto* copy = new std::string(std::move(*bytes));
  // The free function deletes the heap string when the last GBytes reference goes, so the bytes
  // live as long as anything holding the GBytes.
  GBytes* data = g_bytes_new_with_free_func(
      copy->data(), copy->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, copy);
  GError* gerror = nullptr;
  PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, &gerror);
  // Drops only this function's reference; any reference poppler took keeps the bytes alive.
  g_bytes_unref(data);
  if (!document) {
    if (error)
      *error = ns::Error::withMessage(EINVAL, gerror ? gerror->message : "not a PDF document");
    if (gerror) g_error_free(gerror);
    return nullptr;
  }
  return std::unique_ptr<PDFDocument>(new PDFDocument(document));
}

PDFDocument::~PDFDocument() { g_object_unref(document_); }

int PDFDocument::pageCount() const { return poppler_document_get_n_pages(document_); }

CGSize PDFDocument::pageSize(int index) const {
  PageRef ref(document_, index);
  if (!ref.page) return {};
  double w = 0, h = 0;
  poppler_page_get_size(ref.page, &w, &h);
  return {w, h};
}

std::shared_ptr<UIImage> PDFDocument::renderPage(int index, CGRect region, int width,
                                                 int height) const {
  PageRef ref(document_, index);
  // A non-positive pixel size, or a region that is empty, negative, NaN or infinite, gives null.
  // The pixel count is multiplied in 64 bits so that, e.g., 50000 by 50000 cannot overflow int
  // before it is compared with the limit.
  if (!ref.page || width <= 0 || height <= 0 || !(region.size.width > 0) ||
      !(region.size.height > 0) || !std::isfinite(region.size.width) ||
      !std::isfinite(region.size.height) ||
      static_cast<int64_t>(width) * height > UIImage::kMaxPixelCount) {
    return nullptr;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  // poppler paints only what the page draws; the paper is white.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Rendering straight at the target size is much faster than rendering the page and scaling.
  cairo_scale(cr, width / region.size.width, height / region.size.height);
  cairo_translate(cr, -region.minX(), -region.minY());
  poppler_page_render(ref.page, cr);
  cairo_destroy(cr);
  auto image = std::make_shared<UIImage>(surface, 1);
  cairo_surface_destroy(surface);
  return image;
}

std::vector<PDFDocument::Glyph> PDFDocument::glyphs(int index) const {
  std::vector<Glyph> out;
  PageRef ref(document_, index);
  if (!ref.page) return out;
  char* text = poppler_page_get_text(ref.page);
  PopplerRectangle* rects = nullptr;
  guint count = 0;
  // Pairs the i-th layout rectangle with the i-th UTF-8 character of the page text, so a Glyph
  // index is a character index. The loop stops at whichever of the two runs out first.
  if (text && poppler_page_get_text_layout(ref.page, &rects, &count)) {
    const char* p = text;
    for (guint i = 0; i < count && *p; ++i) {
      const char* next = g_utf8_next_char(p);
      out.push_back({std::string(p, next), rectFrom(rects[i])});
      p = next;
    }
  }
  // g_free ignores null, so both are freed whether or not the layout call succeeded.
  g_free(rects);
  g_free(text);
  return out;
}

std::vector<PDFDocument::TextRun> PDFDocument::textRuns(int index) const {
  std::vector<TextRun> out;
  PageRef ref(document_, index);
  if (!ref.page) return out;
  GList* list = poppler_page_get_text_attributes(ref.page);
  for (GList* l = list; l; l = l->next) {
    auto* a = static_cast<PopplerTextAttributes*>(l->data);
    // Poppler's end index is inclusive, so one is added to give the exclusive end used by TextRun.
    // Colour channels are 16-bit and are scaled to 0..1, e.g. 65535 gives 1.
    out.push_back(
        {static_cast<size_t>(a->start_index), static_cast<size_t>(a->end_index) + 1,
         a->font_name ? a->font_name : "", a->font_size,
         UIColor{a->color.red / 65535.0, a->color.green / 65535.0, a->color.blue / 65535.0, 1}});
  }
  poppler_page_free_text_attributes(list);
  return out;
}

std::vector<CGRect> PDFDocument::imageRects(int index) const {
  std::vector<CGRect> out;
  PageRef ref(document_, index);
  if (!ref.page) return out;
  GList* list = poppler_page_get_image_mapping(ref.page);
  for (GList* l = list; l; l = l->next) {
    const PopplerRectangle& a = static_cast<PopplerImageMapping*>(l->data)->area;
    out.push_back(rectFrom(a));
  }
  poppler_page_free_image_mapping(list);
  // Sorted top to bottom, then left to right on the same top, so the order does not depend on
  // poppler's list.
  std::sort(out.begin(), out.end(), [](const CGRect& a, const CGRect& b) {
    return a.minY() != b.minY() ? a.minY() < b.minY() : a.minX() < b.minX();
  });
  return out;
}

std::string PDFDocument::text(int index) const {
  PageRef ref(document_, index);
  if (!ref.page) return {};
  char* text = poppler_page_get_text(ref.page);
  // A null text from poppler becomes an empty string.
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace graphics

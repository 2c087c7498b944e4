// Reading PDF documents with poppler: pages, their sizes, rendering, and the text and images a
// page shows (for previews, thumbnails and for checking written reports).
//
// A document belongs to one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

typedef struct _PopplerDocument PopplerDocument;

namespace graphics {

class UIImage;

class PDFDocument {
 public:
  // Opens the document at a device path; null (with the reason in error) when the file cannot
  // be read or is not a PDF document.
  static std::unique_ptr<PDFDocument> open(const std::string& path, ns::Error* error = nullptr);
  ~PDFDocument();
  PDFDocument(const PDFDocument&) = delete;
  PDFDocument& operator=(const PDFDocument&) = delete;

  int pageCount() const;
  // The page's size in points as it is shown (crop box, rotation applied); {0, 0} for a page
  // that does not exist.
  CGSize pageSize(int index) const;
  // Renders `region` of the page (points, top-left origin) on white into an image of
  // width by height pixels, at scale 1. Null for a missing page or an empty region.
  std::shared_ptr<UIImage> renderPage(int index, CGRect region, int width, int height) const;

  // One shown character with its box (points, top-left origin).
  struct Glyph {
    std::string text;  // UTF-8
    CGRect rect;
  };
  std::vector<Glyph> glyphs(int index) const;
  // A run of characters [start, end) of glyphs() in one font, size and colour.
  struct TextRun {
    size_t start = 0;
    size_t end = 0;
    std::string fontName;
    double fontSize = 0;
    UIColor color;
  };
  std::vector<TextRun> textRuns(int index) const;
  // The areas where images are painted on the page.
  std::vector<CGRect> imageRects(int index) const;
  // The page's text in reading order.
  std::string text(int index) const;

 private:
  explicit PDFDocument(PopplerDocument* document) : document_(document) {}
  PopplerDocument* document_;
};

}  // namespace graphics

// A PDF document being drawn: the stand-in for the platform's PDF graphics context.
//
// The document streams through cairo into a temporary file beside the target and is renamed
// over it by close(), so the target is either the complete new document or whatever was there
// before. cairo writes each page out when it ends: memory stays flat however many pages follow.
//
// Not thread-safe; one thread draws one document. Lengths are PDF points, y grows downwards.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace graphics {

class UIImage;

// A glyph of a font at a position on the page (points); laid out as cairo's cairo_glyph_t.
struct PositionedGlyph {
  unsigned long index;
  double x;
  double y;
};

class PDFContext {
 public:
  // Starts a document at a device path. Returns null (and the reason in error) when the
  // temporary file cannot be created. Pages take defaultBounds until beginPage says otherwise.
  static std::unique_ptr<PDFContext> create(const std::string& path, CGRect defaultBounds,
                                            ns::Error* error = nullptr);
  // A document that was not closed is abandoned: its temporary file is removed.
  ~PDFContext();
  PDFContext(const PDFContext&) = delete;
  PDFContext& operator=(const PDFContext&) = delete;

  // Ends the current page, if any, and begins a page of the given size.
  void beginPage(CGRect bounds);
  int pageCount() const { return pageCount_; }

  // The colour of text and fills from now on (the platform's `-[UIColor set]`).
  void setFillColor(UIColor color);
  void setStrokeColor(UIColor color);
  void setLineWidth(double width);
  void moveToPoint(CGPoint point);
  void addLineToPoint(CGPoint point);
  void strokePath();
  // Draws the image scaled into the rectangle.
  void drawImage(const UIImage& image, CGRect rect);

  // Ends the last page, writes the document out and puts it in place. False (with the reason in
  // error) when any write failed; the target is then untouched.
  bool close(ns::Error* error = nullptr);

  // Draws glyphs of a font in the current fill colour, with the text they show: glyph i stands
  // for the next textBytes[i] bytes of text. The text is what a reader copies out of the page,
  // so a ligature ("ffi" in "office") reads as its letters. Glyphs of one font and colour are
  // gathered and handed to cairo together, before anything else is drawn and before the page
  // ends: cairo's PDF surface records and replays every drawing call, so fewer calls make each
  // page cheaper.
  void showGlyphs(cairo_scaled_font_t* font, const PositionedGlyph* glyphs, size_t count,
                  std::string_view text, const int* textBytes);

  // The cairo context of the current page, for the string drawing of this layer. Gathered glyphs
  // are drawn first, so that what the caller draws comes after them.
  cairo_t* cairo();

 private:
  struct Output;
  struct GlyphBatch;
  PDFContext();
  void flushGlyphs();
  std::unique_ptr<Output> output_;
  std::unique_ptr<GlyphBatch> batch_;
  cairo_t* cr_ = nullptr;
  int pageCount_ = 0;
  bool closed_ = false;
  UIColor fill_ = UIColor::blackColor();
  UIColor stroke_ = UIColor::blackColor();
};

}  // namespace graphics

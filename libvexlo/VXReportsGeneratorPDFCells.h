// What a PDF report's cell shows for one field value: wrapped text, a thumbnail or an image
// object, or nothing. A cell is made in three steps on up to three threads: its content is taken
// out of the record where the records are read (take), its text is shaped on a shaping thread
// (shape), and the drawing thread finishes it (finish): thumbnails, made once per file for the
// whole report, and texts that only pango can lay out, whose layouts stay on the thread that
// draws them.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/foundation/Value.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

class VXReportDateText;
class VXPDFLongText;

// Texts longer than this are laid out piece by piece as they are drawn (VXPDFLongText), never
// whole: a layout holds several times its text's size.
inline constexpr size_t kVXPDFLongTextBytes = 64 * 1024;

struct VXPDFCell {
  std::shared_ptr<const graphics::TextLayout> text;  // or
  std::shared_ptr<graphics::UIImage> image;          // or
  std::shared_ptr<VXPDFLongText> longText;           // or none: an empty cell
  // The size of text and image cells; a long text's height is known only once it is drawn.
  graphics::CGSize size() const;
};

// A cell's content, out of its record.
struct VXPDFCellContent {
  enum class Kind { Empty, Text, LongText, ImageFile, PDFFile, Image } kind = Kind::Empty;
  std::string text;  // the text, or the attachment's path
  double width = 0;  // of the column
  std::shared_ptr<graphics::UIImage> image;
  // Set by shape() for text that shaped words can lay out.
  std::shared_ptr<const graphics::TextLayout> layout;
};

class VXPDFCellMaker {
 public:
  // Text is wrapped within width in font; dates go through the report's date texts.
  VXPDFCellMaker(const graphics::UIFont& font, double width, VXReportDateText& dates);

  // The content of a field's value in a record; value is null for a field the record lacks.
  // Text wraps within width (the maker's width when 0). On the thread that reads the records (it
  // uses the report's date texts).
  VXPDFCellContent take(const ns::Dictionary& record, const std::string& field,
                        const ns::Value* value, double width = 0);
  // Shapes the content's text when shaped words can lay it out. On any thread.
  void shape(VXPDFCellContent& content) const;
  // The finished cell. On the drawing thread.
  VXPDFCell finish(VXPDFCellContent& content);

  // All three steps at once, on one thread.
  VXPDFCell cell(const ns::Dictionary& record, const std::string& field, const ns::Value* value,
                 double width = 0);

 private:
  std::shared_ptr<graphics::UIImage> attachmentThumbnail(const std::string& path, bool isPDF);

  graphics::UIFont font_;
  double width_;
  VXReportDateText& dates_;
  // The most recently used thumbnails by attachment path, failures included, so a picture that
  // comes back (a sticker, a forwarded photo) is not decoded again. Bounded: a conversation of
  // thousands of photos would otherwise hold every thumbnail (64 KB each) until the report ends.
  using Thumbnail = std::pair<std::string, std::shared_ptr<graphics::UIImage>>;
  std::list<Thumbnail> recentThumbnails_;  // most recent first
  std::unordered_map<std::string, std::list<Thumbnail>::iterator> thumbnails_;

 public:
  static constexpr size_t kThumbnailCacheCapacity = 128;
  size_t cachedThumbnailCount() const { return thumbnails_.size(); }
};

/*
 * Turns one record field into a PDF cell in three steps. take reads the value on the thread that
 * reads the records and sorts it into a kind: a date, an image or PDF attachment, an image object,
 * a number, short text, or long text over kVXPDFLongTextBytes. shape lays out short text and may
 * run on any thread. finish builds the drawable cell on the drawing thread. When shape was
 * skipped, finish falls back to a cached layout; it hands long text to VXPDFLongText and gets
 * thumbnails from a path-keyed cache of the most recently used ones. cell runs all three steps on
 * one thread.
 */
#include "libvexlo/VXReportsGeneratorPDFCells.h"

#include "libvexlo/VXLog.h"
#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VXReportsGeneratorPDFLongText.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "libvexlo/VexloUtilsImages.h"

using Kind = VXPDFCellContent::Kind;

graphics::CGSize VXPDFCell::size() const {
  // Text wins over an image. An empty cell measures zero.
  if (text) return text->size();

  if (image) return image->size();
  return {};
}

VXPDFCellMaker::VXPDFCellMaker(const graphics::UIFont& font, double width, VXReportDateText& dates)
    : font_(font), width_(width), dates_(dates) {}

VXPDFCellContent VXPDFCellMaker::take(const ns::Dictionary& record, const std::string& field,
                                      const ns::Value* value, double width) {
  VXPDFCellContent content;
  // A width of 0 or less falls back to the maker's width. For example, take(…, 0) on a 250-point
  // maker wraps at 250.
  content.width = width > 0 ? width : width_;
  if (!value) return content;
  // A date field always goes through the report's date texts, whatever the value's type.
  if (field == kVXDateField) {
    content.text = dates_.text(*value);
  } else if (const std::string* text = value->string()) {
    content.text = *text;
    // A string naming an image or PDF attachment becomes a thumbnail cell, with the path kept in
    // text. When both checks match, PDF wins because it is assigned last. Any other attachment
    // falls through to plain text.
    if (const std::string* path = VXAttachmentPath(&record, *value)) {
      if (VexloUtils::isImageFile(*path)) content.kind = Kind::ImageFile;
      if (VexloUtils::isPDFFile(*path)) content.kind = Kind::PDFFile;
      if (content.kind != Kind::Empty) return content;
    }
  } else if (auto image = value->objectAs<graphics::UIImage>()) {
    content.kind = Kind::Image;
    content.image = std::move(image);
    return content;
  } else if (value->isNumber()) {
    content.text = value->description();
  }
  // For example, a 70,000-byte text becomes LongText and a 20-byte one becomes Text. An empty
  // string, or a value of another type, leaves the cell Empty.
  if (!content.text.empty()) {
    content.kind = content.text.size() > kVXPDFLongTextBytes ? Kind::LongText : Kind::Text;
  }
  return content;
}

void VXPDFCellMaker::shape(VXPDFCellContent& content) const {
  // Only short text is shaped ahead of time. Long text is laid out piece by piece as it is drawn.
  if (content.kind == Kind::Text) {
    content.layout = graphics::TextLayout::portable(content.text, font_, content.width);
  }
}

VXPDFCell VXPDFCellMaker::finish(VXPDFCellContent& content) {
  switch (content.kind) {
    case Kind::Empty:
      return {};
    case Kind::Text:
      if (content.layout) return {std::move(content.layout), nullptr, nullptr};
      return {graphics::cachedTextLayout(content.text, font_, content.width,
                                         graphics::NSLineBreakMode::ByWordWrapping),
              nullptr, nullptr};
    case Kind::LongText:
      return {nullptr, nullptr,
              std::make_shared<VXPDFLongText>(std::move(content.text), font_, content.width)};
    case Kind::ImageFile:
      return {nullptr, attachmentThumbnail(content.text, false), nullptr};
    case Kind::PDFFile:
      return {nullptr, attachmentThumbnail(content.text, true), nullptr};
    case Kind::Image:
      return {nullptr, std::move(content.image), nullptr};
  }
  return {};
}

VXPDFCell VXPDFCellMaker::cell(const ns::Dictionary& record, const std::string& field,
                               const ns::Value* value, double width) {
  VXPDFCellContent content = take(record, field, value, width);
  shape(content);
  return finish(content);
}

std::shared_ptr<graphics::UIImage> VXPDFCellMaker::attachmentThumbnail(const std::string& path,
                                                                       bool isPDF) {
  VXLogInfo("Generating thumbnail for file at %@", path);
  // On a hit, the entry is spliced to the front of the recency list. Splice keeps list iterators
  // valid, so the map entry still points at it.
  if (auto it = thumbnails_.find(path); it != thumbnails_.end()) {
    recentThumbnails_.splice(recentThumbnails_.begin(), recentThumbnails_, it->second);
    return it->second->second;
  }
  // A null thumbnail from a failed decode is cached too, so the same file is not tried again.
  auto image = isPDF ? VexloUtils::thumbnailForPDF(path) : VexloUtils::thumbnailFromFile(path);
  recentThumbnails_.emplace_front(path, image);
  thumbnails_.emplace(path, recentThumbnails_.begin());
  if (thumbnails_.size() > kThumbnailCacheCapacity) {
    // The map entry is erased first, while the list element whose path it is keyed by still
    // exists; then the least recent thumbnail is popped.
    thumbnails_.erase(recentThumbnails_.back().first);
    recentThumbnails_.pop_back();
  }
  return image;
}

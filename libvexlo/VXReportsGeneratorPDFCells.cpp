#include "libvexlo/VXReportsGeneratorPDFCells.h"

#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "libvexlo/VexloUtilsImages.h"
#include "platform/foundation/Log.h"

graphics::CGSize VXPDFCell::size() const {
  if (text) return text->size();
  if (image) return image->size();
  return {};
}

VXPDFCellMaker::VXPDFCellMaker(const graphics::UIFont& font, double width, VXReportDateText& dates)
    : font_(font), width_(width), dates_(dates) {}

VXPDFCell VXPDFCellMaker::textCell(const std::string& text) {
  if (text.empty()) return {};
  return {
      graphics::cachedTextLayout(text, font_, width_, graphics::NSLineBreakMode::ByWordWrapping),
      nullptr};
}

VXPDFCell VXPDFCellMaker::cell(const ns::Dictionary& record, const std::string& field,
                               const ns::Value* value) {
  if (!value) return {};
  if (field == kVXDateField) return textCell(dates_.text(*value));
  if (const std::string* text = value->string()) {
    if (const std::string* path = VXAttachmentPath(&record, *value)) {
      if (VexloUtils::isImageFile(*path)) return {nullptr, attachmentThumbnail(*path, false)};
      if (VexloUtils::isPDFFile(*path)) return {nullptr, attachmentThumbnail(*path, true)};
    }
    return textCell(*text);
  }
  if (auto image = value->objectAs<graphics::UIImage>()) return {nullptr, image};
  if (value->isNumber()) return textCell(value->description());
  return {};
}

std::shared_ptr<graphics::UIImage> VXPDFCellMaker::attachmentThumbnail(const std::string& path,
                                                                       bool isPDF) {
  VXLogInfo("Generating thumbnail for file at %@", path);
  auto it = thumbnails_.find(path);
  if (it != thumbnails_.end()) return it->second;
  auto image = isPDF ? VexloUtils::thumbnailForPDF(path) : VexloUtils::thumbnailFromFile(path);
  thumbnails_.emplace(path, image);
  return image;
}

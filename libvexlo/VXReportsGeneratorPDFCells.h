// What a PDF report's cell shows for one field value: wrapped text, a thumbnail or an image
// object, or nothing. Attachment thumbnails are made once per file for the whole report.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/foundation/Value.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

class VXReportDateText;

struct VXPDFCell {
  std::shared_ptr<const graphics::TextLayout> text;  // or
  std::shared_ptr<graphics::UIImage> image;          // or neither: an empty cell
  graphics::CGSize size() const;
};

class VXPDFCellMaker {
 public:
  // Text is wrapped within width in font; dates go through the report's date texts.
  VXPDFCellMaker(const graphics::UIFont& font, double width, VXReportDateText& dates);

  // The cell of a field's value in a record; value is null for a field the record lacks.
  VXPDFCell cell(const ns::Dictionary& record, const std::string& field, const ns::Value* value);

 private:
  VXPDFCell textCell(const std::string& text);
  std::shared_ptr<graphics::UIImage> attachmentThumbnail(const std::string& path, bool isPDF);

  graphics::UIFont font_;
  double width_;
  VXReportDateText& dates_;
  // Thumbnails by attachment path, failures included, so no file is decoded twice per report.
  std::unordered_map<std::string, std::shared_ptr<graphics::UIImage>> thumbnails_;
};

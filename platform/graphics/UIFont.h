// Fonts by the platform's names. A PostScript-style name such as "Helvetica-Bold" names a family
// and a face; fontconfig picks the closest installed family (Liberation Sans for Helvetica,
// DejaVu Sans for Verdana). A UIFont is an immutable value, cheap to copy and safe to share.
#pragma once

#include <memory>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace graphics {

class UIFont {
 public:
  static UIFont fontWithName(const std::string& name, double size);
  // The platform's user-interface font.
  static UIFont systemFontOfSize(double size);

  const std::string& fontName() const { return name_; }
  double pointSize() const { return size_; }
  // The family, face and size as pango reads them, such as "Helvetica Bold 20"; also a
  // stable key for caches.
  const std::string& descriptionText() const { return descriptionText_; }
  const PangoFontDescription* pangoDescription() const { return description_.get(); }

 private:
  UIFont(std::string name, double size, std::shared_ptr<PangoFontDescription> description);
  std::string name_;
  double size_;
  std::shared_ptr<PangoFontDescription> description_;
  std::string descriptionText_;
};

}  // namespace graphics

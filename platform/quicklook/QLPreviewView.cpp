// How the preview draws and describes itself: its bar (the file's name, "Done") and the item -
// a page or picture fitted to the width, a text file's text on a white page from the line scrolled
// to, or the file's name when it cannot be shown.
#include "platform/graphics/UIScreen.h"
#include "platform/quicklook/QLPreviewController.h"
#include "platform/uikit/ScreenDescription.h"
#include "platform/uikit/UIGraphics.h"

namespace quicklook {

namespace {

using uikit::CGRect;

// Heights in points of the status strip and of the bar below it; the item area starts 64 points
// down.
constexpr double kStatusBar = 20, kBar = 44;

// The last path component; a path without a slash is returned whole, and an empty path gives an
// empty name.
std::string fileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class QLPreviewView : public uikit::UIView {
 public:
  // Holds the controller weakly; once the controller is gone, drawing and describing do nothing.
  explicit QLPreviewView(const std::shared_ptr<QLPreviewController>& preview)
      : uikit::UIView(uikit::mainScreenBounds()), preview_(preview) {}

  void drawRect(uikit::UIGraphicsContext& context, CGRect rect) override {
    auto preview = preview_.get();
    if (!preview) return;
    const std::string path = preview->currentItemPath().value_or("");
    // The bar.
    context.fill(CGRect::make(rect.origin.x, rect.origin.y, rect.size.width, kStatusBar + kBar),
                 uikit::palette::barBackground());
    context.hairline(rect.origin.x, rect.origin.y + kStatusBar + kBar - 0.5,
                     rect.origin.x + rect.size.width);
    uikit::TextStyle title;
    title.bold = true;
    title.align = uikit::TextAlign::Center;
    // The title is inset 70 points on each side, leaving room for the Done button at the right.
    context.text(
        fileName(path),
        CGRect::make(rect.origin.x + 70, rect.origin.y + kStatusBar, rect.size.width - 140, kBar),
        title);
    auto done = preview->doneButton();
    const double doneWidth = done->drawnWidth(context);
    // Right-aligned 8 points from the edge, at the width the button measures for itself.
    done->draw(context,
               CGRect::make(rect.origin.x + rect.size.width - 8 - doneWidth,
                            rect.origin.y + kStatusBar, doneWidth, kBar),
               uikit::palette::tint());
    // The item.
    const CGRect area = CGRect::make(rect.origin.x, rect.origin.y + kStatusBar + kBar,
                                     rect.size.width, rect.size.height - kStatusBar - kBar);
    context.fill(area, uikit::Color::rgb(0.9, 0.9, 0.92));
    const double scale = graphics::UIScreen::mainScreen().scale();
    // The page is requested in device pixels: a 375-point area on a scale-2 screen asks for (375 -
    // 40) * 2 = 670 pixels.
    if (auto page = preview->firstPage(static_cast<int>((area.size.width - 40) * scale))) {
      context.image(*page, CGRect::make(area.origin.x + 20, area.origin.y + 20,
                                        area.size.width - 40, area.size.height - 40));
      // A page or picture takes precedence; text is tried only when there is neither.
      return;
    }
    if (auto text = preview->text()) {
      const CGRect page = CGRect::make(area.origin.x + 10, area.origin.y + 10, area.size.width - 20,
                                       area.size.height - 10);
      context.fill(page, uikit::Color::rgb(1, 1, 1));
      uikit::TextStyle body;
      body.size = 12;
      body.wrap = true;
      // From the line scrolled to.
      const std::string_view shown = uikit::textFromLine(*text, preview->firstTextLine());
      // Clipped to the white page, so long text does not spill over the margin.
      context.saveClipped(page);
      context.text(std::string(shown),
                   CGRect::make(page.origin.x + 10, page.origin.y + 10, page.size.width - 20,
                                page.size.height - 20),
                   body);
      context.restore();
      return;
    }
    // With neither a picture nor text, the file's name is shown centred in the secondary colour.
    uikit::TextStyle name;
    name.align = uikit::TextAlign::Center;
    name.color = uikit::palette::secondaryText();
    context.text(
        fileName(path),
        CGRect::make(area.origin.x + 20, area.origin.y, area.size.width - 40, area.size.height),
        name);
  }

  void describe(uikit::ScreenDescription& screen) override {
    auto preview = preview_.get();
    if (!preview) return;
    uikit::Preview shown;
    // Describes the same state that drawing uses; empty strings stand for no path and no text.
    shown.path = preview->currentItemPath().value_or("");
    shown.text = preview->text().value_or("");
    shown.firstLine = preview->firstTextLine();
    uikit::Navigation bar;
    bar.title = fileName(shown.path);
    auto done = preview->doneButton();
    // The Done button is the bar's only right-hand item.
    bar.right.push_back(uikit::BarButton{done->label(), done->displayTitle(), true, done});
    screen.navigation = std::move(bar);
    screen.preview = std::move(shown);
  }

 private:
  objc::Weak<QLPreviewController> preview_;
};

}  // namespace

std::shared_ptr<uikit::UIView> QLPreviewController::makeDefaultView() {
  // self() is an Object handle to this very controller, so the static cast is to its own type.
  return std::make_shared<QLPreviewView>(std::static_pointer_cast<QLPreviewController>(self()));
}

}  // namespace quicklook

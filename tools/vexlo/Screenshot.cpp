/*
 * Renders the current screen into a cairo image and saves it as PNG. drawScreen lays out a fixed
 * 375 by 667 point canvas, scaled to the device scale, from the layers screenLayers finds: content
 * first, then the navigation bar, toolbar and tab bar over it, the status bar, and last the front
 * layer and the newest legacy alert. writeScreenshot draws through drawScreen and saves the result
 * by way of a temporary file.
 */
#include "tools/vexlo/Screenshot.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>

#include "platform/graphics/UIScreen.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"

namespace vexlo_cli::screen {

using uikit::CGRect;
using uikit::Color;

namespace {

constexpr double kWidth = 375;
constexpr double kHeight = 667;
constexpr double kStatusBar = 20;
constexpr double kBar = 44;
constexpr double kTabBar = 49;

// lightContent: the screen in front asks for white text (a page over a dark bar).
void statusBar(uikit::UIGraphicsContext& context, bool lightContent) {
  uikit::TextStyle style;
  style.size = 12;
  style.bold = true;
  style.align = uikit::TextAlign::Center;
  if (lightContent) style.color = Color::rgb(1, 1, 1);
  context.text("9:41", CGRect::make(0, 0, kWidth, kStatusBar), style);
}

// The content of the top screen between its bars; the navigation controller's own bars are drawn
// by the caller, over it.
void content(uikit::UIGraphicsContext& context, const std::shared_ptr<uikit::UIViewController>& top,
             CGRect area) {
  if (!top) return;
  context.setVisibleArea(area);
  context.saveClipped(area);
  top->view()->drawHierarchy(context, {0, 0});
  context.restore();
}

}  // namespace

cairo_surface_t* drawScreen() {
  double scale = graphics::UIScreen::mainScreen().scale();
  // The negated test also catches NaN; any scale outside 1 to 4 falls back to 2. At scale 3 the
  // surface is 1125 by 2001 pixels, while drawing keeps working in points because of cairo_scale.
  if (!(scale >= 1 && scale <= 4)) scale = 2;
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth * scale), static_cast<int>(kHeight * scale));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  uikit::UIGraphicsContext context(cr);
  context.fill(CGRect::make(0, 0, kWidth, kHeight), Color::rgb(1, 1, 1));

  const Layers layers = screenLayers();
  if (layers.preview) {
    layers.preview->view()->drawHierarchy(context, {0, 0});
  } else {
    // Content area in points runs from below the status and navigation bars to above the toolbar
    // and tab bar. With a navigation bar and a tab bar but no toolbar, top is 20 + 44 = 64 and
    // bottom 667 - 49 = 618, giving 554 points of content.
    double top = kStatusBar;
    double bottom = kHeight - (layers.tabBar ? kTabBar : 0);
    auto navigation = layers.navigation;
    const bool barShown = navigation && !navigation->isNavigationBarHidden();
    // A navigation toolbar without items leaves the screen's own toolbar (the transcript's) seen.
    const bool toolbarShown =
        navigation && !navigation->isToolbarHidden() && !navigation->toolbar()->items().empty();
    if (barShown) top += kBar;
    if (toolbarShown) bottom -= kBar;
    // Content is drawn before the bars so the bars cover whatever reaches into their strips; the
    // toolbar strip sits right above the tab bar.
    content(context, layers.content, CGRect::make(0, top, kWidth, bottom - top));
    if (barShown) {
      navigation->navigationBar()->drawRect(context, CGRect::make(0, kStatusBar, kWidth, kBar));
    }
    if (toolbarShown) {
      navigation->toolbar()->drawRect(context, CGRect::make(0, bottom, kWidth, kBar));
    }
    if (layers.tabBar) {
      layers.tabBar->tabBar()->drawRect(context,
                                        CGRect::make(0, kHeight - kTabBar, kWidth, kTabBar));
    }
  }
  // A preview has its own light bar, whatever the page under it asked for.
  statusBar(context,
            !layers.preview && uikit::UIApplication::sharedApplication().statusBarStyle() ==
                                   uikit::UIStatusBarStyle::LightContent);
  // Widens the visible area that content() narrowed, so the front layer can draw across the whole
  // screen.
  context.setVisibleArea(CGRect::make(0, 0, kWidth, kHeight));
  if (layers.front) layers.front->view()->drawHierarchy(context, {0, 0});
  auto legacy = uikit::LegacyAlert::visibleAlerts();
  if (!legacy.empty()) legacy.back()->drawRect(context, CGRect::make(0, 0, kWidth, kHeight));
  // Only the drawing context is released; the surface is returned and the caller must destroy it.
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

bool writeScreenshot(const std::string& path, std::string* error) {
  cairo_surface_t* surface = drawScreen();
  // Writing to path.part and then renaming means a file appears at path only once a complete PNG
  // was written; on either failure the partial file is removed.
  std::string temporary = path + ".part";
  cairo_status_t status = cairo_surface_write_to_png(surface, temporary.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::remove(temporary.c_str());
    *error = "cannot write '" + path + "': " + cairo_status_to_string(status);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    *error = "cannot write '" + path + "': " + ec.message();
    return false;
  }
  return true;
}

}  // namespace vexlo_cli::screen

/*
 * Runs the file preview. It registers a runtime class for itself on first use. It asks its data
 * source for the current item through runtime messages and turns that item into a device path. For
 * that path it loads and caches either a first page or picture, or a bounded, UTF-8-cleaned start
 * of a text file. The dismissal method is overridden at class level so that the delegate is told
 * only after the preview's own dismissal completes.
 */
#include "platform/quicklook/QLPreviewController.h"

#include <glib.h>

#include <algorithm>
#include <fstream>
#include <mutex>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/PDFDocument.h"
#include "platform/uikit/UIKit.h"

namespace quicklook {

namespace {

// UIKit's classes are registered first because registering a class whose superclass is unknown
// fails; call_once makes concurrent first uses register only once.
void registerPreviewClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    uikit::registerClasses();
    objc::Class* cls = objc::registerClass("QLPreviewController", "UIViewController");
    // The target-action selector of the Done button; only a QLPreviewController receiver reaches
    // done().
    cls->define("doneButtonTapped:", [](const objc::id& self, std::string_view, const objc::Args&) {
      if (auto me = std::dynamic_pointer_cast<QLPreviewController>(self)) me->done();
      return ns::Value();
    });
    // The delegate hears of the dismissal once the preview is gone.
    cls->define(
        "dismissViewControllerAnimated:completion:",
        [cls](const objc::id& self, std::string_view cmd, const objc::Args& args) {
          auto me = std::dynamic_pointer_cast<QLPreviewController>(self);
          // Judged before the dismissal runs: true only when something presents the preview and
          // the preview presents nothing itself; otherwise the delegate is not told.
          bool leaving = me && me->presentingViewController() && !me->presentedViewController();
          objc::Args forwarded = args;
          // Ensures a completion slot exists even when the caller passed no completion, so index 1
          // can be wrapped.
          forwarded.resize(2);
          auto completion = forwarded[1];
          // The wrapping block holds the preview weakly, so a pending completion does not keep it
          // alive; if it is gone by then, the delegate is skipped but the caller's completion
          // still runs.
          objc::Weak<QLPreviewController> weak(me);
          forwarded[1] = objc::makeBlock([weak, leaving, completion](const objc::Args&) {
            auto preview = weak.get();
            if (leaving && preview) {
              auto delegate = preview->delegate();
              if (delegate && delegate->respondsToSelector("previewControllerDidDismiss:")) {
                objc::send(delegate, "previewControllerDidDismiss:", {objc::box(preview)});
              }
            }
            objc::callBlock(completion);
            return ns::Value();
          });
          // Runs the inherited dismissal with the wrapped completion, so the delegate hears of it
          // only when that implementation calls the completion.
          return objc::sendSuper(self, cls, cmd, forwarded);
        });
  });
}

std::optional<std::string> pathOf(const ns::Value& item) {
  ns::Value url = item;
  if (objc::asObject(item)) url = objc::valueForKeyPath(item, "previewItemURL");
  if (!url.string() || url.string()->empty()) return std::nullopt;
  std::string text = *url.string();
  if (text.rfind("file://", 0) == 0) text = text.substr(7);
  return text;
}

// Lowercases only the text side, so suffixes must be passed in lower case; "REPORT.PDF" then
// matches ".pdf".
bool endsWith(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) !=
        suffix[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

objc::Class* QLPreviewController::staticClass() {
  // Looked up once, after registration, and kept; later calls neither register nor look up again.
  static objc::Class* cls = [] {
    registerPreviewClass();
    return objc::objc_getClass("QLPreviewController");
  }();
  return cls;
}

// Without a class the controller takes the registered preview class; a runtime subclass may be
// passed instead.
QLPreviewController::QLPreviewController(objc::Class* cls)
    : uikit::UIViewController(cls ? cls : staticClass()) {}

int64_t QLPreviewController::numberOfItems() const {
  auto source = dataSource();
  // No data source, or one that does not answer the count, means no items.
  if (!source || !source->respondsToSelector("numberOfPreviewItemsInPreviewController:")) return 0;
  // self() is non-const, hence the cast; the receiver is boxed as the message's first argument.
  auto me = const_cast<QLPreviewController*>(this)->self();
  return objc::sendInteger(source, "numberOfPreviewItemsInPreviewController:", {objc::box(me)});
}

std::optional<std::string> QLPreviewController::currentItemPath() const {
  auto source = dataSource();
  // The index is checked against a fresh count on each call, so a data source that shrank yields
  // nothing rather than an out-of-range request.
  if (index_ < 0 || index_ >= numberOfItems()) return std::nullopt;
  auto me = const_cast<QLPreviewController*>(this)->self();
  return pathOf(
      objc::send(source, "previewController:previewItemAtIndex:", {objc::box(me), index_}));
}

std::shared_ptr<const graphics::UIImage> QLPreviewController::firstPage(int widthPixels) {
  auto path = currentItemPath();
  if (!path) return nullptr;
  // The cache hits only when a picture was produced for the same path; a file that failed to load
  // is tried again on every call.
  if (picture_ && picturePath_ == *path) return picture_;
  picture_.reset();
  picturePath_ = *path;
  if (endsWith(*path, ".pdf")) {
    auto document = graphics::PDFDocument::open(*path);
    if (document && document->pageCount() > 0) {
      auto size = document->pageSize(0);
      if (size.width > 0 && size.height > 0) {
        // The height keeps the page's aspect ratio: a 612 x 792 page at 750 pixels wide gives 750
        // * 792 / 612 = 970.6, truncated to 970.
        int height = static_cast<int>(widthPixels * size.height / size.width);
        picture_ = document->renderPage(0, graphics::CGRect{{0, 0}, size}, widthPixels, height);
      }
    }
  } else if (endsWith(*path, ".png") || endsWith(*path, ".jpg") || endsWith(*path, ".jpeg") ||
             endsWith(*path, ".gif") || endsWith(*path, ".heic")) {
    // Pictures are loaded as they are; widthPixels only sizes PDF pages.
    picture_ = graphics::UIImage::imageWithContentsOfFile(*path);
  }
  return picture_;
}

std::optional<std::string> QLPreviewController::text() {
  auto path = currentItemPath();
  if (!path || !(endsWith(*path, ".txt") || endsWith(*path, ".csv"))) return std::nullopt;
  // Cached per path, failed reads included: once textPath_ is set, later calls for that path
  // answer what the first attempt produced, without reopening the file.
  if (textPath_ == *path) return text_;
  textPath_ = *path;
  text_.reset();
  // A new file starts at the top; the same file keeps its scroll position.
  firstLine_ = 0;
  // The device path is mapped to a host path before opening; a path that cannot be mapped gives
  // nothing.
  auto host = ns::FileManager::defaultManager().resolvedHostPath(*path);
  if (!host) return std::nullopt;
  std::ifstream file(*host, std::ios::binary);
  if (!file) return std::nullopt;
  std::string content(kMaxPreviewText, '\0');
  file.read(content.data(), static_cast<std::streamsize>(content.size()));
  // gcount is the number of bytes actually read, so a short file shrinks the buffer to its real
  // size.
  content.resize(static_cast<size_t>(file.gcount()));
  if (content.size() == kMaxPreviewText) {
    // More follows: end at the last whole line, so no character is cut in two.
    const size_t lastLine = content.rfind('\n');
    if (lastLine != std::string::npos) content.resize(lastLine + 1);
  }
  // g_utf8_make_valid replaces invalid byte sequences with the replacement character and returns a
  // new string that must be released with g_free.
  gchar* valid = g_utf8_make_valid(content.data(), static_cast<gssize>(content.size()));
  text_ = std::string(valid);
  g_free(valid);
  return text_;
}

bool QLPreviewController::scrollText(int64_t lines) {
  auto shown = text();
  if (!shown) return false;
  // The last line that can be first: the one after the last line break, or the one before it
  // when the text ends with a break.
  std::string_view all = *shown;
  if (!all.empty() && all.back() == '\n') all.remove_suffix(1);
  const auto lastLine = static_cast<int64_t>(std::count(all.begin(), all.end(), '\n'));
  const int64_t wanted = std::clamp<int64_t>(firstLine_ + lines, 0, lastLine);
  // Answers false when clamping leaves the position unchanged, so callers can skip a redraw.
  if (wanted == firstLine_) return false;
  firstLine_ = wanted;
  return true;
}

// The dismissal goes through the runtime override registered above, which notifies the delegate.
void QLPreviewController::done() { dismissViewControllerAnimated(true); }

std::shared_ptr<uikit::UIBarButtonItem> QLPreviewController::doneButton() {
  // Created once and reused; its action sends "doneButtonTapped:" to this controller, and the
  // registered method routes that to done().
  if (!doneButton_) {
    doneButton_ = uikit::UIBarButtonItem::withSystemItem(uikit::UIBarButtonSystemItem::Done, self(),
                                                         "doneButtonTapped:");
  }
  return doneButton_;
}

}  // namespace quicklook

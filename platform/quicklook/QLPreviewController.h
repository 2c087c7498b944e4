// The file preview: a screen that shows one item of its data source - for a PDF document or a
// picture its first page, for a text file (a Text or CSV report) its text, else the file's name -
// under a bar with the file's name and a "Done" button that dismisses it.
//
// The data source (held weakly) answers "numberOfPreviewItemsInPreviewController:" and
// "previewController:previewItemAtIndex:" (a device path, a "file://" URL string, or an object
// answering "previewItemURL"); the delegate hears "previewControllerDidDismiss:" after the
// preview is gone.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIViewController.h"

namespace quicklook {

class QLPreviewController : public uikit::UIViewController {
 public:
  static objc::Class* staticClass();
  explicit QLPreviewController(objc::Class* cls = nullptr);

  objc::id dataSource() const { return dataSource_.get(); }
  void setDataSource(const objc::id& source) { dataSource_ = source; }
  objc::id delegate() const { return delegate_.get(); }
  void setDelegate(const objc::id& delegate) { delegate_ = delegate; }
  int64_t currentPreviewItemIndex() const { return index_; }
  void setCurrentPreviewItemIndex(int64_t index) { index_ = index; }
  // Forgets what was shown; the data source is asked again.
  void reloadData() { picture_.reset(); }

  int64_t numberOfItems() const;
  // The device path of the current item, or nothing.
  std::optional<std::string> currentItemPath() const;
  // The first page of a PDF document or the picture, scaled to fit the width in pixels;
  // none for other files.
  std::shared_ptr<const graphics::UIImage> firstPage(int widthPixels);

  // The start of a text file's content (kMaxPreviewText bytes at most, cut at a line), as valid
  // UTF-8; nothing for files that are not text (by extension: .txt, .csv).
  static constexpr size_t kMaxPreviewText = 64 * 1024;
  std::optional<std::string> text();
  // The first line of the text shown (0 at the top). Scrolling moves it by `lines` (negative:
  // up), kept within the text; answers whether it moved.
  int64_t firstTextLine() const { return firstLine_; }
  bool scrollText(int64_t lines);

  // The "Done" button of the preview's bar: dismisses the preview.
  std::shared_ptr<uikit::UIBarButtonItem> doneButton();
  void done();

 protected:
  // The view draws the bar and the item, and describes them.
  std::shared_ptr<uikit::UIView> makeDefaultView() override;

 private:
  objc::Weak<> dataSource_;
  objc::Weak<> delegate_;
  int64_t index_ = 0;
  std::shared_ptr<const graphics::UIImage> picture_;
  std::string picturePath_;
  std::optional<std::string> text_;
  std::string textPath_;
  int64_t firstLine_ = 0;
  std::shared_ptr<uikit::UIBarButtonItem> doneButton_;
};

}  // namespace quicklook

/*
 * Turns the transcript controller's chat items and live cells into uikit::Item values and draws
 * them as chat balloons. listedItems reads each row through key paths on the data source's chat
 * items. It also reads the cell's selected state and the transcript's editability answer, and adds
 * a long-press action that opens the balloon menu. describe gives these items to the screen
 * listing. drawHierarchy draws them bottom-up inside a clip below a 32-point header, and draws
 * non-cell subviews such as the load-more button only when every balloon fitted.
 */
#include "platform/chatkit/CKTranscriptCollectionView.h"

#include <algorithm>

#include "platform/chatkit/CKTranscriptCollectionViewController.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/ScreenDescription.h"
#include "platform/uikit/UIGraphics.h"

namespace ck {

using uikit::Color;
using uikit::Item;
using uikit::TextAlign;
using uikit::TextStyle;

namespace {

// This gives an empty string when the key path does not end in a string.
std::string stringAt(const ns::Value& root, const char* keyPath) {
  auto value = objc::valueForKeyPath(root, keyPath);
  return value.string() ? *value.string() : "";
}

std::string attachmentLabel(const Item& item) {
  static const char* const kinds[] = {"", "📄", "🎬", "🖼️", "🎤"};
  // mediaType 1 to 4 picks a symbol, and any other value, including 0, gives the paperclip. Only
  // the part after the last slash is shown, so "/a/IMG_1.jpg" with mediaType 3 becomes "🖼️
  // IMG_1.jpg".
  const char* kind = item.mediaType >= 1 && item.mediaType <= 4 ? kinds[item.mediaType] : "📎";
  auto slash = item.attachment.find_last_of('/');
  return std::string(kind) + " " +
         (slash == std::string::npos ? item.attachment : item.attachment.substr(slash + 1));
}

// Draws the items from the bottom of the box up; answers whether every item fitted.
bool drawBalloons(uikit::UIGraphicsContext& context, const std::vector<Item>& items,
                  graphics::CGRect box) {
  constexpr double kMaxBalloon = 250, kPad = 12, kLine = 15;
  const double left = box.origin.x, top = box.origin.y, w = box.size.width;
  // This counts as a group chat when any incoming item's sender differs from the first item's
  // sender.
  bool group = false;
  for (const auto& item : items) {
    if (!item.fromMe && item.sender != items.front().sender) group = true;
  }
  // Drawing starts 8 points above the bottom edge and walks from the last, newest, item upward,
  // with y decreasing.
  double y = top + box.size.height - 8;
  for (size_t i = items.size(); i-- > 0;) {
    const Item& item = items[i];
    const std::string shown = item.attachment.empty() ? item.text : attachmentLabel(item);
    TextStyle body;
    body.size = kLine;
    body.wrap = true;
    body.color = item.fromMe ? Color::rgb(1, 1, 1) : Color::rgb(0, 0, 0);
    const double indent = item.editing ? 40 : 0;
    const auto size = context.measure(shown, kMaxBalloon - 2 * kPad, body);
    // Text measured at 100x18 gives a 124x32 balloon with a corner radius of min(17, 16) = 16.
    // Widths are capped at 250.
    const double bw = std::min(kMaxBalloon, size.width + 2 * kPad), bh = size.height + 14;
    // Walking bottom-up, the name is drawn over the earliest balloon of a run of one sender's
    // incoming items.
    const bool named = group && !item.fromMe &&
                       (i == 0 || items[i - 1].sender != item.sender || items[i - 1].fromMe);
    // A balloon that reaches above the transcript is drawn too, cut by the clip, as on the phone.
    const bool partlyShown = y - (bh + (named ? 16 : 0)) < top;
    y -= bh;
    // Own balloons sit 10 points from the right edge. Others sit 10 points from the left, plus 40
    // in editing mode to make room for the tick circle at left + 20.
    const double bx = item.fromMe ? left + w - 10 - bw : left + 10 + indent;
    context.fillRounded(graphics::CGRect::make(bx, y, bw, bh), std::min(17.0, bh / 2),
                        item.fromMe ? uikit::palette::tint() : Color::rgb(0.9, 0.9, 0.92));
    context.text(shown, graphics::CGRect::make(bx + kPad, y + 7, bw - 2 * kPad + 1, size.height),
                 body);
    if (item.editing && item.editable) {
      const graphics::CGPoint centre{left + 20, y + bh / 2};
      if (item.ticked) {
        context.fillCircle(centre, 11, uikit::palette::tint());
        TextStyle check;
        check.size = 13;
        check.bold = true;
        check.color = Color::rgb(1, 1, 1);
        check.align = TextAlign::Center;
        context.text("✓", graphics::CGRect::make(left + 9, y + bh / 2 - 11, 22, 22), check);
      } else {
        context.strokeCircle(centre, 11, 1.5, uikit::palette::separator());
      }
    }
    if (named) {
      TextStyle sender;
      sender.size = 11;
      sender.color = uikit::palette::secondaryText();
      y -= 15;
      context.text(item.sender, graphics::CGRect::make(bx + 12, y, kMaxBalloon, 14), sender);
    }
    // The cut balloon has already been drawn. Stopping here reports that the list did not fit.
    if (partlyShown) return false;
    // The gap is 10 points between different senders and 3 points within a run.
    y -= i > 0 && items[i - 1].sender != item.sender ? 10 : 3;
  }
  return true;
}

}  // namespace

objc::Class* CKTranscriptCollectionView::staticClass() {
  // Registration must happen before the lookup, since this class is only created by
  // registerTranscriptClasses.
  registerTranscriptClasses();
  static objc::Class* cls = objc::objc_getClass("CKTranscriptCollectionView");
  return cls;
}

CKTranscriptCollectionView::CKTranscriptCollectionView(graphics::CGRect frame)
    : uikit::UICollectionView(frame, staticClass()) {}

std::vector<Item> CKTranscriptCollectionView::listedItems() {
  std::vector<Item> items;
  auto transcript = std::dynamic_pointer_cast<CKTranscriptCollectionViewController>(dataSource());
  // A data source that is not a transcript controller lists nothing.
  if (!transcript) return items;
  auto me = std::static_pointer_cast<uikit::UICollectionView>(self());
  const ns::Array& chatItems = transcript->chatItems();
  const auto count = numberOfItemsInSection(0);
  for (int64_t index = 0; index < count; ++index) {
    Item item;
    item.index = index;
    // A row past the end of chatItems keeps only its index and the editing, ticked, editable and
    // long-press fields.
    if (const ns::Value* chatItem = chatItems.get(static_cast<size_t>(index))) {
      item.guid = stringAt(*chatItem, "guid");
      item.sender = stringAt(*chatItem, "message.sender.name");
      // A text part shows its own words (a photo's caption without the placeholder).
      item.text = stringAt(*chatItem, "text.string");
      // This falls back to the whole message's text when the item has no text part of its own.
      if (item.text.empty()) item.text = stringAt(*chatItem, "message.text.string");
      item.fromMe = objc::valueForKeyPath(*chatItem, "message.isFromMe").boolValue();
      item.attachment = stringAt(*chatItem, "mediaObject.filename");
      item.mediaType = objc::valueForKeyPath(*chatItem, "mediaObject.mediaType").integerValue();
    }
    item.editing = transcript->isEditing();
    auto cell = cellForItemAtIndexPath({0, index});
    // A row without a cell counts as not ticked.
    item.ticked = cell && cell->isSelected();
    // Asking through a message send lets any replaced implementation of this selector decide.
    item.editable = objc::sendBool(transcript, "collectionView:isEditableItemAtIndexPath:",
                                   {objc::box(me), uikit::NSIndexPath::make(index, 0)});
    auto balloon = cell ? std::dynamic_pointer_cast<CKTranscriptBalloonCell>(cell) : nullptr;
    if (balloon) {
      // The weak reference keeps the closure from holding the view alive. Once the view is gone,
      // the long press returns false.
      objc::Weak<CKBalloonView> weak(balloon->balloonView());
      item.longPress = [weak] {
        auto view = weak.get();
        if (!view) return false;
        objc::send(view, "showMenu");
        return true;
      };
    }
    items.push_back(std::move(item));
  }
  return items;
}

void CKTranscriptCollectionView::describe(uikit::ScreenDescription& screen) {
  // Items already listed by someone else are left in place.
  if (!screen.items) screen.items = listedItems();
}

void CKTranscriptCollectionView::drawHierarchy(uikit::UIGraphicsContext& context,
                                               graphics::CGPoint origin) {
  // A hidden or nearly transparent view draws nothing, children included.
  if (isHidden() || alpha() <= 0.01) return;
  const auto f = frame();
  const graphics::CGRect rect{{origin.x + f.origin.x, origin.y + f.origin.y}, f.size};
  drawRect(context, rect);
  context.saveClipped(rect);
  // The header (load more) shows above the first item once the list is scrolled to its top.
  const bool fitted = drawBalloons(context, listedItems(),
                                   graphics::CGRect::make(rect.origin.x, rect.origin.y + 32,
                                                          rect.size.width, rect.size.height - 32));
  auto children = subviews();
  for (const auto& child : children) {
    // Cells are skipped because drawBalloons already drew their content. Other children, such as
    // the header, are drawn only when every item fitted, meaning the list shows its top.
    if (fitted && !std::dynamic_pointer_cast<uikit::UICollectionViewCell>(child)) {
      child->drawHierarchy(context, rect.origin);
    }
  }
  // This pairs with saveClipped above, so the clip does not leak to sibling views.
  context.restore();
}

}  // namespace ck

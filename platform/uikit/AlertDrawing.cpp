// How alerts and action sheets draw and describe themselves.
#include <algorithm>
#include <optional>

#include "platform/uikit/ScreenDescription.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIGraphics.h"

namespace uikit {

namespace {

// The parts of one action that drawing needs, copied out of either UIAlertAction objects or a
// legacy button list, so that drawSheet and drawAlertBox serve both kinds of alert.
struct ShownAction {
  std::string title;
  bool cancel = false;
  bool destructive = false;
  bool enabled = true;
};

// Disabled is checked before destructive, so a disabled destructive action is drawn in the
// placeholder colour. Cancel only makes the text bold, whatever its colour.
TextStyle actionStyle(const ShownAction& action) {
  TextStyle style;
  style.color = !action.enabled      ? palette::placeholder()
                : action.destructive ? palette::destructive()
                                     : palette::tint();
  style.bold = action.cancel;
  style.align = TextAlign::Center;
  return style;
}

// Builds the sheet from the bottom up. The first action marked cancel gets its own rounded box 10
// points above the bottom edge, then an 8-point gap, then one box holding the header and the other
// rows. Later cancel actions stay in the group. Example: a 480-high screen at y 0 puts the cancel
// box at 413..470, and bottom becomes 405. A header plus 2 rows gives groupHeight 60 + 114 = 174,
// so top is 231.
void drawSheet(UIGraphicsContext& context, CGRect screen, const std::string& title,
               const std::string& message, const std::vector<ShownAction>& actions) {
  constexpr double kRow = 57, kGap = 8;
  // This leaves an 8-point margin on each side.
  const double width = screen.size.width - 16, left = screen.origin.x + 8;
  std::vector<ShownAction> grouped;
  std::optional<ShownAction> cancel;
  for (const auto& action : actions) {
    if (action.cancel && !cancel) {
      cancel = action;
    } else {
      grouped.push_back(action);
    }
  }
  // The header is a fixed 60 points whenever there is a title or a message. Its wrapped text is
  // inset 10 points at the top and bottom.
  const double header = title.empty() && message.empty() ? 0 : 60;
  const double groupHeight = header + kRow * static_cast<double>(grouped.size());
  double bottom = screen.origin.y + screen.size.height - 10;
  if (cancel) {
    const CGRect box = CGRect::make(left, bottom - kRow, width, kRow);
    context.fillRounded(box, 13, Color::rgb(1, 1, 1));
    context.text(cancel->title, box, actionStyle(*cancel));
    bottom -= kRow + kGap;
  }
  // With no header and no grouped rows (only a cancel action, or nothing), no group box is drawn.
  if (groupHeight <= 0) return;
  const double top = bottom - groupHeight;
  context.fillRounded(CGRect::make(left, top, width, groupHeight), 13,
                      Color::rgb(0.97, 0.97, 0.97));
  if (header > 0) {
    TextStyle head;
    head.size = 13;
    head.align = TextAlign::Center;
    head.wrap = true;
    head.color = palette::secondaryText();
    context.text(title + (message.empty() ? "" : "\n" + message),
                 CGRect::make(left + 8, top + 10, width - 16, header - 20), head);
  }
  double y = top + header;
  for (const auto& action : grouped) {
    // When there is no header, the first row starts at top and gets no hairline. Every other row
    // is separated from what lies above it, the header included.
    if (y > top) context.hairline(left, y, left + width);
    context.text(action.title, CGRect::make(left, y, width, kRow), actionStyle(action));
    y += kRow;
  }
}

// The actions are taken by value because they are reordered here. The box is 270 points wide and
// centred on the screen. Its height is the measured title and message plus one 44-point row per
// action, or a single row when there are two actions.
void drawAlertBox(UIGraphicsContext& context, CGRect screen, const std::string& title,
                  const std::string& message, std::vector<ShownAction> actions) {
  const double width = 270, left = screen.origin.x + (screen.size.width - width) / 2;
  TextStyle titleStyle;
  titleStyle.bold = true;
  titleStyle.align = TextAlign::Center;
  titleStyle.wrap = true;
  TextStyle messageStyle;
  messageStyle.size = 13;
  messageStyle.align = TextAlign::Center;
  messageStyle.wrap = true;
  const double titleHeight =
      title.empty() ? 0 : context.measure(title, width - 32, titleStyle).height;
  const double messageHeight =
      message.empty() ? 0 : context.measure(message, width - 32, messageStyle).height;
  // The padding is 20 points above, 4 between title and message, and 20 below. The 4 is kept even
  // when one of them is empty. Example: a 20-high title and a 32-high message give 96.
  const double contentHeight = 20 + titleHeight + 4 + messageHeight + 20;
  // Exactly two actions share one row. Any other count, including one or none, stacks the actions,
  // so actions[1] is only read when the size is 2.
  const bool sideBySide = actions.size() == 2;
  if (!sideBySide) {
    // More than two actions stack, Cancel at the bottom.
    std::stable_partition(actions.begin(), actions.end(),
                          [](const ShownAction& a) { return !a.cancel; });
  } else if (actions[1].cancel) {
    std::swap(actions[0], actions[1]);  // side by side, Cancel on the left
  }
  // Example: three stacked actions take 132 points.
  const double buttons = sideBySide ? 44 : 44 * static_cast<double>(actions.size());
  const double height = contentHeight + buttons;
  const double top = screen.origin.y + (screen.size.height - height) / 2;
  context.fillRounded(CGRect::make(left, top, width, height), 13, Color::rgb(0.97, 0.97, 0.97));
  double y = top + 20;
  // Each text is given a zero-height box. The value context.text returns advances y, and the
  // message is placed 4 points below that.
  y += context.text(title, CGRect::make(left + 16, y, width - 32, 0), titleStyle);
  context.text(message, CGRect::make(left + 16, y + 4, width - 32, 0), messageStyle);
  // The buttons start at the measured content height, matching the box height computed above,
  // whatever the text drawing returned.
  y = top + contentHeight;
  context.hairline(left, y, left + width);
  if (sideBySide) {
    // A half-point divider between the two side-by-side buttons.
    context.fill(CGRect::make(left + width / 2, y, 0.5, 44), palette::separator());
    context.text(actions[0].title, CGRect::make(left, y, width / 2, 44), actionStyle(actions[0]));
    context.text(actions[1].title, CGRect::make(left + width / 2, y, width / 2, 44),
                 actionStyle(actions[1]));
    return;
  }
  for (size_t i = 0; i < actions.size(); ++i) {
    // The hairline above the first stacked row is the one already drawn under the content, so only
    // later rows draw their own.
    if (i > 0) context.hairline(left, y, left + width);
    context.text(actions[i].title, CGRect::make(left, y, width, 44), actionStyle(actions[i]));
    y += 44;
  }
}

// The alert controller's view: the controller draws and describes the alert.
class AlertControllerView : public UIView {
 public:
  // The view spans the main screen bounds, so the dimmed overlay that drawAlert fills covers the
  // whole screen.
  explicit AlertControllerView(const std::shared_ptr<UIAlertController>& alert)
      : UIView(mainScreenBounds()), alert_(alert) {}
  void drawRect(UIGraphicsContext& context, CGRect rect) override {
    // Once the weakly held controller is gone, the view draws nothing.
    if (auto alert = alert_.get()) alert->drawAlert(context, rect);
  }
  void describe(ScreenDescription& screen) override {
    // Likewise, a gone controller adds nothing to the description.
    if (auto alert = alert_.get()) alert->describeAlert(screen);
  }

 private:
  // A weak reference, so the view does not keep the controller alive.
  objc::Weak<UIAlertController> alert_;
};

}  // namespace

std::shared_ptr<UIView> UIAlertController::makeDefaultView() {
  return std::make_shared<AlertControllerView>(std::static_pointer_cast<UIAlertController>(self()));
}

// Any style other than Alert is described as "sheet". The tap closure holds the controller weakly
// and checks the index against the actions at tap time, so a gone controller or an out-of-range
// index returns false. The alert's text fields are listed after the alert.
void UIAlertController::describeAlert(ScreenDescription& screen) {
  Alert shown;
  shown.style = preferredStyle() == UIAlertControllerStyle::Alert ? "alert" : "sheet";
  shown.title = alertTitle();
  shown.message = message();
  for (const auto& action : actions()) shown.actions.push_back(action->title());
  objc::Weak<UIAlertController> weak(std::static_pointer_cast<UIAlertController>(self()));
  shown.tap = [weak](size_t index) {
    auto alert = weak.get();
    return alert && index < alert->actions().size() && alert->tapAction(alert->actions()[index]);
  };
  screen.alert = std::move(shown);
  for (const auto& field : textFields()) {
    screen.textFields.push_back(TextField{field->text(), field->placeholder(), field});
  }
}

// The whole screen is dimmed first. The actions are then copied into ShownAction, and the style
// picks sheet or box drawing.
void UIAlertController::drawAlert(UIGraphicsContext& context, CGRect screen) {
  context.fill(screen, palette::dimmedOverlay());
  std::vector<ShownAction> shown;
  for (const auto& action : actions()) {
    shown.push_back({action->title(), action->style() == UIAlertActionStyle::Cancel,
                     action->style() == UIAlertActionStyle::Destructive, action->isEnabled()});
  }
  if (preferredStyle() == UIAlertControllerStyle::ActionSheet) {
    drawSheet(context, screen, alertTitle(), message(), shown);
  } else {
    drawAlertBox(context, screen, alertTitle(), message(), shown);
  }
}

// An object that is also a UIActionSheet is described as a sheet. Any progress display already
// described is dropped, so the alert is what takes taps. The index is passed to tapButton as a
// signed number.
void LegacyAlert::describe(ScreenDescription& screen) {
  Alert shown;
  shown.style = dynamic_cast<UIActionSheet*>(this) ? "sheet" : "alert";
  shown.title = title();
  shown.message = message();
  shown.actions = buttonTitles();
  objc::Weak<LegacyAlert> weak(std::static_pointer_cast<LegacyAlert>(self()));
  shown.tap = [weak](size_t index) {
    auto alert = weak.get();
    return alert && alert->tapButton(static_cast<int64_t>(index));
  };
  screen.alert = std::move(shown);
  screen.hud.reset();
}

// The rect argument is ignored: the box is laid out over the main screen bounds. Every button is
// enabled and none is destructive. Only the button whose index equals cancelIndex_ is marked
// cancel.
void LegacyAlert::drawRect(UIGraphicsContext& context, CGRect) {
  const CGRect screen = mainScreenBounds();
  context.fill(screen, palette::dimmedOverlay());
  std::vector<ShownAction> shown;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    shown.push_back({buttons_[i], static_cast<int64_t>(i) == cancelIndex_, false, true});
  }
  drawAlertBox(context, screen, title(), message(), shown);
}

// Like the alert's drawing, but laid out as a sheet, with the button at destructiveButtonIndex()
// drawn as destructive.
void UIActionSheet::drawRect(UIGraphicsContext& context, CGRect) {
  const CGRect screen = mainScreenBounds();
  context.fill(screen, palette::dimmedOverlay());
  std::vector<ShownAction> shown;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const auto index = static_cast<int64_t>(i);
    shown.push_back({buttons_[i], index == cancelIndex_, index == destructiveButtonIndex(), true});
  }
  drawSheet(context, screen, title(), message(), shown);
}

}  // namespace uikit

// What is on screen, as the views describe themselves: the listing a person would read aloud,
// with a handle on each control so that it can be tapped. Views add their own parts through
// UIView::describe; the screen's frame (navigation bar, toolbar, tabs, what is in front) is added
// by the controllers that own it.
//
// Main thread only: the handles drive the interface objects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uikit/NSIndexPath.h"

namespace uikit {

class UIBarButtonItem;
class UIButton;
class UINavigationController;
class UISwitch;
class UITableView;
class UITableViewCell;
class UITabBarController;
class UITextField;
class UIView;
class UIViewController;

struct BarButton {
  std::string label;  // what `tap` matches: the text shown, or the picture's or item's name
  std::string title;  // what a person reads; empty for a picture
  bool enabled = true;
  std::shared_ptr<UIBarButtonItem> item;
};

struct Navigation {
  std::string title;
  std::vector<BarButton> left, right;
  std::optional<std::string> back;
  std::shared_ptr<UINavigationController> controller;
};

struct Button {
  std::string label;
  int64_t tag = 0;
  bool enabled = true;
  double alpha = 1;
  std::shared_ptr<UIButton> button;
};

struct Row {
  std::string text, detail, id, key;
  std::optional<bool> switchOn;
  std::string accessory;  // "disclosure", "checkmark", "detail" or empty
  bool enabled = true;
  bool deletable = false;  // shows the red delete control (the table is editing)
  IndexPath path;
  std::shared_ptr<UITableViewCell> cell;
  std::shared_ptr<UISwitch> toggle;
};

struct Section {
  std::string header, footer;
  std::vector<Row> rows;
};

struct TextField {
  std::string text, placeholder;
  std::shared_ptr<UITextField> field;
};

struct Alert {
  std::string style;  // "alert" or "sheet"
  std::string title, message;
  std::vector<std::string> actions;
  // Taps action i.
  std::function<bool(size_t)> tap;
};

struct Hud {
  std::string title, message;
};

// The text from its line `line` on (0: all of it; past the last line: nothing).
inline std::string_view textFromLine(std::string_view text, int64_t line) {
  for (; line > 0 && !text.empty(); --line) {
    const size_t next = text.find('\n');
    text.remove_prefix(next == std::string_view::npos ? text.size() : next + 1);
  }
  return text;
}

struct Preview {
  std::string path;
  // What the preview shows of a text file (a Text or CSV report); empty for other files.
  std::string text;
  // The line of the text at the top of the preview (0: the first).
  int64_t firstLine = 0;
  // The text as it is scrolled: from firstLine on.
  std::string_view shownText() const { return textFromLine(text, firstLine); }
};

// One chat item of a transcript.
struct Item {
  int64_t index = 0;
  std::string guid, sender, text;
  bool ticked = false;
  bool editable = false;
  // How it is drawn: whose balloon, the attachment's file name and media type, and whether the
  // transcript is in its editing mode (tick circles).
  bool fromMe = false;
  std::string attachment;
  int64_t mediaType = 0;
  bool editing = false;
  // A long press on the balloon (its menu); false when the item has no balloon on screen.
  std::function<bool()> longPress;
};

struct ScreenDescription {
  std::string app, system;
  std::optional<Navigation> navigation;
  std::vector<Button> buttons;
  std::optional<std::vector<Section>> sections;
  bool groupedTable = false;
  std::optional<std::vector<Item>> items;
  std::vector<BarButton> toolbar;
  std::vector<TextField> textFields;
  std::vector<std::string> tabs;
  size_t selectedTab = 0;
  std::optional<Alert> alert;
  std::optional<Hud> hud;
  std::optional<Preview> preview;

  // The controller whose screen is shown under whatever is in front.
  std::shared_ptr<UIViewController> content;
  std::shared_ptr<UITabBarController> tabBar;
  std::shared_ptr<UITableView> table;
  // The preview controller, when one is in front.
  std::shared_ptr<UIViewController> previewController;
  // True while something modal (alert, sheet, progress display) takes every tap.
  bool modal() const { return alert.has_value() || hud.has_value(); }
};

}  // namespace uikit

// What is on the phone's screen now, read from the key window's view tree: the navigation bar,
// the table's sections and rows, buttons, text fields, the toolbar and tabs, and whatever is up
// in front (an alert or sheet, the progress display, a file preview). The `screen` listing, the
// screenshot and the `tap` family of actions all work from this one reading, so nothing is shown
// or tapped that the product did not put on screen.
//
// Main thread only: it reads and drives the host's interface objects.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITableView.h"

namespace vexlo_cli::screen {

struct BarButton {
  std::string label;  // what `tap` matches
  std::string title;  // what a person reads; empty for a picture
  bool enabled = true;
  std::shared_ptr<uikit::UIBarButtonItem> item;
};

struct Navigation {
  std::string title;
  std::vector<BarButton> left, right;
  std::optional<std::string> back;
  std::shared_ptr<uikit::UINavigationController> controller;
};

struct Button {
  std::string label;
  int64_t tag = 0;
  bool enabled = true;
  double alpha = 1;
  std::shared_ptr<uikit::UIButton> button;
};

struct Row {
  std::string text, detail, id, key;
  std::optional<bool> switchOn;
  std::string accessory;  // "disclosure", "checkmark", "detail" or empty
  bool enabled = true;
  uikit::IndexPath path;
  std::shared_ptr<uikit::UITableViewCell> cell;
  std::shared_ptr<uikit::UISwitch> toggle;
};

struct Section {
  std::string header, footer;
  std::vector<Row> rows;
};

struct TextField {
  std::string text, placeholder;
  std::shared_ptr<uikit::UITextField> field;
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

struct Preview {
  std::string path;
};

// One chat item of a transcript, when the screen shows one.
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
};
// Screens with chat items (the Messages transcript) register how to read them from the
// controller in front; the first provider that answers is used.
using ItemsProvider = std::function<std::optional<std::vector<Item>>(
    const std::shared_ptr<uikit::UIViewController>&)>;
void registerItemsProvider(ItemsProvider provider);

struct Model {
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
  std::shared_ptr<uikit::UIViewController> content;
  std::shared_ptr<uikit::UITabBarController> tabBar;
  std::shared_ptr<uikit::UITableView> table;
  // The preview controller, when one is in front.
  std::shared_ptr<uikit::UIViewController> previewController;
  // True while something modal (alert, sheet, progress display) takes every tap.
  bool modal() const { return alert.has_value() || hud.has_value(); }
};

// Reads the screen of the application's key window. Rows are read from the table's data source
// (at most kMaxRows of them), as a person scrolling the table would see them.
inline constexpr size_t kMaxRows = 2000;
Model readScreen();

}  // namespace vexlo_cli::screen

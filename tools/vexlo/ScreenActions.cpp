/*
 * Implements the driver's screen actions: reading, photographing and operating whatever the app
 * shows. Each action checks its argument first, then runs its work through act, which waits for
 * background work before and after. A tap therefore reads a settled screen, and its effects finish
 * before the next action. Most work reads the screen into a Model with readScreen and acts on the
 * controls found there. An alert or progress display in front (model.modal()) blocks most actions,
 * and registerScreenActions adds them all to the app actions under their command names.
 */
#include "tools/vexlo/ScreenActions.h"

#include <cctype>
#include <iostream>
#include <sstream>

#include "platform/device/Process.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/Queue.h"
#include "platform/quicklook/QLPreviewController.h"
#include "platform/uikit/UIApplication.h"
#include "tools/vexlo/AppActions.h"
#include "tools/vexlo/ScreenJson.h"
#include "tools/vexlo/ScreenOpen.h"
#include "tools/vexlo/Screenshot.h"

namespace vexlo_cli {

using namespace screen;

namespace {

// Upper bound for "@N" ordinals; a larger N is reported as out of range rather than searched for.
constexpr int64_t kMaxOrdinal = 100000;
constexpr int64_t kScrollLines = 30;  // about a screenful of a text preview

// Runs the action's work and then waits for what it started.
bool act(const std::function<bool(std::string*)>& work, std::string* error) {
  // Sets *error only on a timeout; a failing work writes its own message through the same pointer.
  auto settled = [error] {
    if (settle(kActionTimeoutSeconds)) return true;
    *error = "background work still running after " +
             std::to_string(static_cast<int>(kActionTimeoutSeconds)) + " s";
    return false;
  };
  // Short-circuits: a timeout before the work skips it, and a failed work skips the second wait.
  return settled() && work(error) && settled();
}

std::string trimmed(const std::string& text) {
  // Only spaces and tabs are trimmed, not newlines; an all-blank string gives "".
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Splits "LABEL@N" into the label and N (1 for a plain label); N is 0 when it is too large to
// be an ordinal.
std::pair<std::string, size_t> labelAndOrdinal(const std::string& argument) {
  // rfind takes the last '@', so "a@b@2" gives label "a@b" and ordinal 2. A trailing '@',
  // non-digits after it, or "@0" keep the whole argument as the label with ordinal 1.
  auto at = argument.rfind('@');
  if (at != std::string::npos && at + 1 < argument.size()) {
    std::string digits = argument.substr(at + 1);
    if (digits.find_first_not_of("0123456789") == std::string::npos) {
      auto n = parseNumber(digits, kMaxOrdinal);
      if (!n) return {argument.substr(0, at), 0};
      if (*n > 0) return {argument.substr(0, at), static_cast<size_t>(*n)};
    }
  }
  return {argument, 1};
}

// One tappable control: its description for error lines, whether it accepts taps, and a closure
// that taps it and answers whether it responded.
struct Target {
  std::string what;  // for error lines
  bool enabled = true;
  std::function<bool()> tap;
};

// Whether a control's label is the one asked for: the same text, or, when not exact, the same
// letters in any case (a picture named "action" answers "Action" too).
bool sameLabel(const std::string& shown, const std::string& asked, bool exact) {
  // Texts of different lengths never match; the case-folded compare goes byte by byte, so only
  // single-byte letters fold.
  if (exact || shown.size() != asked.size()) return shown == asked;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(shown[i])) !=
        std::tolower(static_cast<unsigned char>(asked[i]))) {
      return false;
    }
  }
  return true;
}

// Everything tappable on the screen with that label, in reading order.
std::vector<Target> targetsLabelled(const Model& model, const std::string& label, bool exact) {
  std::vector<Target> found;
  // An alert in front hides everything else, so only its actions are searched; a progress display
  // leaves nothing tappable at all.
  if (model.alert) {
    for (size_t i = 0; i < model.alert->actions.size(); ++i) {
      if (!sameLabel(model.alert->actions[i], label, exact)) continue;
      auto tap = model.alert->tap;
      // The index is captured by value so the closure taps the same action later.
      found.push_back({"action " + label, true, [tap, i] { return tap(i); }});
    }
    return found;
  }
  if (model.hud) return found;
  auto addBar = [&](const std::vector<BarButton>& buttons, const char* where) {
    for (const auto& button : buttons) {
      if (!sameLabel(button.label, label, exact)) continue;
      auto item = button.item;
      found.push_back(
          {std::string(where) + " " + label, button.enabled, [item] { return item->tap(); }});
    }
  };
  if (model.navigation) {
    addBar(model.navigation->left, "bar button");
    // The back button is checked between the left and right bar items, keeping reading order.
    if (model.navigation->back && sameLabel(*model.navigation->back, label, exact)) {
      auto navigation = model.navigation->controller;
      found.push_back({"back button " + label, true, [navigation] {
                         return navigation->popViewControllerAnimated(true) != nullptr;
                       }});
    }
    addBar(model.navigation->right, "bar button");
  }
  for (const auto& button : model.buttons) {
    if (!sameLabel(button.label, label, exact)) continue;
    auto control = button.button;
    // A button with alpha at most 0.01 is practically invisible and counts as disabled.
    found.push_back({"button " + label, button.enabled && button.alpha > 0.01,
                     [control] { return control->tap(); }});
  }
  if (model.sections) {
    for (const auto& section : *model.sections) {
      for (const auto& row : section.rows) {
        if (!sameLabel(row.text, label, exact)) continue;
        auto table = model.table;
        auto path = row.path;
        found.push_back(
            {"row " + label, row.enabled, [table, path] { return table->tapRow(path); }});
      }
    }
  }
  addBar(model.toolbar, "toolbar button");
  for (size_t i = 0; i < model.tabs.size(); ++i) {
    if (!sameLabel(model.tabs[i], label, exact)) continue;
    auto tabs = model.tabBar;
    // Tabs carry no enabled state here; selecting the index always answers true.
    found.push_back({"tab " + label, true, [tabs, i] {
                       tabs->setSelectedIndex(i);
                       return true;
                     }});
  }
  return found;
}

// Follows the same order as targetsLabelled, so the error line lists the labels as a tap would
// search them.
std::vector<std::string> visibleLabels(const Model& model) {
  std::vector<std::string> labels;
  if (model.alert) return model.alert->actions;
  if (model.hud) return labels;
  if (model.navigation) {
    for (const auto& b : model.navigation->left) labels.push_back(b.label);
    if (model.navigation->back) labels.push_back(*model.navigation->back);
    for (const auto& b : model.navigation->right) labels.push_back(b.label);
  }
  for (const auto& b : model.buttons) labels.push_back(b.label);
  if (model.sections) {
    for (const auto& section : *model.sections) {
      for (const auto& row : section.rows) labels.push_back(row.text);
    }
  }
  for (const auto& b : model.toolbar) labels.push_back(b.label);
  for (const auto& t : model.tabs) labels.push_back(t);
  return labels;
}

std::string listed(const std::vector<std::string>& labels) {
  std::string text;
  size_t shown = 0;
  for (const auto& label : labels) {
    if (label.empty()) continue;
    // At most 12 non-empty labels are shown, and a 13th adds ", ..." and stops; empty labels are
    // skipped without being counted.
    if (shown++ == 12) {
      text += ", ...";
      break;
    }
    text += (text.empty() ? "" : ", ") + ("\"" + label + "\"");
  }
  return text.empty() ? "nothing" : text;
}

// Bar items are matched by tag first, then the content view is searched. Buttons get their own
// tap, and other controls receive touch-down and touch-up-inside events.
bool tapTag(const Model& model, int64_t tag, std::string* error) {
  // The error names the alert's style whenever no progress display is up.
  if (model.modal()) {
    *error = "#" + std::to_string(tag) + " is covered by the " +
             (model.hud ? std::string("progress display") : model.alert->style);
    return false;
  }
  // Left bar, right bar, then toolbar; without a navigation bar the first two entries are null and
  // skipped.
  for (const auto* bar : {model.navigation ? &model.navigation->left : nullptr,
                          model.navigation ? &model.navigation->right : nullptr, &model.toolbar}) {
    if (!bar) continue;
    for (const auto& button : *bar) {
      if (button.item->tag() == tag) {
        if (!button.enabled) {
          *error = "#" + std::to_string(tag) + " is disabled";
          return false;
        }
        return button.item->tap();
      }
    }
  }
  // A view found by tag but not visible on screen is treated as absent.
  auto view = model.content ? model.content->view()->viewWithTag(tag) : nullptr;
  if (!view || !view->isVisibleOnScreen()) {
    *error = "no visible view with tag " + std::to_string(tag);
    return false;
  }
  // UIButton is tried before UIControl so buttons use their own tap; any other control takes the
  // event path below.
  if (auto button = std::dynamic_pointer_cast<uikit::UIButton>(view)) {
    if (!button->isEnabled()) {
      *error = "#" + std::to_string(tag) + " is disabled";
      return false;
    }
    return button->tap();
  }
  if (auto control = std::dynamic_pointer_cast<uikit::UIControl>(view)) {
    if (!control->isEnabled()) {
      *error = "#" + std::to_string(tag) + " is disabled";
      return false;
    }
    control->sendActionsForControlEvents(uikit::UIControlEventTouchDown |
                                         uikit::UIControlEventTouchUpInside);
    return true;
  }
  *error = "the view with tag " + std::to_string(tag) + " does not respond to taps";
  return false;
}

// Matches exact text only and answers the first row in section order; switch and swipe-delete use
// it without tap's case-folded fallback.
const Row* rowLabelled(const Model& model, const std::string& label) {
  if (!model.sections) return nullptr;
  for (const auto& section : *model.sections) {
    for (const auto& row : section.rows) {
      if (row.text == label) return &row;
    }
  }
  return nullptr;
}

}  // namespace

bool screenAction(const std::string& argument, std::string* error) {
  std::string option = trimmed(argument);
  // Only "--json" is accepted; with no argument the text listing is printed.
  if (!option.empty() && option != "--json") {
    *error = "screen takes no argument but --json";
    return false;
  }
  return act(
      [&](std::string*) {
        auto model = readScreen();
        if (option == "--json") {
          // Device text may hold invalid UTF-8: it is replaced, as the text listing does.
          std::cout << toJson(model).dump(2, ' ', false,
                                          nlohmann::ordered_json::error_handler_t::replace)
                    << std::endl;
        } else {
          std::cout << toText(model) << std::flush;
        }
        return true;
      },
      error);
}

bool screenshotAction(const std::string& argument, std::string* error) {
  std::string path = trimmed(argument);
  if (path.empty()) {
    *error = "screenshot needs a file name";
    return false;
  }
  return act(
      [&](std::string* failure) {
        if (!writeScreenshot(path, failure)) return false;
        // The path is echoed on standard output only after the file has been written.
        std::cout << path << std::endl;
        return true;
      },
      error);
}

bool tapAction(const std::string& argument, std::string* error) {
  std::string text = trimmed(argument);
  if (text.empty()) {
    *error = "tap needs a label or #TAG";
    return false;
  }
  return act(
      [&](std::string* failure) {
        auto model = readScreen();
        // "#" followed only by digits is a tag; "#", "#x" or "#1a" fall through and are looked up
        // as labels.
        if (text.size() > 1 && text[0] == '#' &&
            text.find_first_not_of("0123456789", 1) == std::string::npos) {
          // No limit is passed here; an empty answer means the digits overflow parseNumber's
          // range.
          auto tag = parseNumber(std::string_view(text).substr(1));
          if (!tag) {
            *failure = "the tag " + text + " is out of range";
            return false;
          }
          return tapTag(model, *tag, failure);
        }
        auto [label, ordinal] = labelAndOrdinal(text);
        if (ordinal == 0) {
          *failure = "\"" + text.substr(text.rfind('@') + 1) + "\" is not an ordinal from 1 to " +
                     std::to_string(kMaxOrdinal);
          return false;
        }
        // Exact matches win, and the case-folded search runs only when there are none, so "Edit"
        // and "edit" on one screen never mix.
        auto targets = targetsLabelled(model, label, true);
        if (targets.empty()) targets = targetsLabelled(model, label, false);
        // For example, "Delete@3" with two matching controls fails with "only 2 of \"Delete\" on
        // screen".
        if (targets.size() < ordinal) {
          if (model.hud) {
            *failure =
                "the progress display \"" + model.hud->title + "\" is up; nothing can be tapped";
          } else if (targets.empty()) {
            *failure = "nothing labelled \"" + label +
                       "\" on screen; tappable: " + listed(visibleLabels(model));
          } else {
            *failure = "only " + std::to_string(targets.size()) + " of \"" + label + "\" on screen";
          }
          return false;
        }
        // Ordinals count from 1, in reading order.
        const auto& target = targets[ordinal - 1];
        if (!target.enabled) {
          *failure = target.what + " is disabled";
          return false;
        }
        if (!target.tap()) {
          *failure = target.what + " did not respond";
          return false;
        }
        return true;
      },
      error);
}

bool typeAction(const std::string& argument, std::string* error) {
  return act(
      [&](std::string* failure) {
        auto model = readScreen();
        if (model.hud) {
          *failure = "the progress display is up; nothing can be typed";
          return false;
        }
        // The focused field is used only if it is among the fields read from the screen; otherwise
        // the first field on screen takes the text.
        std::shared_ptr<uikit::UITextField> field = uikit::UITextField::focused();
        bool onScreen = false;
        for (const auto& shown : model.textFields) onScreen = onScreen || shown.field == field;
        if (!onScreen) field = model.textFields.empty() ? nullptr : model.textFields.front().field;
        if (!field) {
          *failure = "no text field on screen";
          return false;
        }
        if (!field->isEnabled()) {
          *failure = "the text field is disabled";
          return false;
        }
        // The argument is not trimmed, so leading and trailing spaces are typed as given.
        field->typeText(argument);
        return true;
      },
      error);
}

bool switchAction(const std::string& argument, std::string* error) {
  std::string text = trimmed(argument);
  // The last space splits label from state, so labels may hold spaces: "Show Previews on" gives
  // "Show Previews" and "on".
  auto space = text.find_last_of(' ');
  std::string state = space == std::string::npos ? "" : text.substr(space + 1);
  if (state != "on" && state != "off") {
    *error = "switch needs a label and on or off";
    return false;
  }
  std::string label = trimmed(text.substr(0, space));
  return act(
      [&](std::string* failure) {
        auto model = readScreen();
        if (model.modal()) {
          *failure = "switch \"" + label + "\" is covered by what is in front";
          return false;
        }
        const Row* row = rowLabelled(model, label);
        if (!row || !row->toggle) {
          *failure = "no switch labelled \"" + label + "\" on screen";
          return false;
        }
        // A disabled row and a toggle that refuses the change both report the switch as disabled.
        if (!row->enabled || !row->toggle->toggle(state == "on")) {
          *failure = "switch \"" + label + "\" is disabled";
          return false;
        }
        return true;
      },
      error);
}

bool swipeDeleteAction(const std::string& argument, std::string* error) {
  // An empty label is allowed; it matches only a row whose text is empty.
  std::string label = trimmed(argument);
  return act(
      [&](std::string* failure) {
        auto model = readScreen();
        if (model.modal()) {
          *failure = "row \"" + label + "\" is covered by what is in front";
          return false;
        }
        const Row* row = rowLabelled(model, label);
        if (!row) {
          *failure = "no row labelled \"" + label + "\" on screen";
          return false;
        }
        if (!model.table->swipeToDelete(row->path)) {
          *failure = "row \"" + label + "\" cannot be deleted";
          return false;
        }
        return true;
      },
      error);
}

bool backAction(const std::string&, std::string* error) {
  return act(
      [&](std::string* failure) {
        auto model = readScreen();
        if (model.modal()) {
          *failure = "the " + (model.hud ? std::string("progress display") : model.alert->style) +
                     " is in front; there is no back";
          return false;
        }
        // The ways back are tried in order: a preview is closed first, then the navigation stack
        // is popped, then a presented screen is dismissed.
        if (auto preview = std::dynamic_pointer_cast<quicklook::QLPreviewController>(
                model.previewController)) {
          preview->done();
          return true;
        }
        if (model.navigation && model.navigation->back) {
          return model.navigation->controller->popViewControllerAnimated(true) != nullptr;
        }
        if (model.content) {
          auto context = model.content->presentationContext();
          if (context->presentingViewController()) {
            context->dismissViewControllerAnimated(true);
            return true;
          }
        }
        *failure = "nothing to go back to";
        return false;
      },
      error);
}

bool scrollAction(const std::string& argument, std::string* error) {
  std::istringstream words(argument);
  std::string direction, count;
  words >> direction >> count;
  // Without a count the default of 30 lines is used; a count above 100000 or one that is not a
  // number is rejected.
  auto lines = count.empty() ? std::optional<int64_t>(kScrollLines) : parseNumber(count, 100000);
  // eof holds only when the count runs to the end of the argument, so a third word or trailing
  // whitespace rejects the command.
  if ((direction != "down" && direction != "up") || !lines || *lines <= 0 || !words.eof()) {
    *error = "scroll: expected down|up [LINES]";
    return false;
  }
  return act(
      [&](std::string* failure) {
        auto model = readScreen();
        auto preview =
            std::dynamic_pointer_cast<quicklook::QLPreviewController>(model.previewController);
        if (model.modal() || !preview || !preview->text()) {
          *failure = "nothing to scroll: only a text preview scrolls";
          return false;
        }
        // Scrolling up passes the line count negated.
        preview->scrollText(direction == "down" ? *lines : -*lines);
        return true;
      },
      error);
}

bool memoryWarningAction(const std::string&, std::string* error) {
  return act(
      [](std::string*) {
        uikit::UIApplication::sharedApplication().simulateMemoryWarning();
        return true;
      },
      error);
}

bool openAction(const std::string& argument, std::string* error) {
  std::string name = trimmed(argument);
  if (name.empty()) {
    *error = "open needs a name";
    return false;
  }
  return act([&](std::string* failure) { return openOnScreen(name, failure); }, error);
}

void registerScreenActions() {
  auto registerAction = [](std::string name, AppAction action) {
    registerAppAction(std::move(name), std::move(action));
  };
  registerAction("screen", screenAction);
  registerAction("screenshot", screenshotAction);
  registerAction("tap", tapAction);
  registerAction("type", typeAction);
  registerAction("switch", switchAction);
  registerAction("swipe-delete", swipeDeleteAction);
  registerAction("back", backAction);
  registerAction("memory-warning", memoryWarningAction);
  registerAction("scroll", scrollAction);
  registerAction("open", openAction);
}

}  // namespace vexlo_cli

#include "tools/vexlo/ScreenModel.h"

#include <mutex>

#include "companion/KBActivityAlert.h"
#include "platform/device/Process.h"
#include "platform/quicklook/QLPreviewController.h"
#include "platform/uikit/UIApplication.h"

namespace vexlo_cli::screen {

using namespace uikit;

namespace {

std::vector<ItemsProvider>& providers() {
  static std::vector<ItemsProvider> list;  // main thread only
  return list;
}

std::vector<BarButton> barButtons(const BarItems& items) {
  std::vector<BarButton> buttons;
  for (const auto& item : items) {
    if (!item || item->isSpace()) continue;
    buttons.push_back(BarButton{item->label(), item->displayTitle(), item->isEnabled(), item});
  }
  return buttons;
}

std::string trimmedMessage(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

template <typename T>
void collect(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<T>>* found) {
  if (!view || view->isHidden() || view->alpha() <= 0.01) return;
  if (auto match = std::dynamic_pointer_cast<T>(view)) found->push_back(match);
  for (const auto& child : view->subviews()) collect(child, found);
}

std::shared_ptr<UITableView> firstTable(const std::shared_ptr<UIView>& view) {
  std::vector<std::shared_ptr<UITableView>> tables;
  collect(view, &tables);
  return tables.empty() ? nullptr : tables.front();
}

std::string accessoryName(UITableViewCellAccessoryType type) {
  switch (type) {
    case UITableViewCellAccessoryType::DisclosureIndicator:
      return "disclosure";
    case UITableViewCellAccessoryType::Checkmark:
      return "checkmark";
    case UITableViewCellAccessoryType::DetailDisclosureButton:
    case UITableViewCellAccessoryType::DetailButton:
      return "detail";
    case UITableViewCellAccessoryType::None:
      break;
  }
  return "";
}

std::string stringAt(const objc::id& object, const char* keyPath) {
  auto value = objc::valueForKeyPath(object, keyPath);
  return value.string() ? *value.string() : "";
}

Row readRow(UITableView& table, IndexPath path) {
  Row row;
  row.path = path;
  row.cell = table.cellForRowAtIndexPath(path);
  if (!row.cell) return row;
  const auto& cell = row.cell;
  if (auto label = cell->existingTextLabel()) row.text = label->text();
  if (auto label = cell->existingDetailTextLabel()) row.detail = label->text();
  row.accessory = accessoryName(cell->accessoryType());
  row.enabled = cell->userInteractionEnabled();
  std::vector<std::shared_ptr<UISwitch>> switches;
  collect(cell, &switches);
  if (!switches.empty()) {
    row.toggle = switches.front();
    row.switchOn = row.toggle->isOn();
    row.enabled = row.enabled && row.toggle->isEnabled();
  }
  if (cell->respondsToSelector("specifier")) {
    row.id = stringAt(cell, "specifier.identifier");
    row.key = stringAt(cell, "specifier.key");
  }
  return row;
}

std::vector<Section> readSections(UITableView& table) {
  std::vector<Section> sections;
  size_t budget = kMaxRows;
  for (int64_t s = 0; s < table.numberOfSections(); ++s) {
    Section section;
    section.header = table.titleForHeaderInSection(s);
    section.footer = table.titleForFooterInSection(s);
    for (int64_t r = 0; r < table.numberOfRowsInSection(s) && budget > 0; ++r, --budget) {
      section.rows.push_back(readRow(table, {s, r}));
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

// Walks containers down to the screen a person sees: tab bars record their tabs, navigation
// controllers their bar and toolbar.
std::shared_ptr<UIViewController> contentOf(std::shared_ptr<UIViewController> controller,
                                            Model* model) {
  while (controller) {
    if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
      model->tabBar = tabs;
      model->tabs = tabs->tabTitles();
      model->selectedTab = tabs->selectedIndex();
      controller = tabs->selectedViewController();
    } else if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller)) {
      auto top = navigation->topViewController();
      if (!top) return navigation;
      if (!navigation->isNavigationBarHidden()) {
        Navigation bar;
        auto item = top->navigationItem();
        bar.title = item->title();
        bar.left = barButtons(item->leftBarButtonItems());
        bar.right = barButtons(item->rightBarButtonItems());
        bar.back = navigation->backButtonTitle();
        bar.controller = navigation;
        model->navigation = std::move(bar);
      }
      if (!navigation->isToolbarHidden()) model->toolbar = barButtons(top->toolbarItems());
      controller = top;
    } else {
      return controller;
    }
  }
  return nullptr;
}

void readLegacyAlert(Model* model) {
  auto alerts = LegacyAlert::visibleAlerts();
  if (alerts.empty()) return;
  auto alert = alerts.back();
  if (std::dynamic_pointer_cast<companion::KBActivityAlertView>(alert)) {
    model->hud = Hud{alert->title(), trimmedMessage(alert->message())};
    model->alert.reset();
    return;
  }
  Alert shown;
  shown.style = std::dynamic_pointer_cast<UIActionSheet>(alert) ? "sheet" : "alert";
  shown.title = alert->title();
  shown.message = alert->message();
  shown.actions = alert->buttonTitles();
  shown.tap = [alert](size_t index) { return alert->tapButton(static_cast<int64_t>(index)); };
  model->alert = std::move(shown);
  model->hud.reset();
}

}  // namespace

void registerItemsProvider(ItemsProvider provider) { providers().push_back(std::move(provider)); }

Model readScreen() {
  Model model;
  const auto& process = device::Process::current();
  model.app = process.bundleIdentifier();
  model.system = process.systemVersion();
  auto window = UIApplication::sharedApplication().keyWindow();
  if (!window) return model;

  auto front = window->frontmostViewController();
  if (auto hud = std::dynamic_pointer_cast<companion::KBActivityAlertController>(front)) {
    model.hud = Hud{hud->alertTitle(), trimmedMessage(hud->message())};
    front = hud->presentingViewController();
  } else if (auto alert = std::dynamic_pointer_cast<UIAlertController>(front)) {
    Alert shown;
    shown.style = alert->preferredStyle() == UIAlertControllerStyle::Alert ? "alert" : "sheet";
    shown.title = alert->alertTitle();
    shown.message = alert->message();
    for (const auto& action : alert->actions()) shown.actions.push_back(action->title());
    shown.tap = [alert](size_t index) {
      return index < alert->actions().size() && alert->tapAction(alert->actions()[index]);
    };
    model.alert = std::move(shown);
    for (const auto& field : alert->textFields()) {
      model.textFields.push_back(TextField{field->text(), field->placeholder(), field});
    }
    front = alert->presentingViewController();
  }
  if (auto preview = std::dynamic_pointer_cast<quicklook::QLPreviewController>(front)) {
    model.preview = Preview{preview->currentItemPath().value_or("")};
    model.previewController = preview;
    Navigation bar;
    auto slash = model.preview->path.find_last_of('/');
    bar.title =
        slash == std::string::npos ? model.preview->path : model.preview->path.substr(slash + 1);
    auto done = preview->doneButton();
    bar.right.push_back(BarButton{done->label(), done->displayTitle(), true, done});
    model.navigation = std::move(bar);
  }

  model.content = contentOf(front, &model);
  if (model.content && !model.preview) {
    auto view = model.content->view();
    model.table = firstTable(view);
    if (model.table) {
      model.groupedTable = model.table->style() == UITableViewStyle::Grouped;
      model.sections = readSections(*model.table);
    }
    for (const auto& provider : providers()) {
      if ((model.items = provider(model.content))) break;
    }
    if (model.toolbar.empty()) {
      // A toolbar of the screen's own (the transcript's actions while editing).
      std::vector<std::shared_ptr<UIToolbar>> toolbars;
      collect(view, &toolbars);
      if (!toolbars.empty()) model.toolbar = barButtons(toolbars.front()->items());
    }
    std::vector<std::shared_ptr<UIButton>> buttons;
    collect(view, &buttons);
    for (const auto& button : buttons) {
      model.buttons.push_back(
          Button{button->label(), button->tag(), button->isEnabled(), button->alpha(), button});
    }
    if (!model.alert) {
      std::vector<std::shared_ptr<UITextField>> fields;
      collect(view, &fields);
      for (const auto& field : fields) {
        model.textFields.push_back(TextField{field->text(), field->placeholder(), field});
      }
    }
  }
  readLegacyAlert(&model);
  return model;
}

}  // namespace vexlo_cli::screen

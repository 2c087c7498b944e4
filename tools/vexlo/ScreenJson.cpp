#include "tools/vexlo/ScreenJson.h"

#include <sstream>

namespace vexlo_cli::screen {

namespace {

nlohmann::ordered_json labels(const std::vector<BarButton>& buttons) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& button : buttons) list.push_back(button.label);
  return list;
}

nlohmann::ordered_json rowJson(const Row& row) {
  nlohmann::ordered_json json = {{"text", row.text}};
  if (!row.detail.empty()) json["detail"] = row.detail;
  if (!row.id.empty()) json["id"] = row.id;
  if (!row.key.empty()) json["key"] = row.key;
  if (row.switchOn) json["switch"] = *row.switchOn;
  if (!row.accessory.empty()) json["accessory"] = row.accessory;
  json["enabled"] = row.enabled;
  return json;
}

}  // namespace

nlohmann::ordered_json toJson(const Model& model) {
  nlohmann::ordered_json json = {{"app", model.app}, {"system", model.system}};
  if (model.navigation) {
    const auto& bar = *model.navigation;
    nlohmann::ordered_json navigation = {{"title", bar.title}};
    if (!bar.left.empty()) navigation["left"] = labels(bar.left);
    if (!bar.right.empty()) navigation["right"] = labels(bar.right);
    if (bar.back) navigation["back"] = *bar.back;
    json["navigation"] = navigation;
  }
  if (!model.buttons.empty()) {
    nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
    for (const auto& button : model.buttons) {
      buttons.push_back({{"label", button.label},
                         {"tag", button.tag},
                         {"enabled", button.enabled},
                         {"alpha", button.alpha}});
    }
    json["buttons"] = buttons;
  }
  if (model.sections) {
    nlohmann::ordered_json sections = nlohmann::ordered_json::array();
    for (const auto& section : *model.sections) {
      nlohmann::ordered_json entry;
      if (!section.header.empty()) entry["header"] = section.header;
      if (!section.footer.empty()) entry["footer"] = section.footer;
      entry["rows"] = nlohmann::ordered_json::array();
      for (const auto& row : section.rows) entry["rows"].push_back(rowJson(row));
      sections.push_back(entry);
    }
    json["sections"] = sections;
  }
  if (model.items) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const auto& item : *model.items) {
      items.push_back({{"index", item.index},
                       {"guid", item.guid},
                       {"sender", item.sender},
                       {"text", item.text},
                       {"ticked", item.ticked},
                       {"editable", item.editable}});
    }
    json["items"] = items;
  }
  if (!model.toolbar.empty()) json["toolbar"] = labels(model.toolbar);
  if (!model.textFields.empty()) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (const auto& field : model.textFields) {
      fields.push_back({{"text", field.text}, {"placeholder", field.placeholder}});
    }
    json["textFields"] = fields;
  }
  if (!model.tabs.empty()) {
    json["tabs"] = model.tabs;
    json["selectedTab"] = model.selectedTab;
  }
  if (model.alert) {
    json["alert"] = {{"style", model.alert->style},
                     {"title", model.alert->title},
                     {"message", model.alert->message},
                     {"actions", model.alert->actions}};
  }
  if (model.hud) json["hud"] = {{"title", model.hud->title}, {"message", model.hud->message}};
  if (model.preview) json["preview"] = {{"path", model.preview->path}};
  return json;
}

std::string toText(const Model& model) {
  std::ostringstream out;
  auto list = [](const std::vector<BarButton>& buttons) {
    std::string text;
    for (const auto& button : buttons) {
      text += "[" + button.label + (button.enabled ? "" : " (disabled)") + "] ";
    }
    return text;
  };
  if (model.navigation) {
    const auto& bar = *model.navigation;
    out << "== " << bar.title << " ==";
    if (bar.back) out << "  < " << *bar.back;
    if (!bar.left.empty()) out << "  left: " << list(bar.left);
    if (!bar.right.empty()) out << "  right: " << list(bar.right);
    out << "\n";
  }
  if (model.sections) {
    for (const auto& section : *model.sections) {
      if (section.rows.empty() && section.header.empty() && section.footer.empty()) continue;
      if (!section.header.empty()) out << "-- " << section.header << " --\n";
      for (const auto& row : section.rows) {
        out << "  " << row.text;
        if (!row.detail.empty()) out << " | " << row.detail;
        if (row.switchOn) out << (*row.switchOn ? " [on]" : " [off]");
        if (row.accessory == "disclosure") out << " >";
        if (row.accessory == "checkmark") out << " ✓";
        if (!row.enabled) out << " (disabled)";
        out << "\n";
      }
      if (!section.footer.empty()) out << "   (" << section.footer << ")\n";
    }
  }
  if (model.items) {
    for (const auto& item : *model.items) {
      out << "  " << item.index
          << (item.ticked     ? " [x] "
              : item.editable ? " [ ] "
                              : "     ")
          << item.sender << ": " << item.text << "\n";
    }
  }
  for (const auto& field : model.textFields) {
    out << "text field: \"" << field.text << "\"";
    if (field.text.empty() && !field.placeholder.empty()) out << " (" << field.placeholder << ")";
    out << "\n";
  }
  for (const auto& button : model.buttons) {
    out << "button: [" << button.label << "]";
    if (button.tag) out << " #" << button.tag;
    if (!button.enabled) out << " (disabled)";
    out << "\n";
  }
  if (!model.toolbar.empty()) out << "toolbar: " << list(model.toolbar) << "\n";
  if (!model.tabs.empty()) {
    out << "tabs:";
    for (size_t i = 0; i < model.tabs.size(); ++i) {
      out << (i == model.selectedTab ? " *" : " ") << model.tabs[i];
    }
    out << "\n";
  }
  if (model.preview) out << "preview: " << model.preview->path << "\n";
  if (model.alert) {
    out << (model.alert->style == "sheet" ? "sheet" : "alert") << ": " << model.alert->title;
    if (!model.alert->message.empty()) out << " - " << model.alert->message;
    out << "\n";
    for (const auto& action : model.alert->actions) out << "  [" << action << "]\n";
  }
  if (model.hud) out << "progress: " << model.hud->title << " " << model.hud->message << "\n";
  return out.str();
}

}  // namespace vexlo_cli::screen

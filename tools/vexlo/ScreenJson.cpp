/*
 * Turns a screen Model into the two forms the screen action prints: toJson builds one ordered JSON
 * document and toText a line-oriented listing. Both walk the model's optional parts in a fixed
 * order (navigation bar, content, bars, what is in front), and a part shows up only when the model
 * holds it, so an absent navigation bar or table leaves no key and no line behind. Because
 * ordered_json keeps insertion order, the key order of the output follows the order of the code.
 * The text form passes every string from the model through terminalSafe before printing; the JSON
 * form does not.
 */
#include "tools/vexlo/ScreenJson.h"

#include <sstream>

#include "platform/foundation/UTF8.h"
#include "tools/vexlo/TerminalText.h"

namespace vexlo_cli::screen {

namespace {

// Only the labels, in the bar's order; states() gives the same buttons with their enabled flag,
// and toJson writes both forms for the navigation bar and for the toolbar.
nlohmann::ordered_json labels(const std::vector<BarButton>& buttons) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& button : buttons) list.push_back(button.label);
  return list;
}

// The bar's buttons with their state: {"label": ..., "enabled": ...}.
nlohmann::ordered_json states(const std::vector<BarButton>& buttons) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& button : buttons) {
    list.push_back({{"label", button.label}, {"enabled", button.enabled}});
  }
  return list;
}

// "text" and "enabled" are always present, the other keys only when set, and "deletable" appears
// only as true, so a reader must take a missing key as false or empty. "switch" is written only
// when switchOn holds a value, which keeps a row with no switch apart from a switch that is off.
nlohmann::ordered_json rowJson(const Row& row) {
  nlohmann::ordered_json json = {{"text", row.text}};
  if (!row.detail.empty()) json["detail"] = row.detail;
  if (!row.id.empty()) json["id"] = row.id;
  if (!row.key.empty()) json["key"] = row.key;
  if (row.switchOn) json["switch"] = *row.switchOn;
  if (!row.accessory.empty()) json["accessory"] = row.accessory;
  json["enabled"] = row.enabled;
  if (row.deletable) json["deletable"] = true;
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
    // The "buttons" list joins left then right, so a bar with left [Edit] and right [Add, Done]
    // gives three entries in that order, each with its enabled flag.
    std::vector<BarButton> all = bar.left;
    all.insert(all.end(), bar.right.begin(), bar.right.end());
    if (!all.empty()) navigation["buttons"] = states(all);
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
  // Sections and items are optional containers: when the model has one, an empty list is still
  // written as [], unlike buttons, toolbar, textFields and tabs, which are left out when empty.
  if (model.sections) {
    nlohmann::ordered_json sections = nlohmann::ordered_json::array();
    for (const auto& section : *model.sections) {
      nlohmann::ordered_json entry;
      if (!section.header.empty()) entry["header"] = section.header;
      if (!section.footer.empty()) entry["footer"] = section.footer;
      // Set to an empty array first so a section with no rows still carries "rows": [] and not a
      // missing key.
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
  if (!model.toolbar.empty()) {
    json["toolbar"] = labels(model.toolbar);
    json["toolbarButtons"] = states(model.toolbar);
  }
  if (!model.textFields.empty()) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (const auto& field : model.textFields) {
      fields.push_back({{"text", field.text}, {"placeholder", field.placeholder}});
    }
    json["textFields"] = fields;
  }
  // selectedTab is written only alongside tabs, as an index into that array.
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
  // text and firstLine go together; a preview with empty text gives only its path.
  if (model.preview) {
    json["preview"] = {{"path", model.preview->path}};
    if (!model.preview->text.empty()) {
      json["preview"]["text"] = model.preview->text;
      json["preview"]["firstLine"] = model.preview->firstLine;
    }
  }
  return json;
}

namespace {

// One line for a chat item: an attachment by its kind and file name, a text with its line breaks
// as spaces, cut after kItemTextLength characters. The transcript shows the whole text.
std::string itemSummary(const Item& item) {
  constexpr size_t kItemTextLength = 80;
  // An attachment wins over text: the item shows only its kind and the part of the path after the
  // last '/', or the whole path when there is no slash; mediaType values other than the three
  // tested give "file".
  if (!item.attachment.empty()) {
    const char* kind = item.mediaType == 3   ? "picture"
                       : item.mediaType == 2 ? "video"
                       : item.mediaType == 4 ? "audio"
                                             : "file";
    const size_t slash = item.attachment.find_last_of('/');
    return "[" + std::string(kind) + " " +
           terminalSafe(slash == std::string::npos ? item.attachment
                                                   : item.attachment.substr(slash + 1)) +
           "]";
  }
  // Line breaks and tabs become spaces before counting, so each summary stays on one output line.
  std::string text = ns::validUTF8(item.text);
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  size_t characters = 0;
  // Counts characters, not bytes: bytes of the form 10xxxxxx continue a UTF-8 sequence and are
  // skipped. When the 81st character's first byte is reached (characters is 80 before the
  // increment) the text is cut just before it, so an 80-character text is kept whole and a
  // 100-character one becomes its first 80 plus "…". The cut always falls on a character boundary.
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (characters++ == kItemTextLength) return terminalSafe(text.substr(0, i)) + "…";
  }
  return terminalSafe(text);
}

}  // namespace

// Lines come in this order: navigation bar, table sections, chat items, text fields, buttons,
// toolbar, tabs, preview, then alert and progress, so what is in front ends the listing.
std::string toText(const Model& model) {
  std::ostringstream out;
  auto list = [](const std::vector<BarButton>& buttons) {
    std::string text;
    for (const auto& button : buttons) {
      text += "[" + terminalSafe(button.label) + (button.enabled ? "" : " (disabled)") + "] ";
    }
    return text;
  };
  if (model.navigation) {
    const auto& bar = *model.navigation;
    out << "== " << terminalSafe(bar.title) << " ==";
    if (bar.back) out << "  < " << terminalSafe(*bar.back);
    if (!bar.left.empty()) out << "  left: " << list(bar.left);
    if (!bar.right.empty()) out << "  right: " << list(bar.right);
    out << "\n";
  }
  if (model.sections) {
    for (const auto& section : *model.sections) {
      // A section with no rows, header or footer prints nothing, not even a blank line.
      if (section.rows.empty() && section.header.empty() && section.footer.empty()) continue;
      if (!section.header.empty()) out << "-- " << terminalSafe(section.header) << " --\n";
      for (const auto& row : section.rows) {
        out << "  " << terminalSafe(row.text);
        if (!row.detail.empty()) out << " | " << terminalSafe(row.detail);
        if (row.switchOn) out << (*row.switchOn ? " [on]" : " [off]");
        // Only these two accessory values get a mark; any other accessory prints nothing.
        if (row.accessory == "disclosure") out << " >";
        if (row.accessory == "checkmark") out << " ✓";
        if (row.deletable) out << " (delete)";
        if (!row.enabled) out << " (disabled)";
        out << "\n";
      }
      if (!section.footer.empty()) out << "   (" << terminalSafe(section.footer) << ")\n";
    }
  }
  if (model.items) {
    for (const auto& item : *model.items) {
      // Each item line starts with its index and a mark: [x] when ticked, [ ] when editable but
      // not ticked, blanks otherwise; ticked wins when both hold.
      out << "  " << item.index
          << (item.ticked     ? " [x] "
              : item.editable ? " [ ] "
                              : "     ")
          << terminalSafe(item.sender) << ": " << itemSummary(item) << "\n";
    }
  }
  for (const auto& field : model.textFields) {
    out << "text field: \"" << terminalSafe(field.text) << "\"";
    // The placeholder is printed only for an empty field, in parentheses after the empty quotes.
    if (field.text.empty() && !field.placeholder.empty())
      out << " (" << terminalSafe(field.placeholder) << ")";
    out << "\n";
  }
  for (const auto& button : model.buttons) {
    out << "button: [" << terminalSafe(button.label) << "]";
    if (button.tag) out << " #" << button.tag;
    if (!button.enabled) out << " (disabled)";
    out << "\n";
  }
  if (!model.toolbar.empty()) out << "toolbar: " << list(model.toolbar) << "\n";
  if (!model.tabs.empty()) {
    out << "tabs:";
    for (size_t i = 0; i < model.tabs.size(); ++i) {
      // The selected tab gets a leading *, e.g. tabs Recents and Contacts with selectedTab 1 print
      // "tabs: Recents *Contacts".
      out << (i == model.selectedTab ? " *" : " ") << terminalSafe(model.tabs[i]);
    }
    out << "\n";
  }
  if (model.preview) {
    out << "preview: " << terminalSafe(model.preview->path);
    if (model.preview->firstLine > 0) out << " (from line " << model.preview->firstLine + 1 << ")";
    out << "\n";
    // The text of a text file, line by line as the preview shows it, from the line scrolled to.
    std::string_view text = model.preview->shownText();
    // The last piece is printed even without a trailing newline, and a trailing newline adds no
    // empty line: "a\nb\n" prints two lines, "a" one.
    while (!text.empty()) {
      const size_t end = text.find('\n');
      out << "  | " << terminalSafe(text.substr(0, end)) << "\n";
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
  }
  if (model.alert) {
    // Only the style "sheet" is labelled sheet; any other style prints as alert.
    out << (model.alert->style == "sheet" ? "sheet" : "alert") << ": "
        << terminalSafe(model.alert->title);
    if (!model.alert->message.empty()) out << " - " << terminalSafe(model.alert->message);
    out << "\n";
    for (const auto& action : model.alert->actions) out << "  [" << terminalSafe(action) << "]\n";
  }
  if (model.hud)
    out << "progress: " << terminalSafe(model.hud->title) << " " << terminalSafe(model.hud->message)
        << "\n";
  return out.str();
}

}  // namespace vexlo_cli::screen

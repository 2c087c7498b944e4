// The commands that play the settings pages of the Settings app.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "libvexlo/VXReportRequest.h"
#include "libvexlo/VexloSettings.h"
#include "libvexlo/VexloSettingsWriter.h"
#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "tools/vexlo/Commands.h"
#include "tools/vexlo/Failure.h"
#include "tools/vexlo/PhoneDevice.h"

namespace vexlo_cli {

namespace {

// Only these exact lower-case words are accepted; "On" or "enable" give nullopt, which the caller
// turns into a usage error.
std::optional<bool> parseSwitch(const std::string& text) {
  if (text == "on" || text == "yes" || text == "true" || text == "1") return true;
  if (text == "off" || text == "no" || text == "false" || text == "0") return false;
  return std::nullopt;
}

// Maps the three known formats to their command words; a value outside them gives an empty string.
std::string formatWord(FileFormat format) {
  switch (format) {
    case FileFormat::CSV:
      return "csv";
    case FileFormat::PDF:
      return "pdf";
    case FileFormat::Text:
      return "text";
  }
  return {};
}

}  // namespace

// The settings are read only after the phone process has been started in the preferences pane; a
// start failure exits through fail() before anything is printed.
int runSettings(const std::string& folder, bool json) {
  std::string error;
  if (!startPhoneProcess(folder, device::kPreferences, &error)) return fail(error);
  const VexloSettings& s = VexloSettings::sharedSettings();
  const std::string order =
      s.msgDefaultDateSortOrder() == SortOrder::OldestFirst ? "oldest" : "newest";
  if (json) {
    nlohmann::json out = {{"enabled", s.isVexloEnabled()},
                          {"messages", s.isVexloEnabledMessages()},
                          {"phone", s.isVexloEnabledPhone()},
                          {"format", formatWord(s.msgDefaultFileFormat())},
                          {"order", order}};
    std::printf("%s\n", out.dump(2).c_str());
    return kExitSuccess;
  }
  // The field labels are padded to the same width, so the values line up in one column.
  std::printf("enabled   %s\nmessages  %s\nphone     %s\nformat    %s\norder     %s\n",
              s.isVexloEnabled() ? "on" : "off", s.isVexloEnabledMessages() ? "on" : "off",
              s.isVexloEnabledPhone() ? "on" : "off", formatWord(s.msgDefaultFileFormat()).c_str(),
              order.c_str());
  return kExitSuccess;
}

// Key and value are checked before the phone process starts, so a usage error leaves the device
// untouched and exits with kExitUsage.
int runSetSetting(const std::string& folder, const std::string& key, const std::string& value) {
  std::string settingsKey;
  ns::Value stored;
  if (key == "enabled" || key == "messages" || key == "phone") {
    auto on = parseSwitch(value);
    if (!on) return fail("'" + value + "' is not on or off", kExitUsage);
    // The three switches store a boolean under their own settings key; the format and the order
    // store the codes from VXFileFormatCode and VXSortOrderCode.
    stored = *on;
    settingsKey = key == "enabled"    ? kVexloEnabledKey
                  : key == "messages" ? kVexloEnabledMessagesKey
                                      : kVexloEnabledPhoneKey;
  } else if (key == "format") {
    auto format = parseFileFormat(value);
    if (!format) return fail("unknown format '" + value + "'; use text, csv or pdf", kExitUsage);
    stored = VXFileFormatCode(*format), settingsKey = kVexloDefaultFileFormatKey;
  } else if (key == "order") {
    auto order = parseOrder(value);
    if (!order) return fail("unknown order '" + value + "'; use newest or oldest", kExitUsage);
    stored = VXSortOrderCode(*order), settingsKey = kVexloDefaultDateSortOrderKey;
  } else {
    return fail("unknown setting '" + key + "'; use enabled, messages, phone, format or order",
                kExitUsage);
  }

  std::string error;
  if (!startPhoneProcess(folder, device::kPreferences, &error)) return fail(error);
  // The user flips the control; the pane's writer puts the value in the file and announces it.
  ns::Error failure;
  // The write goes through the pane's writer, as a user changing the control would, rather than
  // through the settings file directly.
  auto result = VexloSettingsWriter::changeSetting(settingsKey, stored, &failure);
  // An unreadable file is reported with its host path, so the user can find the file that blocked
  // the write.
  if (result == VexloSettings::Update::Unreadable) {
    return fail(
        "the settings file '" +
        ns::FileManager::defaultManager().hostPath(VexloSettingsWriter::settingsFilePath()) +
        "' cannot be read; nothing was written");
  }
  // Any result other than Written fails, quoting the writer's error.
  if (result != VexloSettings::Update::Written) {
    return fail("cannot write the settings: " + failure.localizedDescription());
  }
  return kExitSuccess;
}

}  // namespace vexlo_cli

// vexlo: plays the phone on a device folder: start-up work, exports of conversations, the reports
// and the settings, each as the process of the phone that does it.
#include <CLI/CLI.hpp>

#include "tools/vexlo/AppCommand.h"
#include "tools/vexlo/Commands.h"
#include "tools/vexlo/Failure.h"
#include "tools/vexlo/PhoneDevice.h"

// Declares every subcommand with its options bound to local variables, parses once, and then runs
// the one subcommand that was given, passing the device folder and whatever options it was given.
int main(int argc, char** argv) {
  using namespace vexlo_cli;
  CLI::App app{"vexlo: reports of a phone's Messages conversations, made on a device folder"};
  // Exactly one top-level subcommand is required; the nested `reports delete` and `settings set`
  // stay optional, so `reports` and `settings` alone list or show.
  app.require_subcommand(1);
  std::string deviceOption;
  // One flag variable serves `conversations`, `reports` and `settings`; only one of them runs, so
  // they never share it.
  bool json = false;
  // Accepted before the subcommand as well as after it.
  app.add_option("--device", deviceOption, "device folder (default: $VEXLO_DEVICE, else ./device)");
  // Binds each subcommand's `--device` to the same string as the top-level option, so the folder
  // can be named on either side of the subcommand.
  auto deviceFlag = [&](CLI::App* command) {
    command->add_option("--device", deviceOption,
                        "device folder (default: $VEXLO_DEVICE, else ./device)");
  };

  int64_t generated = 0;
  auto* demo = app.add_subcommand(
      "demo", "build the demo device if needed and export its first conversation");
  deviceFlag(demo);
  // The count defaults to 0; CLI11's NonNegativeNumber check refuses negative values during
  // parsing.
  demo->add_option("--messages", generated, "add a conversation of N generated messages")
      ->check(CLI::NonNegativeNumber);

  // Modules in a device folder are code: only this installation's run, unless the user says so.
  bool trustDeviceModules = false;
  // The same help text is used by both `springboard` and `app`, which each have their own trust
  // flag.
  const char* kTrustHelp =
      "also load the device's own modules and settings bundles (they run as you)";
  auto* springboard = app.add_subcommand("springboard", "SpringBoard's start-up work");
  deviceFlag(springboard);
  springboard->add_flag("--trust-device-modules", trustDeviceModules, kTrustHelp);

  auto* conversations = app.add_subcommand("conversations", "list the conversations");
  deviceFlag(conversations);
  conversations->add_flag("--json", json, "one JSON document");

  ExportOptions exportOptions;
  // Format and order are taken as plain strings and turned into values only after parsing, so an
  // unknown word fails with kExitUsage and a message listing the accepted words.
  std::string format, order, name;
  auto* exportCommand = app.add_subcommand("export", "export a conversation as a report");
  deviceFlag(exportCommand);
  exportCommand
      ->add_option(
          "conversation", exportOptions.conversation,
          "id, display name, chat GUID, or the phone number or e-mail address of the person")
      ->required();
  exportCommand->add_option("--format", format, "text, csv or pdf (default: the settings')");
  exportCommand->add_option("--order", order, "newest or oldest (default: the settings')");
  // The name is copied only when the option appears, so an explicit empty name is still passed on
  // and is distinct from no name.
  exportCommand->add_option("--name", name, "report name (default: the conversation's, made free)");
  exportCommand->add_option("--exclude", exportOptions.excludedGuids,
                            "message GUID to leave out (repeatable)");
  exportCommand->add_flag("--replace", exportOptions.replace, "replace a report of the same name");

  auto* reports = app.add_subcommand("reports", "list the reports of all applications");
  deviceFlag(reports);
  reports->add_flag("--json", json, "one JSON document");
  std::string deleteName;
  auto* deleteCommand =
      reports->add_subcommand("delete", "remove a report as the reports manager does");
  deleteCommand->add_option("name", deleteName, "the report's file name")->required();
  // Added after the positional name; it is a separate option of the nested command, so `reports
  // delete NAME --device DIR` works.
  deviceFlag(deleteCommand);

  auto* settings = app.add_subcommand("settings", "show the settings");
  deviceFlag(settings);
  settings->add_flag("--json", json, "one JSON document");
  std::string key, value;
  auto* set = settings->add_subcommand("set", "change a setting as the settings pane does");
  set->add_option("key", key, "enabled, messages, phone, format or order")->required();
  set->add_option("value", value, "on/off, text/csv/pdf or newest/oldest")->required();
  deviceFlag(set);

  AppOptions appOptions;
  // Copied into appOptions only when given (see below), so an absent option stays absent rather
  // than becoming an empty string.
  std::string systemVersion, script;
  auto* appCommand = app.add_subcommand(
      "app", "start a process of the phone and drive it with actions from standard input");
  deviceFlag(appCommand);
  appCommand
      ->add_option("name", appOptions.name, "springboard, messages, phone, facetime or preferences")
      ->required();
  appCommand->add_option("--system-version", systemVersion, "the system version (7.0 to 17.x)");
  appCommand->add_option("--script", script, "read the actions from this file");
  appCommand->add_flag("--trust-device-modules", appOptions.trustDeviceModules, kTrustHelp);

  std::string backupFolder, passwordFile;
  auto* restore = app.add_subcommand(
      "restore", "make a phone's computer backup (plain or encrypted) into the device folder");
  deviceFlag(restore);
  restore->add_option("backup", backupFolder, "the backup's folder")->required();
  restore->add_option("--password-file", passwordFile,
                      "an encrypted backup's password, on the file's first line");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // `app.exit` prints the help or the parse error and returns 0 for a help request, so `--help`
    // ends with kExitSuccess and any real parse error ends with kExitUsage.
    int status = app.exit(e);
    return status == 0 ? kExitSuccess : kExitUsage;
  }
  // Resolved once after parsing, whichever level `--device` was written at.
  const std::string folder = deviceFolderFrom(deviceOption);

  // Only one top-level subcommand can be set, so the order of these checks does not change which
  // one runs.
  if (*demo) return runDemo(folder, generated);
  if (*appCommand) {
    if (appCommand->count("--system-version") > 0) appOptions.systemVersion = systemVersion;
    if (appCommand->count("--script") > 0) appOptions.script = script;
    return runApp(folder, appOptions);
  }
  if (*restore) {
    std::optional<std::string> password;
    if (restore->count("--password-file") > 0) password = passwordFile;
    return runRestore(folder, backupFolder, password);
  }
  if (*springboard) return runSpringBoard(folder, trustDeviceModules);
  if (*conversations) return runConversations(folder, json);
  if (*exportCommand) {
    // An empty string means the option was not given, and the field keeps its ExportOptions
    // default.
    if (!format.empty()) {
      exportOptions.fileFormat = parseFileFormat(format);
      if (!exportOptions.fileFormat)
        return fail("unknown format '" + format + "'; use text, csv or pdf", kExitUsage);
    }
    if (!order.empty()) {
      exportOptions.order = parseOrder(order);
      if (!exportOptions.order)
        return fail("unknown order '" + order + "'; use newest or oldest", kExitUsage);
    }
    if (exportCommand->count("--name") > 0) exportOptions.name = name;
    return runExport(folder, exportOptions);
  }
  if (*reports)
    return *deleteCommand ? runDeleteReport(folder, deleteName) : runReports(folder, json);
  if (*settings) return *set ? runSetSetting(folder, key, value) : runSettings(folder, json);
  // Reached only if none of the branches above matched a subcommand.
  return kExitUsage;
}

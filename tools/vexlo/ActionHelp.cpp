/*
 * Holds the driver's action table: each entry has a name, its usage forms, a one-line description
 * and one example script line. The table is built once and formatted into the text that `help`
 * prints. The name field is not printed; the action-list test uses it to check that each example
 * parses to its own action, that every registered app action is listed, and that the README quotes
 * each example.
 */
#include "tools/vexlo/ActionHelp.h"

namespace vexlo_cli {

const std::vector<ActionHelp>& actionHelp() {
  // Allocated on the first call and never deleted, so the returned reference stays valid for the
  // life of the process, even during static destruction.
  static const auto* list = new std::vector<ActionHelp>{
      {"screen", "screen, screen --json", "the current screen, as text or as one JSON document",
       "screen --json"},
      {"screenshot", "screenshot FILE.png", "the current screen drawn as a person sees it",
       "screenshot /tmp/list.png"},
      {"tap", "tap LABEL, tap LABEL@N, tap #TAG",
       "the control with the label `screen` prints, the Nth of that label, or the view with "
       "that tag; while an alert, sheet or progress display is up only what it shows",
       "tap Edit"},
      {"type", "type TEXT",
       "replaces the text of the focused, else the first, text field (editing-changed is sent)",
       "type Weekend"},
      {"switch", "switch LABEL on|off", "flips the switch of a row", "switch Enabled off"},
      {"swipe-delete", "swipe-delete LABEL", "deletes a row, as a swipe and Delete do",
       "swipe-delete Ann Example"},
      {"back", "back", "the back button, or closes what is presented", "back"},
      {"open", "open NAME",
       "Messages: the conversation (name, id or chat GUID); Settings: the pane; Phone: the tab",
       "open Weekend Plans"},
      {"memory-warning", "memory-warning", "the system's memory warning", "memory-warning"},
      {"scroll", "scroll down|up [LINES]",
       "moves a Text or CSV report's preview by LINES lines (30 unless given)", "scroll down"},
      {"report", "report CONVERSATION",
       "Messages: the report screen for the whole conversation, as \"Select All\" and "
       "\"Continue\" open it",
       "report Ann Example"},
      {"tick", "tick N", "Messages: a tap on the open transcript's chat item N (0 is the oldest)",
       "tick 3"},
      {"long-press", "long-press N", "Messages: a long press on chat item N's balloon (its menu)",
       "long-press 3"},
      {"load-earlier", "load-earlier", "Messages: \"Load Earlier Messages\" (50 more at the top)",
       "load-earlier"},
      {"keyboard", "keyboard show|hide", "Messages: the keyboard comes up or goes down",
       "keyboard show"},
      {"compose", "compose", "Messages: a new message, as the compose button starts one",
       "compose"},
      {"hooks", "hooks", "every method the tweak replaced or added: CLASS SELECTOR replaced|added",
       "hooks"},
      {"notify", "notify NAME", "posts a system-wide notification",
       "notify com.kelbrin.VexloEnabled"},
      {"log", "log", "the log lines written to the device's tmp/Vexlo.log since the start", "log"},
      {"wait", "wait, wait SECONDS",
       "runs the main queue until it, the background work and the notifications that reached "
       "the process are done, then lets the timers due within 5 seconds fire; or lets that much "
       "time pass, the timers due in between firing in order",
       "wait 1.5"},
      {"help", "help", "this list", "help"},
  };
  return *list;
}

std::string actionHelpText() {
  std::string text;
  for (const auto& action : actionHelp()) {
    // Each block is the usage line, followed by the description and the example, each indented by
    // four spaces: "back\n    the back button, or closes what is presented\n    example: back\n".
    text += action.usage + "\n    " + action.does + "\n    example: " + action.example + "\n";
  }
  return text;
}

}  // namespace vexlo_cli

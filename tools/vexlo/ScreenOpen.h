// The hosts' own screens, as `vexlo app` starts them, and the `open` action on them.
#pragma once

#include <string>

namespace vexlo_cli {

// Shows the application's first screen in its key window: Messages its conversation list,
// Settings its panes, Phone its tabs; SpringBoard and FaceTime show nothing.
void launchHostScreens(const std::string& bundleIdentifier);

// Messages: the conversation with that name, short id or chat GUID; Settings: the pane with
// that title; Phone: the tab. False with *error when there is none or it cannot open.
bool openOnScreen(const std::string& name, std::string* error);

}  // namespace vexlo_cli

// The Messages application's own classes that loaded code hooks, as the running system version
// has them: systems before 10 have the transcript controller, later ones the chat controller,
// its input controller and the navigation bar's canvas controller.
#pragma once

#include <string>

namespace chatkit {

// Registers the classes for the system version ("9.3", "13.0"); the interface classes must be
// registered first. Idempotent.
void registerHostClasses(const std::string& systemVersion);

}  // namespace chatkit

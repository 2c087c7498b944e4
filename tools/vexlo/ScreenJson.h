// The screen as one JSON document and as plain text, for the driver's `screen` action.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tools/vexlo/ScreenModel.h"

namespace vexlo_cli::screen {

// Keys are left out where they do not apply (no navigation bar, no table, nothing in front).
nlohmann::ordered_json toJson(const Model& model);
// One line per thing a person sees, top to bottom.
std::string toText(const Model& model);

}  // namespace vexlo_cli::screen

// The driver's `report CONVERSATION` action in the Messages app: the report screen for the whole
// conversation, reached as "Select All" then "Continue" reach it.
#pragma once

namespace vexlo_cli {

// Registers `report` with the driver's actions (registerAppAction).
void registerReportAction();

}  // namespace vexlo_cli

// The Phone integration: the recents list's navigation items follow the Phone switch.
#pragma once

// The main switch and the Phone switch together.
bool isVexloEnabledPhone();

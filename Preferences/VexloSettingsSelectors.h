// The settings pages' own selectors that more than one place sends or defines.
#pragma once

namespace VexloSettingsBundle::sel {

inline constexpr const char* reportSelectedAction = "reportSelectedAction:";
inline constexpr const char* updateSettingsDict = "updateSettingsDict:forKey:";

}  // namespace VexloSettingsBundle::sel

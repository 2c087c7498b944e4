// The selectors of the settings pages and cells that other code sends, overrides or hooks,
// spelled as the host spells them.
#pragma once

namespace prefs::sel {

inline constexpr const char* controlChanged = "controlChanged:";
inline constexpr const char* editButtonTapped = "editButtonTapped:";
inline constexpr const char* listItemSelected = "listItemSelected:";
inline constexpr const char* performDeletionActionForSpecifier =
    "performDeletionActionForSpecifier:";
inline constexpr const char* preferredHeightForWidth = "preferredHeightForWidth:";
inline constexpr const char* readPreferenceValue = "readPreferenceValue:";
inline constexpr const char* refreshCellContentsWithSpecifier = "refreshCellContentsWithSpecifier:";
inline constexpr const char* setPreferenceValue = "setPreferenceValue:specifier:";
inline constexpr const char* specifiers = "specifiers";

}  // namespace prefs::sel

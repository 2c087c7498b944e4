// The selectors of the kit's settings pages that pages override and the kit sends, spelled as
// the kit spells them ("copryRightSpecifierText:" included).
#pragma once

namespace kbkit::sel {

inline constexpr const char* backButtonAction = "backButtonAction:";
inline constexpr const char* copryRightSpecifierText = "copryRightSpecifierText:";
inline constexpr const char* copyRightSpecifier = "copyRightSpecifier";
inline constexpr const char* customBackButton = "customBackButton";
inline constexpr const char* customNavigationBarColor = "customNavigationBarColor";
inline constexpr const char* hasCustomNavigationBarColor = "hasCustomNavigationBarColor";
inline constexpr const char* kb__specifierByIdentifier = "kb__specifierByIdentifier:identifier:";
inline constexpr const char* kbTwitterAction = "kbTwitterAction:";
inline constexpr const char* show = "show:";
inline constexpr const char* specifiersFileName = "specifiersFileName";
inline constexpr const char* switchCellOnTintColor = "switchCellOnTintColor";
inline constexpr const char* twitterImage = "twitterImage";
inline constexpr const char* twitterMessage = "twitterMessage";

}  // namespace kbkit::sel

// The extension's buttons in the navigation bar of system 10 and later: their tags, frames,
// pictures and fade-in.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/uikit/UIControl.h"

namespace vexlo_buttons {

inline constexpr int64_t kExtensionTag = 4323;
inline constexpr int64_t kContinueTag = 4324;
inline constexpr int64_t kCancelTag = 4325;
inline constexpr int64_t kToggleTag = 4326;

// The number of decimal digits of the unread count; 0 has one.
int64_t decimalDigits(int64_t count);
// Right of the host's back button, which grows by one digit's width per digit of its count.
graphics::CGRect extensionButtonFrame(bool iOS14, int64_t unreadCount,
                                      const std::shared_ptr<uikit::UIView>& backButton);
// `bar` is the frame of the navigation bar's view.
graphics::CGRect continueFrame(const graphics::CGRect& bar, bool iOS14);
graphics::CGRect cancelFrame(const graphics::CGRect& bar, bool iOS14);
graphics::CGRect toggleFrame(const graphics::CGRect& bar, bool iOS14);

// A system button with the settings bundle's picture of that name, sending `action` to the
// target on touch-down.
std::shared_ptr<uikit::UIButton> makeButton(const std::string& imageName, int64_t tag,
                                            const graphics::CGRect& frame, const objc::id& target,
                                            const std::string& action);
void setImage(const std::shared_ptr<uikit::UIButton>& button, const std::string& imageName);

// The views come in from transparent over 0.6 seconds.
inline constexpr double kFadeInSeconds = 0.6;
void fadeIn(std::initializer_list<std::shared_ptr<uikit::UIView>> views);

}  // namespace vexlo_buttons

// Phone numbers in the device's region, through libphonenumber.
//
// The region comes from the process locale ("en_US" -> "US"); a locale without one means "US".
// The shared formatter is built once (libphonenumber's metadata takes milliseconds to load) and
// is safe to use from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ab {

class PhoneFormatter {
 public:
  static const PhoneFormatter& shared();

  // The form the address book shows and stores: national format for numbers of the device's
  // region ("(555) 123-4567"), international format for others, the text unchanged when it is
  // not a phone number.
  std::string format(std::string_view number) const;
  // "+15551234567" for any spelling of that number in the device's region; nothing when the text
  // is not a valid-looking phone number (too short, letters, an e-mail address).
  std::optional<std::string> e164(std::string_view number) const;
  // The national significant number ("5551234567"), or nothing as for e164.
  std::optional<std::string> nationalNumber(std::string_view number) const;

  // The region in use, "US" for example.
  static std::string currentRegion();

 private:
  PhoneFormatter() = default;
};

}  // namespace ab

#include "platform/addressbook/PhoneFormatter.h"

#include <phonenumbers/phonenumberutil.h>

#include "platform/foundation/Locale.h"

namespace ab {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

// Parses in the device's region; false for e-mail addresses and texts that are no number.
bool parse(std::string_view text, PhoneNumber* number) {
  if (text.find('@') != std::string_view::npos || text.empty()) return false;
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  if (util.Parse(std::string(text), PhoneFormatter::currentRegion(), number) !=
      PhoneNumberUtil::NO_PARSING_ERROR) {
    return false;
  }
  return util.IsPossibleNumber(*number);
}

}  // namespace

const PhoneFormatter& PhoneFormatter::shared() {
  static const PhoneFormatter* formatter = [] {
    PhoneNumberUtil::GetInstance();  // loads the metadata once, before any thread races for it
    return new PhoneFormatter;
  }();
  return *formatter;
}

std::string PhoneFormatter::currentRegion() {
  std::string locale = ns::currentLocaleIdentifier();
  // "en_US", "en-US", "en_US@calendar=..." -> "US"
  size_t separator = locale.find_first_of("_-");
  if (separator == std::string::npos) return "US";
  std::string region = locale.substr(separator + 1, 2);
  if (region.size() != 2 || !isupper(static_cast<unsigned char>(region[0])) ||
      !isupper(static_cast<unsigned char>(region[1]))) {
    return "US";
  }
  return region;
}

std::string PhoneFormatter::format(std::string_view text) const {
  PhoneNumber number;
  if (!parse(text, &number)) return std::string(text);
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  std::string out;
  // By country code, not region: numbers outside any assigned range (555 ones) are still local.
  bool local = number.country_code() == util.GetCountryCodeForRegion(currentRegion());
  util.Format(number, local ? PhoneNumberUtil::NATIONAL : PhoneNumberUtil::INTERNATIONAL, &out);
  return out;
}

std::optional<std::string> PhoneFormatter::e164(std::string_view text) const {
  PhoneNumber number;
  if (!parse(text, &number)) return std::nullopt;
  std::string out;
  PhoneNumberUtil::GetInstance()->Format(number, PhoneNumberUtil::E164, &out);
  return out;
}

std::optional<std::string> PhoneFormatter::nationalNumber(std::string_view text) const {
  PhoneNumber number;
  if (!parse(text, &number)) return std::nullopt;
  std::string out;
  PhoneNumberUtil::GetInstance()->GetNationalSignificantNumber(number, &out);
  return out;
}

}  // namespace ab

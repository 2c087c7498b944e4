// Bundles: a folder with resources and translated texts.
//
// Texts are looked up with the English text as key: "<language>.lproj/<table>.strings" (a
// property-list dictionary) is searched for the running locale's language ("de_DE", then "de");
// without a translation the value given, or the key itself when the value is empty, is returned.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ns {

class Bundle {
 public:
  explicit Bundle(std::string devicePath) : path_(std::move(devicePath)) {}

  // The running application's bundle; set by the device layer when the process starts.
  static const Bundle& mainBundle();
  static void setMainBundlePath(std::string devicePath);

  const std::string& bundlePath() const { return path_; }

  // table empty means "Localizable".
  std::string localizedString(std::string_view key, std::string_view value = {},
                              std::string_view table = {}) const;
  // The device path of "<name>.<type>" in the bundle folder, or nothing when it does not exist.
  std::optional<std::string> pathForResource(std::string_view name, std::string_view type) const;

 private:
  std::string path_;
};

}  // namespace ns

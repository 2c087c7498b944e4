#include <array>
#include <utility>

#include "platform/addressbook/AddressBook.h"
#include "platform/foundation/TextCase.h"

namespace ab {

std::string copyLocalizedLabel(std::string_view label) {
  // The address book's own English table; the phone translates these words per language.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kStandard{{
      {"_$!<Mobile>!$_", "mobile"},
      {"_$!<Home>!$_", "home"},
      {"_$!<Work>!$_", "work"},
      {"_$!<Main>!$_", "main"},
      {"_$!<Other>!$_", "other"},
      {"_$!<HomeFAX>!$_", "home fax"},
      {"_$!<WorkFAX>!$_", "work fax"},
      {"_$!<OtherFAX>!$_", "other fax"},
      {"_$!<Pager>!$_", "pager"},
      {"_$!<School>!$_", "school"},
      {"_$!<HomePage>!$_", "homepage"},
      {"_$!<Anniversary>!$_", "anniversary"},
  }};
  for (const auto& [stored, word] : kStandard) {
    if (label == stored) return std::string(word);
  }
  // An unknown standard label shows its inner word in lower case, as the address book does.
  if (label.size() > 8 && label.starts_with("_$!<") && label.ends_with(">!$_")) {
    return ns::lowercased(label.substr(4, label.size() - 8));
  }
  return std::string(label);
}

}  // namespace ab

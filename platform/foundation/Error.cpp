/*
 * Builds error values and renders them as text. Only posix() sets a domain and a localized
 * description; withMessage() leaves the domain empty and stores its text under the
 * underlying-message key. The text methods fall back when those parts are absent.
 */
#include "platform/foundation/Error.h"

#include <cstring>

namespace ns {

Error Error::withMessage(int64_t code, std::string message) {
  Error e;
  e.code = code;
  e.userInfo.set(NSUnderlyingErrorKey, std::move(message));
  return e;
}

Error Error::posix(int errnum, const std::string& path) {
  Error e;
  e.domain = NSPOSIXErrorDomain;
  e.code = errnum;
  e.userInfo.set(NSLocalizedDescriptionKey, std::string(strerror(errnum)));
  if (!path.empty()) e.userInfo.set(NSFilePathErrorKey, path);
  return e;
}

// Without a stored description the text is built from domain and code: withMessage(7, "x") gives
// "The operation couldn’t be completed. (error 7.)", with no domain word.
std::string Error::localizedDescription() const {
  if (auto s = userInfo[NSLocalizedDescriptionKey].string()) return *s;
  std::string domainText = domain.empty() ? std::string() : domain + " ";
  return "The operation couldn\u2019t be completed. (" + domainText + "error " +
         std::to_string(code) + ".)";
}

std::string Error::underlyingMessage() const {
  if (auto s = userInfo[NSUnderlyingErrorKey].string()) return *s;
  return {};
}

// An empty domain is printed as "(null)".
std::string Error::description() const {
  return "Error Domain=" + (domain.empty() ? std::string("(null)") : domain) +
         " Code=" + std::to_string(code) + " \"" + localizedDescription() +
         "\" UserInfo=" + Value(userInfo).description();
}

}  // namespace ns

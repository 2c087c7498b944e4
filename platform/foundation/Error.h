// The platform's error value: a domain, an integer code and a user-information dictionary.
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Value.h"

namespace ns {

// User-information keys.
inline constexpr const char* NSUnderlyingErrorKey = "NSUnderlyingError";
inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSFilePathErrorKey = "NSFilePath";
// Why an operation failed, beside a message that says only that it did.
inline constexpr const char* NSLocalizedFailureReasonKey = "NSLocalizedFailureReason";

// Domains of errors raised by the platform itself.
inline constexpr const char* NSPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";

struct Error {
  std::string domain;  // may be empty
  int64_t code = 0;
  Dictionary userInfo;

  // An error carrying only a message under NSUnderlyingErrorKey, with no domain.
  static Error withMessage(int64_t code, std::string message);
  // An error from a failed system call: the POSIX domain, errno as the code, the system's text
  // as the localized description and the path involved.
  static Error posix(int errnum, const std::string& path = {});

  // The text a user is shown: the localized description when one was given, else the
  // platform's generic sentence naming the domain and code.
  std::string localizedDescription() const;
  // The message stored under NSUnderlyingErrorKey, or empty.
  std::string underlyingMessage() const;
  // "Error Domain=... Code=... "..." UserInfo={...}", the platform's description form.
  std::string description() const;
};

}  // namespace ns

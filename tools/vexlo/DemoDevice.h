// The built-in demo device: a device folder with the files a phone would hold (system version,
// preferences, time zone, address book, message database with attachments), so that the command
// can be tried without copying a real phone's files.
#pragma once

#include <cstdint>
#include <string>

namespace demo {

struct Options {
  // More than 0 adds a group conversation "Generated" with this many messages (benchmarks).
  int64_t generatedMessages = 0;
};

// Fills the device folder (a host path; created when missing) with the demo device when it holds
// no message database yet. An existing message database is left alone (true, *created = false);
// so are other files of the device that already exist. The message database appears complete or
// not at all. On failure returns false with one line in *error.
//
// Points the default file manager at the folder while it works and restores the previous root
// afterwards; call it before starting the device process.
bool buildDemoDevice(const std::string& hostFolder, const Options& options, bool* created,
                     std::string* error);

// The display name and a chat GUID of the demo's first conversation.
std::string firstConversationName();
std::string firstConversationGuid();

}  // namespace demo

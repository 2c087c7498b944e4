/*
 * Decides which backup files are restored and where. A fixed table lists each domain's wanted file
 * or folder, and matches() compares a relative path with one entry. devicePathFor() puts the
 * domain's phone folder before any path that an entry of that domain accepts. isSafeRelativePath()
 * checks a path one component at a time.
 */
#include "platform/backup/DevicePaths.h"

#include <array>

namespace backup {

namespace {

struct Restored {
  std::string_view domain;
  std::string_view path;  // a file, or a folder when it ends in '/'
  bool withJournal;       // also the SQLite -wal and -shm beside it
};

// Entries are tried in order, and the first one of the right domain that matches wins.
constexpr std::array kRestored = {
    Restored{"HomeDomain", "Library/SMS/sms.db", true},
    Restored{"MediaDomain", "Library/SMS/Attachments/", false},
    Restored{"HomeDomain", "Library/AddressBook/AddressBook.sqlitedb", true},
    Restored{"HomeDomain", "Library/CallHistoryDB/CallHistory.storedata", true},
    Restored{"WirelessDomain", "Library/CallHistory/call_history.db", true},
    Restored{"HomeDomain", "Library/Preferences/.GlobalPreferences.plist", false},
};

// HomeDomain and MediaDomain share one phone folder; any other domain restores nothing.
std::optional<std::string_view> domainFolder(std::string_view domain) {
  if (domain == "HomeDomain" || domain == "MediaDomain") return "var/mobile/";
  if (domain == "WirelessDomain") return "var/wireless/";
  return std::nullopt;
}

// A folder entry needs something after its slash, so "Library/SMS/Attachments/" itself is refused.
// A journaled file also accepts "sms.db-wal" and "sms.db-shm", but not "sms.db-journal".
bool matches(const Restored& entry, std::string_view path) {
  if (entry.path.ends_with('/'))
    return path.size() > entry.path.size() && path.starts_with(entry.path);
  if (path == entry.path) return true;
  if (!entry.withJournal || !path.starts_with(entry.path)) return false;
  const std::string_view suffix = path.substr(entry.path.size());
  return suffix == "-wal" || suffix == "-shm";
}

}  // namespace

bool isSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) {
    return false;
  }
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view component = path.substr(0, slash);
    // Rejects "a//b" for its empty component and "a/./b" for its dot; "a/" is caught below because
    // it leaves an empty rest.
    if (component.empty() || component == "." || component == "..") return false;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
    if (path.empty()) return false;  // a trailing slash
  }
  return true;
}

std::optional<std::string> devicePathFor(std::string_view domain, std::string_view relativePath) {
  auto folder = domainFolder(domain);
  if (!folder) return std::nullopt;
  for (const Restored& entry : kRestored) {
    if (entry.domain == domain && matches(entry, relativePath)) {
      // For example WirelessDomain with "Library/CallHistory/call_history.db" gives
      // "var/wireless/Library/CallHistory/call_history.db".
      return std::string(*folder) + std::string(relativePath);
    }
  }
  return std::nullopt;
}

}  // namespace backup

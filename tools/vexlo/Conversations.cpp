#include "tools/vexlo/Conversations.h"

#include <algorithm>
#include <cstdio>

#include "libvexlo/VexloUtilsMessages.h"
#include "platform/addressbook/AddressBook.h"
#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"

namespace vexlo_cli {

namespace {

std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Edit distance, for suggesting names close to a mistyped one.
size_t distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string unreadableMessageDatabase(const std::string& problem) {
  return "the message database '" +
         ns::FileManager::defaultManager().hostPath(VexloUtils::kMessageDatabasePath) +
         "' cannot be read: " + problem;
}

bool checkMessageDatabase(std::string* error) {
  auto problem = VexloUtils::messageDatabaseProblem();
  if (!problem) return true;
  *error = unreadableMessageDatabase(*problem);
  return false;
}

std::vector<std::shared_ptr<ck::CKConversation>> deviceConversations() {
  auto addressBook = ab::AddressBook::create();
  const int major = std::atoi(device::Process::current().systemVersion().c_str());
  return ck::loadConversations(VexloUtils::kMessageDatabasePath, *addressBook, major);
}

std::string shortId(const ck::CKConversation& conversation) {
  std::vector<std::string> guids = conversation.chat().guids;
  std::sort(guids.begin(), guids.end());
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const std::string& guid : guids) {
    for (unsigned char c : guid + "\n") hash = (hash ^ c) * 16777619u;
  }
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

std::shared_ptr<ck::CKConversation> findConversation(
    const std::vector<std::shared_ptr<ck::CKConversation>>& conversations, const std::string& query,
    std::string* error) {
  std::vector<std::shared_ptr<ck::CKConversation>> byName;
  for (const auto& conversation : conversations) {
    if (shortId(*conversation) == query) return conversation;
    const auto& guids = conversation->chat().guids;
    if (std::find(guids.begin(), guids.end(), query) != guids.end()) return conversation;
    if (conversation->displayName() == query) byName.push_back(conversation);
  }
  if (byName.size() == 1) return byName.front();
  if (byName.size() > 1) {
    *error = "several conversations are named '" + query + "'; name one by its id:";
    for (const auto& c : byName) *error += " " + shortId(*c);
    return nullptr;
  }
  // Close matches: names containing the query, or a few edits away from it.
  const std::string wanted = lowercased(query);
  std::vector<std::pair<size_t, std::string>> close;
  for (const auto& conversation : conversations) {
    const std::string name = lowercased(conversation->displayName());
    const size_t d = distance(wanted, name);
    if (name.find(wanted) != std::string::npos || d <= std::max<size_t>(2, wanted.size() / 3)) {
      close.emplace_back(d, shortId(*conversation) + " \"" + conversation->displayName() + "\"");
    }
  }
  std::sort(close.begin(), close.end());
  *error = "no conversation '" + query + "'";
  if (close.empty()) {
    *error += "; 'vexlo conversations' lists them";
  } else {
    *error += "; did you mean";
    for (size_t i = 0; i < close.size() && i < 3; ++i) *error += (i ? ", " : " ") + close[i].second;
    *error += "?";
  }
  return nullptr;
}

}  // namespace vexlo_cli

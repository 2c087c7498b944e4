#include "tools/vexlo/Conversations.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "libvexlo/VexloUtilsMessages.h"
#include "platform/addressbook/AddressBook.h"
#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TextCase.h"

namespace vexlo_cli {

namespace {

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

// What a person types for an address, reduced for comparison: an e-mail address in lower case;
// a phone number as its digits (a leading "+" dropped), so "(555) 000-1111", "555-000-1111" and
// "+15550001111" compare alike. Nothing when the text is neither.
std::optional<std::string> addressKey(const std::string& text) {
  if (text.find('@') != std::string::npos) return ns::lowercased(text);
  std::string digits;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (c != '+' && c != '(' && c != ')' && c != '-' && c != '.' && c != ' ') {
      return std::nullopt;
    }
  }
  if (digits.size() < 3) return std::nullopt;
  return digits;
}

// Phone numbers match on their last ten digits, so a number with or without its country code is
// the same number; shorter ones (short codes) match whole.
bool sameAddress(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a.find('@') != std::string::npos || b.find('@') != std::string::npos) return false;
  constexpr size_t kSignificant = 10;
  if (a.size() < kSignificant || b.size() < kSignificant) return false;
  return a.compare(a.size() - kSignificant, kSignificant, b, b.size() - kSignificant,
                   kSignificant) == 0;
}

bool hasAddress(const ck::CKConversation& conversation, const std::string& key) {
  for (const auto& entity : conversation.recipients()) {
    if (!entity->handle) continue;
    auto own = addressKey(entity->handle->ID);
    if (own && sameAddress(*own, key)) return true;
  }
  return false;
}

// A one-to-one conversation: every chat of it is between the user and one person.
bool isOneToOne(const ck::CKConversation& conversation) {
  const auto& guids = conversation.chat().guids;
  return !guids.empty() && std::all_of(guids.begin(), guids.end(), [](const std::string& guid) {
    return guid.find(";-;") != std::string::npos;
  });
}

std::string candidateList(const std::vector<std::shared_ptr<ck::CKConversation>>& candidates) {
  std::string list;
  for (const auto& c : candidates) {
    list += (list.empty() ? " " : ", ") + shortId(*c) + " \"" + c->displayName() + "\"";
  }
  return list;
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
  const int major = device::Process::current().systemMajorVersion();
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
  // A phone number or e-mail address names the conversation with that person; group
  // conversations it takes part in are only offered.
  if (auto key = addressKey(query)) {
    std::vector<std::shared_ptr<ck::CKConversation>> withPerson, groups;
    for (const auto& conversation : conversations) {
      if (!hasAddress(*conversation, *key)) continue;
      (isOneToOne(*conversation) ? withPerson : groups).push_back(conversation);
    }
    if (withPerson.size() == 1) return withPerson.front();
    if (withPerson.size() > 1) {
      *error = "several conversations are with '" + query +
               "'; name one by its id:" + candidateList(withPerson);
      return nullptr;
    }
    if (!groups.empty()) {
      *error = "no conversation with '" + query + "' alone; it takes part in" +
               candidateList(groups) + "; name one by its id";
      return nullptr;
    }
  }
  // Close matches: names containing the query, or a few edits away from it.
  const std::string wanted = ns::lowercased(query);
  std::vector<std::pair<size_t, std::string>> close;
  for (const auto& conversation : conversations) {
    const std::string name = ns::lowercased(conversation->displayName());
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

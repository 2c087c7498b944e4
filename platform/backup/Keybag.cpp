/*
 * Reads a keybag's tag-length-value blocks into the bag's derivation values and a map of class
 * keys by protection class. unlock() derives the password's key and unwraps each password-wrapped
 * class key into that map. unwrap() then uses those unlocked keys for file and manifest keys.
 * parse() comes first, and unwrap() gives nothing for a class until unlock() has unwrapped its
 * key.
 */
#include "platform/backup/Keybag.h"

#include <vector>

#include "platform/backup/Crypto.h"

namespace backup {

namespace {

// Reads up to the first four bytes as a big-endian number; bytes 00 00 01 00 give 256.
uint32_t bigEndian(std::string_view bytes) {
  uint32_t value = 0;
  for (unsigned char c : bytes.substr(0, 4)) value = (value << 8) | c;
  return value;
}

bool damaged(std::string* error, const std::string& why) {
  if (error) *error = "the backup's keybag is damaged (" + why + ")";
  return false;
}

struct Block {
  std::string_view tag, value;
};

// The views point into bytes, so they live only as long as the caller's buffer, and parse copies
// what it keeps. Comparing the length with size - 8 after the size check cannot underflow.
bool blocks(std::string_view bytes, std::vector<Block>* out, std::string* error) {
  while (!bytes.empty()) {
    if (bytes.size() < 8) return damaged(error, "a block is cut short");
    const uint32_t length = bigEndian(bytes.substr(4, 4));
    if (length > bytes.size() - 8) return damaged(error, "a block runs past its end");
    out->push_back({bytes.substr(0, 4), bytes.substr(8, length)});
    bytes.remove_prefix(8 + length);
  }
  return true;
}

}  // namespace

std::optional<Keybag> Keybag::parse(std::string_view bytes, std::string* error) {
  std::vector<Block> list;
  if (!blocks(bytes, &list, error)) return std::nullopt;
  Keybag bag;
  bool seenBagUuid = false, seenBagWrap = false;
  bool seenRounds = false;
  std::optional<uint32_t> protectionClass;
  ClassKey current;
  bool inClassKey = false;
  // Stores the class key being read under its class, overwriting an earlier key of the same class,
  // and starts a fresh one. A class key without a CLAS block makes the bag damaged.
  auto closeClassKey = [&]() -> bool {
    if (!inClassKey) return true;
    if (!protectionClass) return damaged(error, "a class key has no class");
    bag.classKeys_[*protectionClass] = current;
    protectionClass.reset();
    current = {};
    return true;
  };
  for (const Block& block : list) {
    const bool number = block.value.size() == 4;
    if (block.tag == "UUID") {
      // The first UUID belongs to the bag; every later one ends the previous class key and begins
      // another.
      if (!seenBagUuid) {
        seenBagUuid = true;
        continue;
      }
      if (!closeClassKey()) return std::nullopt;
      inClassKey = true;
    } else if (block.tag == "WRAP" && !seenBagWrap) {
      seenBagWrap = true;
      if (inClassKey) current.wrap = number ? bigEndian(block.value) : 0;
    } else if (inClassKey && block.tag == "CLAS" && number) {
      protectionClass = bigEndian(block.value);
    } else if (inClassKey && block.tag == "WRAP" && number) {
      current.wrap = bigEndian(block.value);
    } else if (inClassKey && block.tag == "WPKY") {
      current.wrapped = std::string(block.value);
    } else if (block.tag == "SALT") {
      bag.salt_ = std::string(block.value);
    } else if (block.tag == "ITER" && number) {
      bag.rounds_ = bigEndian(block.value);
      seenRounds = true;
    } else if (block.tag == "DPSL") {
      bag.passwordSalt_ = std::string(block.value);
    } else if (block.tag == "DPIC" && number) {
      bag.passwordRounds_ = bigEndian(block.value);
    }
  }
  if (!closeClassKey()) return std::nullopt;
  // SALT and ITER are required; DPSL and DPIC only add the SHA-256 step when present.
  if (bag.salt_.empty() || !seenRounds) {
    damaged(error, "no salt or round count");
    return std::nullopt;
  }
  // A tampered count must not keep the restore busy for hours.
  if (bag.rounds_ == 0 || bag.rounds_ > kMaxKeyRounds ||
      (!bag.passwordSalt_.empty() &&
       (bag.passwordRounds_ == 0 || bag.passwordRounds_ > kMaxPasswordRounds))) {
    damaged(error, "round count out of range");
    return std::nullopt;
  }
  bool anyWrapped = false;
  for (const auto& [cls, key] : bag.classKeys_) {
    // 40 bytes is a 32-byte key plus the 8-byte integrity value of RFC 3394.
    if ((key.wrap & kWrapPassword) && key.wrapped.size() == 40) anyWrapped = true;
  }
  if (!anyWrapped) {
    damaged(error, "no class key wrapped with the password");
    return std::nullopt;
  }
  return bag;
}

Keybag::Unlock Keybag::unlock(std::string_view password) {
  // Backups of system 10.2 and later derive in two steps; older ones only with SHA-1.
  std::optional<std::string> first = std::string(password);
  if (!passwordSalt_.empty()) {
    first = pbkdf2(Digest::SHA256, password, passwordSalt_, passwordRounds_, 32);
  }
  std::optional<std::string> key =
      first ? pbkdf2(Digest::SHA1, *first, salt_, rounds_, 32) : std::nullopt;
  if (!key) return Unlock::Damaged;
  int unwrapped = 0, failed = 0;
  for (auto& [cls, classKey] : classKeys_) {
    if (!(classKey.wrap & kWrapPassword) || classKey.wrapped.empty()) continue;
    // Each call replaces the stored keys, so unlocking again with a wrong password also clears
    // keys unlocked before. A wrapped key of another size counts as failed.
    classKey.key = classKey.wrapped.size() == 40 ? unwrapKey(*key, classKey.wrapped) : std::nullopt;
    ++(classKey.key ? unwrapped : failed);
  }
  if (unwrapped == 0) return Unlock::WrongPassword;
  // For example three password-wrapped keys of which two unwrap give Damaged; none unwrapping
  // gives WrongPassword.
  return failed == 0 ? Unlock::Unlocked : Unlock::Damaged;
}

std::optional<std::string> Keybag::unwrap(uint32_t protectionClass,
                                          std::string_view wrapped) const {
  auto found = classKeys_.find(protectionClass);
  // A class with no unlocked key and a wrapped key of another size both give nothing before
  // OpenSSL is asked.
  if (found == classKeys_.end() || !found->second.key || wrapped.size() != 40) return std::nullopt;
  return unwrapKey(*found->second.key, wrapped);
}

}  // namespace backup

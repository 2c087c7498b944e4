// The backup keybag of an encrypted backup (Manifest.plist's "BackupKeyBag"): tag-length-value
// blocks (a 4-letter tag, a 4-byte big-endian length, the value). The blocks before the second
// "UUID" describe the bag and the password's key derivation (SALT/ITER for PBKDF2-HMAC-SHA1,
// DPSL/DPIC for the PBKDF2-HMAC-SHA256 round before it); each later "UUID" starts a class key
// (CLAS, WRAP, KTYP, WPKY: the class key wrapped with the password's key).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace backup {

class Keybag {
 public:
  // Nothing, with one line in *error, when the blocks run past the end or the derivation's
  // values are missing or out of range (a damaged or tampered keybag).
  static std::optional<Keybag> parse(std::string_view bytes, std::string* error);

  enum class Unlock { Unlocked, WrongPassword, Damaged };
  // Derives the password's key (the slow step: millions of rounds on a phone's backup) and
  // unwraps every class key with it. No key unwrapping is a wrong password; some keys
  // unwrapping and others not is a damaged keybag.
  Unlock unlock(std::string_view password);

  // The key that a wrapped file key (40 bytes) or manifest key stands for, unwrapped with the
  // unlocked key of its protection class; nothing when the class has no key or the integrity
  // check fails.
  std::optional<std::string> unwrap(uint32_t protectionClass, std::string_view wrapped) const;

  // Tags of the bag and the limits on its round counts.
  static constexpr uint32_t kWrapPassword = 2;
  static constexpr uint32_t kMaxPasswordRounds = 100'000'000;
  static constexpr uint32_t kMaxKeyRounds = 10'000'000;

 private:
  struct ClassKey {
    uint32_t wrap = 0;
    std::string wrapped;
    std::optional<std::string> key;
  };
  std::string salt_, passwordSalt_;
  uint32_t rounds_ = 0, passwordRounds_ = 0;
  std::map<uint32_t, ClassKey> classKeys_;
};

}  // namespace backup

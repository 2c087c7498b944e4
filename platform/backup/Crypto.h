// The ciphers of an encrypted backup, over OpenSSL's EVP interface: the password's key
// derivation (PBKDF2), AES key wrapping (RFC 3394) of the class and file keys, and AES-256-CBC
// with a zero IV for the files, in streams.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace backup {

enum class Digest { SHA1, SHA256 };

// PBKDF2 with HMAC over the digest; nothing when OpenSSL refuses the parameters.
std::optional<std::string> pbkdf2(Digest digest, std::string_view password, std::string_view salt,
                                  uint32_t rounds, size_t length);

// RFC 3394 with the default integrity value. unwrapKey fails (nothing) when the integrity check
// fails, which is how a wrong key-encryption key shows; the key-encryption key is 16, 24 or 32
// bytes.
std::optional<std::string> unwrapKey(std::string_view kek, std::string_view wrapped);
std::optional<std::string> wrapKey(std::string_view kek, std::string_view key);

// AES-256-CBC with a zero IV, fed in pieces. With padding the last block's PKCS#7 padding is
// checked and removed by finish(); without, the input must be whole blocks.
class CbcCipher {
 public:
  enum class Direction { Encrypt, Decrypt };
  CbcCipher(Direction direction, std::string_view key, bool padding);
  // False when the key is not 32 bytes or OpenSSL could not set up the cipher.
  bool ok() const { return ok_; }
  // Appends the output for `input` to *out.
  bool update(std::string_view input, std::string* out);
  // Appends the last output; false on bad padding or input that is not whole blocks.
  bool finish(std::string* out);

 private:
  struct Free {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
  };
  std::unique_ptr<EVP_CIPHER_CTX, Free> context_;
  bool ok_ = false;
};

// Bytes from OpenSSL's random generator (keys and salts of the backups the tests write).
std::string randomBytes(size_t count);

}  // namespace backup

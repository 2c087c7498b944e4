/*
 * Wraps OpenSSL for the backup format's primitives: PBKDF2 key derivation, AES key wrap for class
 * and file keys, streaming AES-256-CBC, and random bytes. Key wrap takes one whole buffer.
 * CbcCipher is built once, fed with update, then closed with finish.
 */
#include "platform/backup/Crypto.h"

#include <openssl/rand.h>

namespace backup {

namespace {

const unsigned char* bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// The wrapping key's length picks the AES variant, and other lengths give null.
const EVP_CIPHER* wrapCipher(size_t kekLength) {
  switch (kekLength) {
    case 16:
      return EVP_aes_128_wrap();
    case 24:
      return EVP_aes_192_wrap();
    case 32:
      return EVP_aes_256_wrap();
    default:
      return nullptr;
  }
}

// One run of the key-wrap cipher over the whole input (it takes no pieces).
std::optional<std::string> runWrap(bool encrypt, std::string_view kek, std::string_view input) {
  const EVP_CIPHER* cipher = wrapCipher(kek.size());
  // Key wrap works on 8-byte blocks and needs at least two of them.
  if (!cipher || input.size() % 8 != 0 || input.size() < 16) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(),
                                                                     EVP_CIPHER_CTX_free);
  if (!context) return std::nullopt;
  // OpenSSL refuses wrap-mode ciphers in an EVP context without this flag.
  EVP_CIPHER_CTX_set_flags(context.get(), EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
  if (EVP_CipherInit_ex(context.get(), cipher, nullptr, bytes(kek), nullptr, encrypt ? 1 : 0) !=
      1) {
    return std::nullopt;
  }
  // Wrapping adds 8 bytes and unwrapping removes 8, so 16 bytes of headroom cover both. Example: a
  // 32-byte key wraps to 40, and 40 unwrap to 32.
  std::string out(input.size() + 16, '\0');
  int length = 0;
  // A failed integrity check on unwrap makes the update fail. It is reported as nothing.
  if (EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                       bytes(input), static_cast<int>(input.size())) != 1 ||
      length <= 0) {
    return std::nullopt;
  }
  out.resize(static_cast<size_t>(length));
  return out;
}

}  // namespace

std::optional<std::string> pbkdf2(Digest digest, std::string_view password, std::string_view salt,
                                  uint32_t rounds, size_t length) {
  // OpenSSL takes the count as an int, so zero and counts above INT32_MAX are refused.
  if (rounds == 0 || rounds > INT32_MAX) return std::nullopt;
  std::string key(length, '\0');
  // Any digest other than SHA1 selects SHA-256.
  const EVP_MD* md = digest == Digest::SHA1 ? EVP_sha1() : EVP_sha256();
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), bytes(salt),
                        static_cast<int>(salt.size()), static_cast<int>(rounds), md,
                        static_cast<int>(length),
                        reinterpret_cast<unsigned char*>(key.data())) != 1) {
    return std::nullopt;
  }
  return key;
}

std::optional<std::string> unwrapKey(std::string_view kek, std::string_view wrapped) {
  // The smallest wrapped key is a 16-byte key plus 8 bytes.
  if (wrapped.size() < 24) return std::nullopt;
  return runWrap(false, kek, wrapped);
}

std::optional<std::string> wrapKey(std::string_view kek, std::string_view key) {
  return runWrap(true, kek, key);
}

CbcCipher::CbcCipher(Direction direction, std::string_view key, bool padding)
    : context_(EVP_CIPHER_CTX_new()) {
  // A missing context or a key that is not 32 bytes leaves ok_ false, and update and finish then
  // return false. The IV is all zero bytes.
  if (!context_ || key.size() != 32) return;
  const unsigned char iv[16] = {};
  ok_ = EVP_CipherInit_ex(context_.get(), EVP_aes_256_cbc(), nullptr, bytes(key), iv,
                          direction == Direction::Encrypt ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(context_.get(), padding ? 1 : 0) == 1;
}

bool CbcCipher::update(std::string_view input, std::string* out) {
  if (!ok_) return false;
  const size_t start = out->size();
  // Room for one extra block is made first, then the output is cut back to what was written.
  out->resize(start + input.size() + 16);
  int length = 0;
  const bool done =
      EVP_CipherUpdate(context_.get(), reinterpret_cast<unsigned char*>(out->data() + start),
                       &length, bytes(input), static_cast<int>(input.size())) == 1;
  // On failure out keeps only what it held before.
  out->resize(start + (done ? static_cast<size_t>(length) : 0));
  return done;
}

bool CbcCipher::finish(std::string* out) {
  if (!ok_) return false;
  const size_t start = out->size();
  // Writes the last block. With padding on, decryption fails on bad padding. With padding off, a
  // partial final block fails.
  out->resize(start + 16);
  int length = 0;
  const bool done =
      EVP_CipherFinal_ex(context_.get(), reinterpret_cast<unsigned char*>(out->data() + start),
                         &length) == 1;
  out->resize(start + (done ? static_cast<size_t>(length) : 0));
  return done;
}

std::string randomBytes(size_t count) {
  std::string out(count, '\0');
  // Fills count bytes from OpenSSL's random generator.
  RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count));
  return out;
}

}  // namespace backup

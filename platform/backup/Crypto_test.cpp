/*
 * Checks the ciphers against the RFC key-wrap vector and a streamed CBC round trip. Wrapping must
 * give the published bytes, and unwrapping must give nothing once the key-encryption key or one
 * wrapped byte is changed. Ciphertext fed in uneven pieces must decrypt to the whole input, and a
 * wrong key must be refused at finish().
 */
#include "platform/backup/Crypto.h"

#include <gtest/gtest.h>

namespace backup {
namespace {

// Turns each pair of hex digits into one byte; the i + 1 bound drops a trailing odd digit.
std::string fromHex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

// RFC 3394, 4.6: 256 bits of key data wrapped with a 256-bit key.
TEST(KeyWrap, MatchesTheRfcVectorAndRefusesAnotherKey) {
  const std::string kek =
      fromHex("000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F");
  const std::string key =
      fromHex("00112233445566778899AABBCCDDEEFF000102030405060708090A0B0C0D0E0F");
  const std::string wrapped =
      fromHex("28C9F404C4B810F4CBCCB35CFB87F8263F5786E2D80ED326CBC7F0E71A99F43BFB988B9B7A02DD21");
  EXPECT_EQ(wrapKey(kek, key), wrapped);
  EXPECT_EQ(unwrapKey(kek, wrapped), key);
  std::string otherKek = kek;
  otherKek[0] ^= 1;
  // One flipped bit in the key-encryption key is enough for the integrity check to fail.
  EXPECT_EQ(unwrapKey(otherKek, wrapped), std::nullopt);
  std::string tampered = wrapped;
  tampered[39] ^= 1;
  EXPECT_EQ(unwrapKey(kek, tampered), std::nullopt);
}

TEST(Cbc, PiecesDecryptToTheWholeAndBadPaddingIsRefused) {
  const std::string key(32, 'k');
  std::string plain;
  for (int i = 0; i < 1000; ++i) plain += static_cast<char>(i * 7);
  CbcCipher encrypt(CbcCipher::Direction::Encrypt, key, true);
  std::string sealed;
  ASSERT_TRUE(encrypt.update(plain, &sealed) && encrypt.finish(&sealed));
  // 1000 bytes is 62 blocks and 8 bytes over, so PKCS#7 adds 8 bytes of padding: 1008.
  ASSERT_EQ(sealed.size(), 1008u);

  CbcCipher decrypt(CbcCipher::Direction::Decrypt, key, true);
  std::string opened;
  // 37 is not a multiple of 16, so blocks straddle update calls; the last piece, at 999, holds the
  // final 9 bytes.
  for (size_t at = 0; at < sealed.size(); at += 37) {
    ASSERT_TRUE(decrypt.update(std::string_view(sealed).substr(at, 37), &opened));
  }
  ASSERT_TRUE(decrypt.finish(&opened));
  EXPECT_EQ(opened, plain);

  CbcCipher wrongKey(CbcCipher::Direction::Decrypt, std::string(32, 'x'), true);
  std::string garbage;
  wrongKey.update(sealed, &garbage);
  EXPECT_FALSE(wrongKey.finish(&garbage));
}

}  // namespace
}  // namespace backup

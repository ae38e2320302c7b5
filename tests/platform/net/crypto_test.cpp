// Cryptographic primitives: base64, AES-128-CBC sizes and failures, RSA sizes, MD5 vectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/crypto.h"

using namespace dd::platform::crypto;

// Checks the crypto helpers by round trips, exact output sizes and fixed digests. Text passes
// through ToBytes into each helper and comes back through ToString, Base64Encode or HexUpper for
// comparison. Bad input is expected to come back as an empty result that tests false, so the
// checks need no exception handling. The tests share no state and can run in any order.
TEST(Base64, RoundTripsAndRejectsMalformedText) {
  // Lengths 0 to 6 cover the three possible remainders modulo 3, hence zero, one or two '=' signs.
  // The explicit length 3 keeps the leading zero byte, which would otherwise end the string.
  for (const std::string& s : std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar", std::string("\0\xff\x10", 3)}) {
    auto decoded = Base64Decode(Base64Encode(ToBytes(s)));
    ASSERT_TRUE(decoded) << s;
    EXPECT_EQ(ToString(*decoded), s);
  }
  EXPECT_EQ(Base64Encode(ToBytes("foobar")), "Zm9vYmFy");
  EXPECT_EQ(Base64Encode(ToBytes("fo")), "Zm8=");
  // In order: a length that is not a multiple of four, a character outside the alphabet, padding
  // inside a group, three padding signs, and data after padding.
  for (const char* bad : {"Zm9", "Zm9v!mFy", "Zm=vYmFy", "Z===", "Zm8=Zm8="}) EXPECT_FALSE(Base64Decode(bad)) << bad;
  EXPECT_TRUE(Base64Decode("Zm9v\r\nYmFy"));
}

TEST(Aes128Cbc, CiphertextSizesFollowThePaddingAndBadInputFails) {
  Bytes key = ToBytes("0123456789abcdef"), iv = ToBytes("fedcba9876543210");
  struct Case {
    std::size_t plain, cipher;
  };
  // Padding adds 1 to 16 bytes, so the size is (plain / 16 + 1) * 16: 15 bytes give 16, but 16
  // bytes need a whole extra block and give 32.
  for (auto [plain, cipher] : {Case{0, 16}, Case{3, 16}, Case{15, 16}, Case{16, 32}, Case{17, 32}}) {
    Bytes p(plain, 'x');
    auto c = Aes128CbcEncrypt(key, iv, p);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), cipher) << plain;
    auto back = Aes128CbcDecrypt(key, iv, *c);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
  }
  auto c = *Aes128CbcEncrypt(key, iv, ToBytes("secret text"));
  EXPECT_FALSE(Aes128CbcEncrypt(ToBytes("short"), iv, ToBytes("x")));
  EXPECT_FALSE(Aes128CbcDecrypt(key, ToBytes("0123456789abcdefX"), c));
  // The ciphertext is one 16-byte block, so dropping a byte leaves 15, which is not a whole number
  // of blocks.
  EXPECT_FALSE(Aes128CbcDecrypt(key, iv, Bytes(c.begin(), c.end() - 1)));
  EXPECT_FALSE(Aes128CbcDecrypt(key, iv, Bytes{}));
}

TEST(RsaPkcs1, A512BitKeyGives64ByteCiphertextsAndDecrypts) {
  auto key = RsaGenerate(512);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->modulus.size(), 64u);
  RsaPublicKey pub{key->modulus, key->exponent};
  auto c = RsaPkcs1Encrypt(pub, ToBytes("ABCDEFGHIJKLMNOP"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->size(), 64u);
  // 64 bytes make 22 groups of three, the last one padded, and 22 * 4 = 88 characters.
  EXPECT_EQ(Base64Encode(*c).size(), 88u);
  EXPECT_EQ(ToString(*RsaPkcs1Decrypt(*key, *c)), "ABCDEFGHIJKLMNOP");
  // PKCS#1 v1.5 leaves 11 bytes of padding: 53 bytes fit, 54 do not.
  EXPECT_TRUE(RsaPkcs1Encrypt(pub, Bytes(53, 1)));
  EXPECT_FALSE(RsaPkcs1Encrypt(pub, Bytes(54, 1)));
  EXPECT_FALSE(RsaPkcs1Encrypt(RsaPublicKey{{}, key->exponent}, ToBytes("x")));
  EXPECT_FALSE(RsaGenerate(256));
}

TEST(Md5, KnownDigests) {
  EXPECT_EQ(HexUpper(Md5(ToBytes(""))), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(HexUpper(Md5(ToBytes("abc"))), "900150983CD24FB0D6963F7D28E17F72");
}

// The envelope's helpers and settings: IV alphabet, AES and RSA sizes, signatures, key forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "account/net/crypto_helpers.h"
#include "account/net/envelope.h"
#include "account/net/envelope_settings.h"
#include "tests/account/net/test_peer.h"

using namespace dd::account::net;
using dd::account::net::testing::TestKeys;

// Checks the helpers that build an envelope and the settings they depend on. AES and RSA results
// travel as base64 text, and a failed encrypt, decrypt or key parse comes back as an empty
// optional instead of an exception. The settings test starts from one good set, spoils a single
// field per case and expects both the check and the install to report it, then repeats the idea
// through the JSON parser.
TEST(EnvelopeCrypto, GeneratedIvsUseTheAlphabetAndDiffer) {
  std::string a = AESHelper::GenerateIV(16), b = AESHelper::GenerateIV(16);
  EXPECT_EQ(a.size(), 16u);
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](unsigned char c) { return std::isalnum(c); })) << a;
  EXPECT_NE(a, b);
  EXPECT_EQ(AESHelper::GenerateIV(0), "");
}

TEST(EnvelopeCrypto, AesTextsRoundTripWithPaddingSizes) {
  const std::string key = "K3yK3yK3yK3yK3y!", iv = "1v1v1v1v1v1v1v1v";
  auto c = AESHelper::Encrypt("abc", key, iv);
  ASSERT_TRUE(c);
  EXPECT_EQ(AESHelper::Decrypt(*c, key, iv), "abc");
  auto full = AESHelper::Encrypt(std::string(16, 'q'), key, iv);
  EXPECT_EQ(full->size(), 44u);  // 32 bytes: a whole block of padding follows 16 bytes
  EXPECT_EQ(AESHelper::Decrypt(*full, key, iv), std::string(16, 'q'));
  EXPECT_FALSE(AESHelper::Encrypt("abc", "short", iv));
  EXPECT_FALSE(AESHelper::Decrypt("not base64!", key, iv));
  // This key is also 16 bytes long, so it is not turned down for its size. Decrypting with it may
  // fail or yield garbage, and comparing against a filled optional accepts either outcome.
  EXPECT_NE(AESHelper::Decrypt(*c, "another key 16b!", iv), std::optional<std::string>("abc"));
}

TEST(EnvelopeCrypto, RsaWrappedIvIs88CharactersAndUnwraps) {
  auto pair = RSAEncryption::GenrateKeyPair(512);
  ASSERT_TRUE(pair);
  std::string iv = AESHelper::GenerateIV(16);
  auto wrapped = RSAEncryption::Encrypt(iv, pair->first);
  ASSERT_TRUE(wrapped);
  // A 512-bit modulus gives a 64-byte block, which base64 writes as 22 groups of 4 characters, 88
  // in all.
  EXPECT_EQ(wrapped->size(), 88u);
  EXPECT_EQ(RSAEncryption::Decrypt(*wrapped, pair->second), iv);
  // The first XML has no exponent and the second no enclosing element. The third is a complete
  // public key, which fails as a private one because the private parts are absent.
  EXPECT_FALSE(RSAEncryption::Encrypt(iv, "<RSAKeyValue><Modulus>AQAB</Modulus></RSAKeyValue>"));
  EXPECT_FALSE(RSAEncryption::ParsePublicKeyXml("<Modulus>AQAB</Modulus><Exponent>AQAB</Exponent>"));
  EXPECT_FALSE(RSAEncryption::ParsePrivateKeyXml(pair->first));
}

TEST(EnvelopeCrypto, SignatureIsUpperHexAndCoversEveryPart) {
  std::string s = SignEnvelope("salt-of-15-char", "CIPHER", "1700000000000");
  EXPECT_EQ(s.size(), 32u);
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(c) || (c >= 'A' && c <= 'F'); }));
  // The salt stands before, between and after the other two parts. The checks below change one
  // character of the ciphertext, the stamp and the salt in turn.
  EXPECT_EQ(s, MD5Helper::CreateMD5("salt-of-15-charCIPHERsalt-of-15-char1700000000000salt-of-15-char"));
  EXPECT_NE(s, SignEnvelope("salt-of-15-char", "CIPHEr", "1700000000000"));
  EXPECT_NE(s, SignEnvelope("salt-of-15-char", "CIPHER", "1700000000001"));
  EXPECT_NE(s, SignEnvelope("salt-of-15-chaR", "CIPHER", "1700000000000"));
}

TEST(EnvelopeSettingsCheck, WrongSizesAreClearErrorsAtStart) {
  auto good = TestKeys::Make().settings;
  EXPECT_EQ(good.Problem(), "");
  struct Case {
    void (*spoil)(EnvelopeSettings&);
    const char* mentions;
  };
  const Case cases[] = {
      {[](EnvelopeSettings& s) { s.aesKey = "fifteen-chars!!"; }, "envelope_aes_key must be 16 bytes"},
      {[](EnvelopeSettings& s) { s.responseIv += "x"; }, "response_aes_iv must be 16 bytes"},
      {[](EnvelopeSettings& s) { s.signKey.clear(); }, "sign_key"},
      {[](EnvelopeSettings& s) { s.publicKeyXml = "<RSAKeyValue/>"; }, "public_key_rsa_xml"},
  };
  for (const auto& c : cases) {
    // Every case spoils its own copy, so one wrong field cannot hide behind another.
    EnvelopeSettings s = good;
    c.spoil(s);
    EXPECT_NE(s.Problem().find(c.mentions), std::string::npos) << s.Problem();
    EXPECT_NE(EnvelopeSettings::Install(s), "");
  }
  nlohmann::json file = {{"envelope_aes_key", good.aesKey},
                         {"response_aes_iv", "short"},
                         {"sign_key", good.signKey},
                         {"public_key_rsa_xml", good.publicKeyXml}};
  std::string error;
  EXPECT_FALSE(EnvelopeSettings::Parse(file.dump(), error));
  EXPECT_NE(error.find("response_aes_iv must be 16 bytes"), std::string::npos);
  EXPECT_EQ(error.find("short"), std::string::npos) << "the error never shows the values";
  // Only the IV changes here, so the success shows that the 5-byte value was the sole reason for
  // the refusal above.
  file["response_aes_iv"] = good.responseIv;
  EXPECT_TRUE(EnvelopeSettings::Parse(file.dump(), error));
}

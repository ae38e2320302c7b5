// The envelope's cryptographic helpers: AES-128-CBC with PKCS#7 over UTF-8 texts with base64
// ciphertext, RSA PKCS#1 v1.5 with keys in the XML key-value form (RSAKeyValue with Modulus
// and Exponent, and P, Q, DP, DQ, InverseQ, D for a private key, all base64), and MD5 as
// upper-case hex. Failures answer nothing rather than throwing.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/net/crypto.h"

namespace dd::account::net {

class AESHelper {
 public:
  // Key and IV are the UTF-8 bytes of the texts and must be 16 bytes each.
  static std::optional<std::string> Encrypt(const std::string& str, const std::string& key, const std::string& iv);
  static std::optional<std::string> Decrypt(const std::string& base64, const std::string& key, const std::string& iv);
  // With the installed envelope key.
  static std::optional<std::string> Encrypt(const std::string& str, const std::string& iv);
  static std::optional<std::string> Decrypt(const std::string& base64, const std::string& iv);
  // `keyLength` characters drawn uniformly from A-Z, a-z and 0-9 (secure random source).
  static std::string GenerateIV(int keyLength);
};

class RSAEncryption {
 public:
  static std::optional<platform::crypto::RsaPublicKey> ParsePublicKeyXml(const std::string& xml);
  static std::optional<platform::crypto::RsaPrivateKey> ParsePrivateKeyXml(const std::string& xml);

  // Base64 of the encryption of the UTF-8 bytes of `plane`.
  static std::optional<std::string> Encrypt(const std::string& plane, const std::string& publicKeyXml);
  static std::optional<platform::crypto::Bytes> Encrypt(const platform::crypto::Bytes& bytes,
                                                        const std::string& publicKeyXml);
  // The text whose encryption is the base64 `cipher`.
  static std::optional<std::string> Decrypt(const std::string& cipher, const std::string& privateKeyXml);
  static std::optional<platform::crypto::Bytes> Decrypt(const platform::crypto::Bytes& bytes,
                                                        const std::string& privateKeyXml);
  // A fresh key pair as (public XML, private XML).
  static std::optional<std::pair<std::string, std::string>> GenrateKeyPair(int keySize);
};

class MD5Helper {
 public:
  // 32 upper-case hex digits of the MD5 of the input's bytes.
  static std::string CreateMD5(const std::string& input);
};

}  // namespace dd::account::net

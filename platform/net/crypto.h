// Cryptographic primitives on OpenSSL 3: AES-128-CBC with PKCS#7 padding, RSA with PKCS#1 v1.5
// padding from a key given as its big-endian components, MD5, secure random bytes and base64.
// Part of the network library (dd_platform_net), which only the shell links.
// Every operation answers nothing (std::nullopt) instead of throwing when its input is unusable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dd::platform::crypto {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view text);
std::string ToString(const Bytes& bytes);

// Standard base64 with padding. Decoding rejects anything but the alphabet, padding at the end
// and line breaks between groups.
std::string Base64Encode(const Bytes& bytes);
std::optional<Bytes> Base64Decode(std::string_view text);

// AES-128-CBC with PKCS#7 padding. Key and IV must be exactly 16 bytes each.
constexpr std::size_t kAesBlockBytes = 16;
std::optional<Bytes> Aes128CbcEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plaintext);
// Nothing when the key or IV has the wrong size, the ciphertext is not whole blocks or the
// padding is wrong (a wrong key shows up as wrong padding most of the time).
std::optional<Bytes> Aes128CbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& ciphertext);

// An RSA public key: modulus and public exponent, big-endian unsigned.
struct RsaPublicKey {
  Bytes modulus;
  Bytes exponent;
};

// An RSA private key with its CRT components, big-endian unsigned.
struct RsaPrivateKey {
  Bytes modulus, exponent, d, p, q, dp, dq, inverseQ;
};

// PKCS#1 v1.5 encryption: the data may be at most modulus size - 11 bytes long; the result is
// exactly modulus size bytes.
std::optional<Bytes> RsaPkcs1Encrypt(const RsaPublicKey& key, const Bytes& data);
std::optional<Bytes> RsaPkcs1Decrypt(const RsaPrivateKey& key, const Bytes& data);
// A fresh key pair of `bits` (at least 512) with exponent 65537.
std::optional<RsaPrivateKey> RsaGenerate(int bits);

// The 16-byte MD5 digest.
Bytes Md5(const Bytes& data);

// Bytes from the operating system's secure random source.
Bytes RandomBytes(std::size_t count);

// Upper-case hexadecimal digits of the bytes.
std::string HexUpper(const Bytes& bytes);


// RSASSA-PKCS1-v1_5 with SHA-256: whether `signature` signs exactly `message` under the public
// key (modulus and exponent). False for a malformed key or signature.
bool RsaSha256Verify(const RsaPublicKey& key, const Bytes& message, const Bytes& signature);
}  // namespace dd::platform::crypto

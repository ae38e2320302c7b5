// The helpers over the platform's OpenSSL primitives.
#include "account/net/crypto_helpers.h"

#include "account/net/envelope_settings.h"

namespace dd::account::net {

namespace crypto = platform::crypto;

namespace {

// The base64 content of <tag>...</tag>, decoded; nothing when absent or not base64.
std::optional<crypto::Bytes> XmlElement(const std::string& xml, const std::string& tag) {
  // The brackets are part of the search text, so looking for "D" or "P" cannot stop at "<DP>".
  std::string open = "<" + tag + ">";
  std::string close = "</" + tag + ">";
  auto start = xml.find(open);
  if (start == std::string::npos) return std::nullopt;
  start += open.size();
  auto end = xml.find(close, start);
  if (end == std::string::npos) return std::nullopt;
  std::string content = xml.substr(start, end - start);
  // Key XML may be wrapped or indented, so blanks and line breaks are removed before decoding.
  std::string trimmed;
  for (char c : content)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') trimmed += c;
  auto bytes = crypto::Base64Decode(trimmed);
  // An empty element counts as missing, so a parsed key never holds an empty number.
  if (!bytes || bytes->empty()) return std::nullopt;
  return bytes;
}

std::string Element(const std::string& tag, const crypto::Bytes& value) {
  return "<" + tag + ">" + crypto::Base64Encode(value) + "</" + tag + ">";
}

}  // namespace

// The text goes to bytes, through AES and then to base64. An empty optional means the cipher step
// failed, for example on a key or IV of the wrong length.
std::optional<std::string> AESHelper::Encrypt(const std::string& str, const std::string& key, const std::string& iv) {
  auto out = crypto::Aes128CbcEncrypt(crypto::ToBytes(key), crypto::ToBytes(iv), crypto::ToBytes(str));
  if (!out) return std::nullopt;
  return crypto::Base64Encode(*out);
}

std::optional<std::string> AESHelper::Decrypt(const std::string& base64, const std::string& key,
                                              const std::string& iv) {
  // There are two ways to fail, bad base64 and a failed decryption; both give the same empty
  // answer, so callers cannot tell them apart.
  auto cipher = crypto::Base64Decode(base64);
  if (!cipher) return std::nullopt;
  auto out = crypto::Aes128CbcDecrypt(crypto::ToBytes(key), crypto::ToBytes(iv), *cipher);
  if (!out) return std::nullopt;
  return crypto::ToString(*out);
}

// In the two-argument forms the second text is the IV, not the key. The key is read from the
// current settings on each call, and without settings the answer is empty.
std::optional<std::string> AESHelper::Encrypt(const std::string& str, const std::string& iv) {
  auto s = EnvelopeSettings::Current();
  if (!s) return std::nullopt;
  return Encrypt(str, s->aesKey, iv);
}

std::optional<std::string> AESHelper::Decrypt(const std::string& base64, const std::string& iv) {
  auto s = EnvelopeSettings::Current();
  if (!s) return std::nullopt;
  return Decrypt(base64, s->aesKey, iv);
}

std::string AESHelper::GenerateIV(int keyLength) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr unsigned kSize = 62;
  // Bytes below 248 (4 x 62) map evenly onto the alphabet; the rest are drawn again.
  constexpr unsigned kLimit = 248;
  std::string out;
  // Zero and negative lengths give empty text; returning here also keeps a negative value from
  // becoming a huge size in the casts below.
  if (keyLength <= 0) return out;
  out.reserve(static_cast<std::size_t>(keyLength));
  while (out.size() < static_cast<std::size_t>(keyLength)) {
    // Drawing twice the needed bytes makes one round nearly always enough, as only 8 of 256 values
    // are refused. The outer loop covers the rest.
    for (auto b : crypto::RandomBytes(static_cast<std::size_t>(keyLength) * 2)) {
      // Without this, bytes 248 to 255 would wrap to 0 to 7 and make "A" to "H" more likely than
      // the others. An accepted byte of 100 gives index 38, the letter "m".
      if (b >= kLimit) continue;
      out += kAlphabet[b % kSize];
      if (out.size() == static_cast<std::size_t>(keyLength)) break;
    }
  }
  return out;
}

// Elements are found by a plain text search, so their order and any extra elements do not matter.
// A private key's XML also parses here, since it holds the same two elements.
std::optional<crypto::RsaPublicKey> RSAEncryption::ParsePublicKeyXml(const std::string& xml) {
  if (xml.find("<RSAKeyValue>") == std::string::npos) return std::nullopt;
  auto n = XmlElement(xml, "Modulus");
  auto e = XmlElement(xml, "Exponent");
  if (!n || !e) return std::nullopt;
  return crypto::RsaPublicKey{*n, *e};
}

std::optional<crypto::RsaPrivateKey> RSAEncryption::ParsePrivateKeyXml(const std::string& xml) {
  auto pub = ParsePublicKeyXml(xml);
  auto d = XmlElement(xml, "D");
  auto p = XmlElement(xml, "P");
  auto q = XmlElement(xml, "Q");
  auto dp = XmlElement(xml, "DP");
  auto dq = XmlElement(xml, "DQ");
  auto qi = XmlElement(xml, "InverseQ");
  // All or nothing: a public key's XML has no D and is refused here, as is a private key that
  // lacks any of its CRT values.
  if (!pub || !d || !p || !q || !dp || !dq || !qi) return std::nullopt;
  // The values are given by position and are all byte strings, so a swapped pair would compile and
  // yield a wrong key.
  return crypto::RsaPrivateKey{pub->modulus, pub->exponent, *d, *p, *q, *dp, *dq, *qi};
}

std::optional<std::string> RSAEncryption::Encrypt(const std::string& plane, const std::string& publicKeyXml) {
  auto out = Encrypt(crypto::ToBytes(plane), publicKeyXml);
  if (!out) return std::nullopt;
  return crypto::Base64Encode(*out);
}

std::optional<crypto::Bytes> RSAEncryption::Encrypt(const crypto::Bytes& bytes, const std::string& publicKeyXml) {
  auto key = ParsePublicKeyXml(publicKeyXml);
  if (!key) return std::nullopt;
  // PKCS#1 v1.5 padding takes 11 bytes, so a 2048-bit key (256 bytes) can encrypt at most 245
  // bytes. Longer data has to go through a symmetric cipher, with RSA carrying only its key.
  return crypto::RsaPkcs1Encrypt(*key, bytes);
}

// Undoes the text form of Encrypt: base64 is decoded first, then the byte overload parses the key
// and decrypts. A failure at any step gives an empty optional.
std::optional<std::string> RSAEncryption::Decrypt(const std::string& cipher, const std::string& privateKeyXml) {
  auto bytes = crypto::Base64Decode(cipher);
  if (!bytes) return std::nullopt;
  auto out = Decrypt(*bytes, privateKeyXml);
  if (!out) return std::nullopt;
  return crypto::ToString(*out);
}

std::optional<crypto::Bytes> RSAEncryption::Decrypt(const crypto::Bytes& bytes, const std::string& privateKeyXml) {
  auto key = ParsePrivateKeyXml(privateKeyXml);
  if (!key) return std::nullopt;
  return crypto::RsaPkcs1Decrypt(*key, bytes);
}

std::optional<std::pair<std::string, std::string>> RSAEncryption::GenrateKeyPair(int keySize) {
  auto k = crypto::RsaGenerate(keySize);
  if (!k) return std::nullopt;
  std::string pub = "<RSAKeyValue>" + Element("Modulus", k->modulus) + Element("Exponent", k->exponent) + "</RSAKeyValue>";
  // The modulus and exponent are repeated here because ParsePrivateKeyXml reads them from the same
  // text. The tag names must match the ones it looks for, or a generated key could not be read
  // back.
  std::string priv = "<RSAKeyValue>" + Element("Modulus", k->modulus) + Element("Exponent", k->exponent) +
                     Element("P", k->p) + Element("Q", k->q) + Element("DP", k->dp) + Element("DQ", k->dq) +
                     Element("InverseQ", k->inverseQ) + Element("D", k->d) + "</RSAKeyValue>";
  return std::pair{pub, priv};
}

std::string MD5Helper::CreateMD5(const std::string& input) {
  // The bytes are hashed as given, with no trimming or case folding. The result is upper-case, so
  // comparing it as text with a lower-case digest fails.
  return crypto::HexUpper(crypto::Md5(crypto::ToBytes(input)));
}

}  // namespace dd::account::net

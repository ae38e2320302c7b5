// Password hashing and secrets on OpenSSL and the platform's random source.
#include "services/credentials.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <charconv>
#include <stdexcept>

#include "platform/net/crypto.h"

namespace dd::services {

namespace crypto = platform::crypto;

namespace {

// Turns passwords into self-describing hash strings, checks passwords against them, and makes
// random tokens, numeric codes and SHA-256 digests. HashPassword and VerifyPassword share one
// derivation, Pbkdf2, and verification repeats it with the salt and count read back from the
// stored text. No state is kept between calls. A failing OpenSSL derivation or digest throws,
// while a malformed stored hash merely yields false.
constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

crypto::Bytes Pbkdf2(std::string_view password, const crypto::Bytes& salt, int iterations) {
  crypto::Bytes out(kHashBytes);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return out;
}

std::string LowerHex(const crypto::Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

// Splits "a$b$c$d" into its four parts; false when it has another shape.
bool SplitHash(std::string_view stored, std::string_view (&parts)[4]) {
  // Three separators are cut off in turn and the remainder may hold no other, so "a$b$c" and
  // "a$b$c$d$e" are both refused. The parts point into the caller's text and must not outlive it.
  for (int i = 0; i < 3; ++i) {
    auto at = stored.find('$');
    if (at == std::string_view::npos) return false;
    parts[i] = stored.substr(0, at);
    stored.remove_prefix(at + 1);
  }
  parts[3] = stored;
  return stored.find('$') == std::string_view::npos;
}

}  // namespace

std::string HashPassword(std::string_view password, int iterations) {
  // VerifyPassword refuses counts below 1, so a hash stored with 0 could never be matched.
  if (iterations < 1) iterations = 1;
  auto salt = crypto::RandomBytes(kSaltBytes);
  auto hash = Pbkdf2(password, salt, iterations);
  return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + crypto::Base64Encode(salt) + "$" +
         crypto::Base64Encode(hash);
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  std::string_view parts[4];
  if (!SplitHash(stored, parts) || parts[0] != kScheme) return false;
  int iterations = 0;
  auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  // The number must fill its field: "1000x" stops before the end and is refused, as are an empty
  // field and a count too large for int.
  if (ec != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1) return false;
  auto salt = crypto::Base64Decode(parts[2]);
  auto expected = crypto::Base64Decode(parts[3]);
  // The size check keeps the fixed-length comparison below within the decoded hash.
  if (!salt || !expected || expected->size() != kHashBytes) return false;
  auto actual = Pbkdf2(password, *salt, iterations);
  return CRYPTO_memcmp(actual.data(), expected->data(), kHashBytes) == 0;
}

std::string NewToken() { return LowerHex(crypto::RandomBytes(32)); }

std::string NewNumericCode(int digits) {
  std::string out;
  // Bytes below 250 map evenly onto the ten digits; the rest are drawn again.
  while (out.size() < static_cast<std::size_t>(digits)) {
    for (auto b : crypto::RandomBytes(static_cast<std::size_t>(digits) * 2)) {
      // The 250 accepted values give each digit 25 chances; keeping 250 to 255 would favour 0 to
      // 5.
      if (b >= 250) continue;
      out += static_cast<char>('0' + b % 10);
      if (out.size() == static_cast<std::size_t>(digits)) break;
    }
  }
  return out;
}

std::string Sha256Hex(std::string_view text) {
  crypto::Bytes out(32);
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), out.data(), &size, EVP_sha256(), nullptr) != 1 || size != 32)
    throw std::runtime_error("SHA-256 failed");
  return LowerHex(out);
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  // Lengths are compared first so that the byte comparison stays inside both texts.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace dd::services

// Secrets of the service: salted PBKDF2-HMAC-SHA256 password hashes, random tokens and reset
// codes, and SHA-256 digests under which tokens, codes and device ids are stored. Stored
// hashes name their own iteration count, so a change of the setting keeps old ones valid.
#pragma once

#include <string>
#include <string_view>

namespace dd::services {

// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
std::string HashPassword(std::string_view password, int iterations);
bool VerifyPassword(std::string_view password, std::string_view stored);

// 32 random bytes as 64 lower-case hex digits.
std::string NewToken();
// `digits` decimal digits, uniform, from the secure random source.
std::string NewNumericCode(int digits);

std::string Sha256Hex(std::string_view text);
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace dd::services

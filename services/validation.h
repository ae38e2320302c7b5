// Checks of the values the routes accept, and readers of record fields that tell a missing
// field from one of the wrong type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace dd::services {

// The address in lower case when it has the shape local@domain.tld: at most 254 bytes, no
// spaces or control characters, one '@', a dot inside the domain.
std::optional<std::string> NormalizeEmail(std::string_view email);
// The digits of a number given as an optional '+' and 4 to 20 digits.
std::optional<std::string> NormalizePhone(std::string_view phone);
// 6 to 128 bytes without control characters.
bool IsValidPassword(std::string_view password);
// A decimal account id from 1 to the 64-bit maximum, nothing else.
std::optional<std::int64_t> ParseAccountId(std::string_view text);
// A device id: at most 128 printable characters.
bool IsValidDeviceId(std::string_view id);

// At most `maxBytes` of the UTF-8 text, cut before a character that would not fit whole.
std::string CutUtf8(const std::string& text, std::size_t maxBytes);

// The text of a record field: "" when missing or null, nothing when it is not a text.
std::optional<std::string> TextField(const nlohmann::json& record, const char* name);
// An account id given as decimal text or as a JSON integer; nothing when absent or malformed.
std::optional<std::int64_t> AccountIdField(const nlohmann::json& record, const char* name);
// A JSON integer (not a fraction, not a text); nothing otherwise.
std::optional<std::int64_t> IntegerField(const nlohmann::json& record, const char* name);

}  // namespace dd::services

// Input checks of the routes.
#include "services/validation.h"

#include <charconv>
#include <limits>

namespace dd::services {

namespace {
// Checks route input byte by byte and gives back a yes or no, a normalised value or an empty
// optional. The e-mail, password and device id checks share this control-character test; it takes
// an unsigned char, so UTF-8 bytes from 0x80 up are not seen as negative and mistaken for
// controls. The record readers look fields up with find, which does not throw when the field is
// missing.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
}  // namespace

std::optional<std::string> NormalizeEmail(std::string_view email) {
  if (email.size() < 5 || email.size() > 254) return std::nullopt;
  auto at = email.find('@');
  if (at == 0 || at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos)
    return std::nullopt;
  auto domain = email.substr(at + 1);
  auto dot = domain.find('.');
  // An empty domain yields npos and returns here before back() is reached, which must not be
  // called on an empty view.
  if (dot == 0 || dot == std::string_view::npos || domain.back() == '.') return std::nullopt;
  std::string out;
  out.reserve(email.size());
  for (unsigned char c : email) {
    if (IsControl(c) || c == ' ') return std::nullopt;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  }
  return out;
}

std::optional<std::string> NormalizePhone(std::string_view phone) {
  if (!phone.empty() && phone.front() == '+') phone.remove_prefix(1);
  if (phone.size() < 4 || phone.size() > 20) return std::nullopt;
  for (char c : phone)
    if (c < '0' || c > '9') return std::nullopt;
  return std::string(phone);
}

bool IsValidPassword(std::string_view password) {
  if (password.size() < 6 || password.size() > 128) return false;
  for (unsigned char c : password)
    if (IsControl(c)) return false;
  return true;
}

std::optional<std::int64_t> ParseAccountId(std::string_view text) {
  // INT64_MAX has 19 digits; a larger 19-digit number gets past this line and fails in from_chars
  // as out of range.
  if (text.empty() || text.size() > 19 || text.front() == '0') return std::nullopt;
  std::int64_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // from_chars stops quietly at the first non-digit, so "12a" parses as 12 and only the end
  // comparison refuses it; "-5" parses whole and fails the lower bound.
  if (ec != std::errc() || end != text.data() + text.size() || id < 1) return std::nullopt;
  return id;
}

bool IsValidDeviceId(std::string_view id) {
  if (id.size() > 128) return false;
  for (unsigned char c : id)
    if (IsControl(c) || c > 0x7E) return false;
  return true;
}

std::optional<std::string> TextField(const nlohmann::json& record, const char* name) {
  auto it = record.find(name);
  if (it == record.end() || it->is_null()) return std::string();
  if (!it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::int64_t> AccountIdField(const nlohmann::json& record, const char* name) {
  auto it = record.find(name);
  if (it == record.end()) return std::nullopt;
  if (it->is_string()) return ParseAccountId(it->get_ref<const std::string&>());
  if (it->is_number_unsigned() && it->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX) &&
      it->get<std::uint64_t>() >= 1)
    return static_cast<std::int64_t>(it->get<std::uint64_t>());
  // Unsigned values count as integers too, so 0 and those above INT64_MAX fall through to here;
  // the latter convert to negative numbers and are refused as well.
  if (it->is_number_integer() && it->get<std::int64_t>() >= 1) return it->get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::int64_t> IntegerField(const nlohmann::json& record, const char* name) {
  auto it = record.find(name);
  if (it == record.end()) return std::nullopt;
  // Tested before is_number_integer, which also holds for unsigned values and would let
  // 9223372036854775808 come out negative.
  if (it->is_number_unsigned()) {
    auto v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return std::nullopt;
}

std::string CutUtf8(const std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[end] is the first byte left out, in range because the text is longer than maxBytes. With
  // "aé" (61 C3 A9) and maxBytes 2, A9 is a continuation byte, so end steps back to 1 and "a"
  // remains.
  std::size_t end = maxBytes;
  // Back over continuation bytes (10xxxxxx) to the start of the character cut through.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace dd::services

// The response record's fields, read leniently where a service may leave them out or null,
// strictly where a value of the wrong kind means the answer is not what it claims.
#include "account/net/response_reader.h"

#include <cmath>
#include <limits>

#include "account/net/crypto_helpers.h"
#include "framework/util.h"

namespace dd::account::net {

namespace {

// A whole number member; absent or null keeps the default. False for any other kind or a
// value out of range.
template <typename I>
bool ReadInteger(const nlohmann::json& j, const char* name, I& out) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return true;
  if (it->is_number_integer()) {
    if (it->is_number_unsigned()) {
      auto u = it->get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return false;
      out = static_cast<I>(u);
      return true;
    }
    auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) return false;
    out = static_cast<I>(v);
    return true;
  }
  if (it->is_number_float()) {
    double d = it->get<double>();
    if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(std::numeric_limits<I>::min()) ||
        d >= static_cast<double>(std::numeric_limits<I>::max()))
      return false;
    out = static_cast<I>(d);
    return true;
  }
  return false;
}

bool ReadText(const nlohmann::json& j, const char* name, std::string& out) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::optional<ResponseFields> ReadResponseFields(const std::string& bytes) {
  auto j = nlohmann::json::parse(bytes, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  ResponseFields f;
  if (auto it = j.find("data"); it != j.end()) f.data = *it;
  if (!ReadInteger(j, "code", f.code) || !ReadText(j, "description", f.description) ||
      !ReadText(j, "message", f.message) || !ReadInteger(j, "timestamp", f.timestamp) ||
      !ReadInteger(j, "goldCoin", f.goldCoin))
    return std::nullopt;
  return f;
}

std::optional<std::string> DecryptPayload(const std::string& text, const std::optional<EnvelopeSettings>& settings) {
  if (!settings) return std::nullopt;
  return AESHelper::Decrypt(text, settings->aesKey, settings->responseIv);
}

void LogPayloadFailure(const char* typeName, const nlohmann::json& data) {
  std::size_t size = data.is_string() ? data.get_ref<const std::string&>().size() : data.dump().size();
  framework::Util::LogDebug("NetResponse", std::string("payload not readable as ") + typeName,
                            std::string(data.type_name()) + " of " + std::to_string(size) + " bytes");
}

void LogResponseFailure(const std::string& what) { framework::Util::LogWarning("NetResponse", what); }

}  // namespace dd::account::net

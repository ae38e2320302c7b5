// Reading the services' answers: the response record, and its payload, which arrives as a
// JSON boolean, a JSON object, JSON inside a text, or AES-encrypted text (under the response
// IV). Nothing here throws: unreadable answers give code -1, unreadable payloads no payload.
// Payloads may carry tokens, so failures are logged with the payload's type and size only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "account/net/envelope_settings.h"
#include "platform/json_limits.h"

namespace dd::account::net {

template <typename T>
struct LoginNetResponseData {
  nlohmann::json data;  // the raw payload
  std::optional<T> dataObject;
  int code = 0;
  std::string description;
  std::string message;
  std::int64_t timestamp = 0;
  std::int64_t goldCoin = 0;

  bool isSuccess() const { return code == 200; }
  bool isRejectLogin() const { return code == 1002501 || code == 1002502 || code == 1002503; }
  bool isForceLogin() const { return code == 1002203; }
  bool isEmailOrPwdError() const { return !isRejectLogin() && !isForceLogin() && !message.empty(); }
};

// Where the payload of an encrypted text may also be plain JSON in a text (the account
// service) or is always encrypted (the payment service).
enum class PayloadForm { JsonOrEncrypted, EncryptedOnly };

// The response record without its payload conversion; nothing when the bytes are not a JSON
// object of the record's shape.
struct ResponseFields {
  nlohmann::json data;
  int code = 0;
  std::string description;
  std::string message;
  std::int64_t timestamp = 0;
  std::int64_t goldCoin = 0;
};
std::optional<ResponseFields> ReadResponseFields(const std::string& bytes);

// The decrypted text of an encrypted payload; nothing without usable settings or on failure.
std::optional<std::string> DecryptPayload(const std::string& text, const std::optional<EnvelopeSettings>& settings);

void LogPayloadFailure(const char* typeName, const nlohmann::json& data);
void LogResponseFailure(const std::string& what);

namespace detail {
template <typename T>
std::optional<T> Convert(const nlohmann::json& j) {
  // A number no integer member can hold makes the payload unreadable (its conversion would be
  // undefined, not an exception).
  if (platform::HoldsNumberBeyondIntegers(j)) return std::nullopt;
  try {
    return j.get<T>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

template <typename T>
std::optional<T> ConvertText(const std::string& text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return Convert<T>(j);
}
}  // namespace detail

// The payload as T: a JSON object converts directly; a non-empty text is tried as JSON of T
// (account form only), then decrypted and read as JSON of T, and at last, for a text payload,
// taken as it is. Anything else gives no payload.
template <typename T>
std::optional<T> DecodePayload(const nlohmann::json& data, PayloadForm form,
                               const std::optional<EnvelopeSettings>& settings) {
  if (data.is_null()) return std::nullopt;
  if (data.is_object()) {
    auto v = detail::Convert<T>(data);
    if (!v) LogPayloadFailure(typeid(T).name(), data);
    return v;
  }
  if (!data.is_string()) return std::nullopt;
  const auto& text = data.get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  if (form == PayloadForm::JsonOrEncrypted)
    if (auto v = detail::ConvertText<T>(text)) return v;
  if (auto plain = DecryptPayload(text, settings))
    if (auto v = detail::ConvertText<T>(*plain)) return v;
  LogPayloadFailure(typeid(T).name(), data);
  if constexpr (std::is_same_v<T, std::string>) return text;
  return std::nullopt;
}

// Bytes of an answer (none: no answer) to the response record.
template <typename T>
LoginNetResponseData<T> ByteToResponseData(const std::optional<std::string>& bytes, PayloadForm form,
                                           const std::optional<EnvelopeSettings>& settings) {
  LoginNetResponseData<T> r;
  if (!bytes) {
    r.code = -1;
    return r;
  }
  auto fields = ReadResponseFields(*bytes);
  if (!fields) {
    LogResponseFailure("the answer is not a response record");
    r.code = -1;
    return r;
  }
  r.data = std::move(fields->data);
  r.code = fields->code;
  r.description = std::move(fields->description);
  r.message = std::move(fields->message);
  r.timestamp = fields->timestamp;
  r.goldCoin = fields->goldCoin;
  if (r.data.is_boolean()) {
    if constexpr (std::is_same_v<T, bool>) r.dataObject = r.data.template get<bool>();
    return r;
  }
  r.dataObject = DecodePayload<T>(r.data, form, settings);
  return r;
}

}  // namespace dd::account::net

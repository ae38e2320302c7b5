// Building the envelopes.
#include "account/net/envelope.h"

#include "account/net/crypto_helpers.h"

namespace dd::account::net {

// Turns request data into the body and header values that a sender posts, in one of two forms.
// PlainEnvelope puts the record itself into the body, while EncryptedEnvelope passes its
// parameters through SealParameters, which encrypts them, wraps the IV and has SignEnvelope sign
// the result. JSON is written through DumpJson, so a text that cannot be written becomes an empty
// result and not an exception. The functions share no state: settings and time come in as
// arguments.
std::optional<std::string> DumpJson(const nlohmann::json& j) {
  try {
    return j.dump();
  } catch (const nlohmann::json::exception&) {
    // A text that is not valid UTF-8; which one is not logged, since records carry passwords.
    return std::nullopt;
  }
}

void WriteRequestBase(nlohmann::json& j, const LoginNetRequestDataBase& base) {
  j["basic"] = base.basic;
  j["user_id"] = base.user_id;
}

std::string SignEnvelope(const std::string& signKey, const std::string& ciphertext, const std::string& timestamp) {
  // With salt "k", ciphertext "c" and timestamp "1" the hashed text is "kck1k".
  return MD5Helper::CreateMD5(signKey + ciphertext + signKey + timestamp + signKey);
}

std::optional<SealedParameters> SealParameters(const nlohmann::json& parameters, const EnvelopeSettings& settings,
                                               std::int64_t nowMillis) {
  std::string iv = AESHelper::GenerateIV(16);
  std::optional<std::string> text = DumpJson(parameters);
  if (!text) return std::nullopt;
  auto c = AESHelper::Encrypt(*text, settings.aesKey, iv);
  auto k = RSAEncryption::Encrypt(iv, settings.publicKeyXml);
  if (!c || !k) return std::nullopt;
  SealedParameters out;
  out.ciphertext = std::move(*c);
  out.rsaKey = std::move(*k);
  out.timestamp = std::to_string(nowMillis);
  // Signs the fields of out: c has been moved from by now, and the signed timestamp must be the
  // very text that is sent.
  out.sign = SignEnvelope(settings.signKey, out.ciphertext, out.timestamp);
  return out;
}

EncryptionData PlainEnvelope(nlohmann::json record, int productId, const std::string& loginId) {
  // A string key on a null value would turn it into an object, and on a text or array it would
  // throw, so other kinds pass unchanged.
  if (record.is_object()) {
    record["basic"] = nlohmann::json{{"product_id", productId}};
    if (!loginId.empty()) record["user_id"] = loginId;
  }
  nlohmann::json envelope = {{"requestData", std::move(record)}, {"request_data", ""}, {"sign", ""}, {"timestamp", 0}};
  std::optional<std::string> body = DumpJson(envelope);
  // An empty body is no envelope: the sender answers it as a failed request.
  return EncryptionData{body ? std::move(*body) : std::string(), "", "", ""};
}

std::optional<EncryptionData> EncryptedEnvelope(nlohmann::json parameters, const std::string& headerJson,
                                                const EnvelopeSettings& settings, std::int64_t nowMillis) {
  if (!parameters.is_object()) parameters = nlohmann::json::object();
  if (!parameters.contains("basic")) {
    // With exceptions off, unreadable text parses to a discarded value, which is no object and so
    // ends as {}.
    auto header = nlohmann::json::parse(headerJson, nullptr, false);
    parameters["basic"] = header.is_object() ? header : nlohmann::json::object();
  }
  auto sealed = SealParameters(parameters, settings, nowMillis);
  if (!sealed) return std::nullopt;
  nlohmann::json envelope = {
      {"requestData", ""}, {"request_data", sealed->ciphertext}, {"sign", ""}, {"timestamp", nowMillis}};
  std::optional<std::string> body = DumpJson(envelope);
  if (!body) return std::nullopt;
  return EncryptionData{std::move(*body), sealed->rsaKey, sealed->sign, sealed->timestamp};
}

}  // namespace dd::account::net

// Building the envelopes.
#include "account/net/envelope.h"

#include "account/net/crypto_helpers.h"

namespace dd::account::net {

void WriteRequestBase(nlohmann::json& j, const LoginNetRequestDataBase& base) {
  j["basic"] = base.basic;
  j["user_id"] = base.user_id;
}

std::string SignEnvelope(const std::string& signKey, const std::string& ciphertext, const std::string& timestamp) {
  return MD5Helper::CreateMD5(signKey + ciphertext + signKey + timestamp + signKey);
}

std::optional<SealedParameters> SealParameters(const nlohmann::json& parameters, const EnvelopeSettings& settings,
                                               std::int64_t nowMillis) {
  std::string iv = AESHelper::GenerateIV(16);
  auto c = AESHelper::Encrypt(parameters.dump(), settings.aesKey, iv);
  auto k = RSAEncryption::Encrypt(iv, settings.publicKeyXml);
  if (!c || !k) return std::nullopt;
  SealedParameters out;
  out.ciphertext = std::move(*c);
  out.rsaKey = std::move(*k);
  out.timestamp = std::to_string(nowMillis);
  out.sign = SignEnvelope(settings.signKey, out.ciphertext, out.timestamp);
  return out;
}

EncryptionData PlainEnvelope(nlohmann::json record, int productId, const std::string& loginId) {
  if (record.is_object()) {
    record["basic"] = nlohmann::json{{"product_id", productId}};
    if (!loginId.empty()) record["user_id"] = loginId;
  }
  nlohmann::json envelope = {{"requestData", std::move(record)}, {"request_data", ""}, {"sign", ""}, {"timestamp", 0}};
  return EncryptionData{envelope.dump(), "", "", ""};
}

std::optional<EncryptionData> EncryptedEnvelope(nlohmann::json parameters, const std::string& headerJson,
                                                const EnvelopeSettings& settings, std::int64_t nowMillis) {
  if (!parameters.is_object()) parameters = nlohmann::json::object();
  if (!parameters.contains("basic")) {
    auto header = nlohmann::json::parse(headerJson, nullptr, false);
    parameters["basic"] = header.is_object() ? header : nlohmann::json::object();
  }
  auto sealed = SealParameters(parameters, settings, nowMillis);
  if (!sealed) return std::nullopt;
  nlohmann::json envelope = {
      {"requestData", ""}, {"request_data", sealed->ciphertext}, {"sign", ""}, {"timestamp", nowMillis}};
  return EncryptionData{envelope.dump(), sealed->rsaKey, sealed->sign, sealed->timestamp};
}

}  // namespace dd::account::net

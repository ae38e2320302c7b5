// The two request envelopes of the account and payment services.
//
// Plain: {"requestData": record, "request_data": "", "sign": "", "timestamp": 0}, the record's
// "basic" set to {"product_id": <product id>} and its "user_id" to the signed-in login id.
//
// Encrypted: the parameters as JSON are encrypted with AES under a fresh 16-character IV; the
// IV travels RSA-wrapped in "s-encode-rsa"; "s-encode-sign" is the upper-case MD5 of
// salt + ciphertext + salt + timestamp + salt; "s-encode-timestamp" the Unix milliseconds;
// "s-encode-v1" always "s0514". The body is {"requestData": "", "request_data": ciphertext,
// "sign": "", "timestamp": <Unix milliseconds>}.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "account/net/envelope_settings.h"

namespace dd::account::net {

constexpr const char* kEnvelopeVersionHeader = "s-encode-v1";
constexpr const char* kEnvelopeVersion = "s0514";
constexpr const char* kEnvelopeRsaHeader = "s-encode-rsa";
constexpr const char* kEnvelopeSignHeader = "s-encode-sign";
constexpr const char* kEnvelopeTimestampHeader = "s-encode-timestamp";

// What the sender needs: the body, and for the encrypted form the three header values.
struct EncryptionData {
  std::string strData;
  std::string rsaEncKey;
  std::string sign;
  std::string strStamp;
  bool IsEncrypted() const { return !rsaEncKey.empty(); }
};

// The fields every request record of the services carries.
struct LoginNetRequestDataBase {
  nlohmann::json basic = nlohmann::json::object();
  std::string user_id;
};
// Writes the base fields into a record's JSON object.
void WriteRequestBase(nlohmann::json& j, const LoginNetRequestDataBase& base);

// The encrypted parts of one set of parameters.
struct SealedParameters {
  std::string ciphertext;  // C: base64 AES of the parameters' JSON
  std::string rsaKey;      // K: base64 RSA of the IV
  std::string timestamp;   // T: Unix milliseconds as decimal text
  std::string sign;        // S
};

// The request signature: upper-case MD5 of salt + ciphertext + salt + timestamp + salt.
std::string SignEnvelope(const std::string& signKey, const std::string& ciphertext, const std::string& timestamp);

// Encrypts parameters under a fresh IV; nothing when the settings' key cannot be used or a
// text in the parameters is not valid UTF-8.
std::optional<SealedParameters> SealParameters(const nlohmann::json& parameters, const EnvelopeSettings& settings,
                                               std::int64_t nowMillis);

// The JSON text of a tree; nothing when a text in it is not valid UTF-8.
std::optional<std::string> DumpJson(const nlohmann::json& j);

// The plain envelope of a record given as JSON (an object): sets "basic" and, when a login id
// is known, "user_id". A null record travels as null. A record holding a text that is not
// valid UTF-8 gives an empty body, which the sender answers as a failed request.
EncryptionData PlainEnvelope(nlohmann::json record, int productId, const std::string& loginId);

// The plain envelope of a typed record with a to_json conversion and the base fields.
template <typename Record>
EncryptionData RequestDataToJson(Record& record, int productId, const std::string& loginId) {
  record.basic = nlohmann::json{{"product_id", productId}};
  if (!loginId.empty()) record.user_id = loginId;
  nlohmann::json j = record;
  return PlainEnvelope(std::move(j), productId, loginId);
}

// The encrypted envelope of a parameter map: a missing "basic" entry becomes the request
// header document of the native layer (an object; an unreadable header gives an empty one).
std::optional<EncryptionData> EncryptedEnvelope(nlohmann::json parameters, const std::string& headerJson,
                                                const EnvelopeSettings& settings, std::int64_t nowMillis);

}  // namespace dd::account::net

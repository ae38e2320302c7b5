// The service side of the encrypted envelope: checks the version tag, the signature and the
// timestamp, refuses a signature seen before within the time window, unwraps the IV with the
// private key and decrypts the parameters; and seals answer payloads under the response IV.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/envelope_keys.h"
#include "services/store.h"

namespace dd::services {

struct SealedRequest {
  std::string ciphertext;  // "request_data"
  std::string rsaKey;      // "s-encode-rsa"
  std::string sign;        // "s-encode-sign"
  std::string timestamp;   // "s-encode-timestamp"
  std::string version;     // "s-encode-v1"
};

// Remembers the signatures of accepted envelopes in the store until they leave the time
// window, so that a replay is refused after a restart and by every process of the store.
class ReplayGuard {
 public:
  explicit ReplayGuard(Store* store = nullptr) : store_(store) {}
  void Use(Store* store) { store_ = store; }
  // True the first time a signature is offered; false for a replay.
  bool Accept(const std::string& sign, std::int64_t stampMillis, std::int64_t nowMillis, std::int64_t windowMillis);

 private:
  Store* store_;
};

// The parameters (a JSON object), or nothing with the reason in `why` (never a secret).
std::optional<nlohmann::json> OpenSealed(const EnvelopeKeys& keys, const SealedRequest& request,
                                         std::int64_t nowMillis, std::int64_t windowMillis, ReplayGuard& replay,
                                         std::string& why);

// base64 AES of the text under the envelope key and the response IV.
std::string SealAnswer(const EnvelopeKeys& keys, const std::string& text);

}  // namespace dd::services

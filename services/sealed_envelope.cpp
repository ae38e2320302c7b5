// Opening encrypted envelopes and sealing answers.
#include "services/sealed_envelope.h"

#include <charconv>
#include <stdexcept>

#include "platform/net/crypto.h"
#include "services/credentials.h"

namespace dd::services {

namespace crypto = platform::crypto;

namespace {

// |now - stamp| <= window, without overflow for any 64-bit stamp.
bool WithinWindow(std::int64_t stamp, std::int64_t now, std::int64_t window) {
  if (window < 0) return false;
  std::int64_t distance = 0;
  // The smaller value is taken from the larger, so the distance is never negative. The builtin
  // returns true when the result does not fit: a stamp of the lowest 64-bit value against a clock
  // of 1 overflows, and counts as outside the window.
  if (stamp > now ? __builtin_sub_overflow(stamp, now, &distance) : __builtin_sub_overflow(now, stamp, &distance))
    return false;
  return distance <= window;
}

}  // namespace

// Call this only after the window check: the stamp is then close to the clock, so the expiry sum
// cannot overflow. With a stamp of 1000 and a window of 300, the last acceptable clock is 1300 and
// the signature is kept until 1301.
bool ReplayGuard::Accept(const std::string& sign, std::int64_t stampMillis, std::int64_t nowMillis,
                         std::int64_t windowMillis) {
  if (!store_) throw std::runtime_error("the replay window has no store");
  // Kept until the stamp can no longer pass the window check.
  return store_->AcceptEnvelope(sign, stampMillis + windowMillis + 1, nowMillis);
}

std::optional<nlohmann::json> OpenSealed(const EnvelopeKeys& keys, const SealedRequest& r, std::int64_t nowMillis,
                                         std::int64_t windowMillis, ReplayGuard& replay, std::string& why) {
  if (r.version != "s0514") {
    why = "version tag";
    return std::nullopt;
  }
  std::int64_t stamp = 0;
  auto [end, ec] = std::from_chars(r.timestamp.data(), r.timestamp.data() + r.timestamp.size(), stamp);
  // The whole text must be one number: "12x" stops before the end and a value beyond 64 bits sets
  // the error code, so both are refused.
  if (r.timestamp.empty() || ec != std::errc() || end != r.timestamp.data() + r.timestamp.size()) {
    why = "timestamp";
    return std::nullopt;
  }
  // The digest takes the timestamp as the text received, not the parsed number, so "07" and "7"
  // sign differently.
  std::string expected =
      crypto::HexUpper(crypto::Md5(crypto::ToBytes(keys.signKey + r.ciphertext + keys.signKey + r.timestamp + keys.signKey)));
  if (!ConstantTimeEqual(expected, r.sign)) {
    why = "signature";
    return std::nullopt;
  }
  if (!WithinWindow(stamp, nowMillis, windowMillis)) {
    why = "timestamp out of window";
    return std::nullopt;
  }
  auto wrapped = crypto::Base64Decode(r.rsaKey);
  std::optional<crypto::Bytes> iv;
  if (wrapped) iv = crypto::RsaPkcs1Decrypt(keys.rsa, *wrapped);
  if (!iv || iv->size() != crypto::kAesBlockBytes) {
    why = "wrapped key";
    return std::nullopt;
  }
  auto cipher = crypto::Base64Decode(r.ciphertext);
  std::optional<crypto::Bytes> plain;
  if (cipher) plain = crypto::Aes128CbcDecrypt(crypto::ToBytes(keys.aesKey), *iv, *cipher);
  if (!plain) {
    why = "ciphertext";
    return std::nullopt;
  }
  // With exceptions turned off, text that does not parse gives a discarded value, which is not an
  // object, so the one test below covers bad JSON and arrays alike.
  auto parameters = nlohmann::json::parse(crypto::ToString(*plain), nullptr, false);
  if (!parameters.is_object()) {
    why = "parameters";
    return std::nullopt;
  }
  // Recording the signature comes last, so an envelope that failed an earlier check does not use
  // it up.
  if (!replay.Accept(r.sign, stamp, nowMillis, windowMillis)) {
    why = "replayed";
    return std::nullopt;
  }
  return parameters;
}

std::string SealAnswer(const EnvelopeKeys& keys, const std::string& text) {
  auto out = crypto::Aes128CbcEncrypt(crypto::ToBytes(keys.aesKey), crypto::ToBytes(keys.responseIv),
                                      crypto::ToBytes(text));
  if (!out) throw std::runtime_error("sealing an answer failed");
  return crypto::Base64Encode(*out);
}

}  // namespace dd::services

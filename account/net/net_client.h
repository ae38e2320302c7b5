// The form client of the pay-link builder: posts the encrypted envelope as a URL-encoded form
// (the single field "request_data") with the envelope headers, and reads the answer
// {"code", "data", "message", "description", "timestamp"}, whose "data" is the result
// encrypted under the response IV. Every call ends in exactly one resp(...) on the main
// thread: resp(true, result) on success, resp(false, T{}) on every failure (no settings, no
// answer, an empty or unreadable answer, a code other than 200, a payload that cannot be
// decrypted or read as T).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "account/net/request_sender.h"
#include "platform/json_limits.h"

namespace dd::account::net {

namespace Net {
// The form client's answer record.
struct ApiResp {
  std::string data;
  std::int64_t code = 0;
  std::string message;
  std::string description;
  std::int64_t timestamp = 0;
};
}  // namespace Net

// Records of the same service family that no flow uses.
template <typename T>
struct ApiResp {
  T data{};
  int errCode = 0;
  std::string msg;
  bool isResponseSuccess = false;
  bool IsSuc() const { return isResponseSuccess; }
};

template <typename T>
struct ApiDataResponse {
  std::string status;
  T response_data{};
  std::int64_t unix_ms = 0;
  std::string error;
  int error_code = -1;
  bool IsOK() const { return status == "success"; }
};

class NetClient {
 public:
  // Unix milliseconds now.
  static std::int64_t LocalTimeSpan();

  // Posts the parameters; `done` gets the decrypted payload text, or none on any failure.
  static void PostForm(const std::string& url, const nlohmann::json& parameter,
                       std::function<void(std::optional<std::string>)> done,
                       double timeoutSeconds = kFormRequestTimeoutSeconds);

  // Reads a form answer body into the decrypted payload text; none on any failure (logged).
  static std::optional<std::string> ReadFormAnswer(const std::string& url, const std::string& body,
                                                   const std::optional<EnvelopeSettings>& settings);

  template <typename T>
  static void PostWithUrl(const std::string& url, const nlohmann::json& parameter,
                          std::function<void(bool, T)> resp, double timeoutSeconds = kFormRequestTimeoutSeconds) {
    PostForm(
        url, parameter,
        [resp = std::move(resp)](std::optional<std::string> payload) {
          if (!resp) return;
          if (payload) {
            auto j = nlohmann::json::parse(*payload, nullptr, false);
            if (!j.is_discarded() && !platform::HoldsNumberBeyondIntegers(j)) {
              try {
                T result = j.get<T>();
                resp(true, std::move(result));
                return;
              } catch (const std::exception&) {
              }
            }
          }
          resp(false, T{});
        },
        timeoutSeconds);
  }
};

}  // namespace dd::account::net

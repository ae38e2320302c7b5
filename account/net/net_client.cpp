// The form client.
#include "account/net/net_client.h"

#include "account/net/crypto_helpers.h"
#include "bridge/loom.h"
#include "framework/util.h"
#include "platform/net/http.h"

namespace dd::account::net {

// Posts sealed parameters as a form and turns the answer into decrypted payload text. PostForm
// seals the parameters with the current settings and the time from LocalTimeSpan, then hands the
// request to RequestSender. When the outcome arrives, its callback passes the body to
// ReadFormAnswer, and a failure on the way reaches the caller as an empty optional.
std::int64_t NetClient::LocalTimeSpan() { return framework::Util::localTimeStampMill(); }

std::optional<std::string> NetClient::ReadFormAnswer(const std::string& url, const std::string& body,
                                                     const std::optional<EnvelopeSettings>& settings) {
  if (body.empty()) return std::nullopt;
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object()) {
    framework::Util::LogWarning("NetClient", url, "the answer is not JSON");
    return std::nullopt;
  }
  Net::ApiResp r;
  auto code = j.find("code");
  // The code must be a JSON integer: 200 passes, while "200" and 200.0 are refused.
  if (code == j.end() || !code->is_number_integer()) {
    framework::Util::LogWarning("NetClient", url, "the answer has no code");
    return std::nullopt;
  }
  r.code = code->get<std::int64_t>();
  // Both texts are optional and stay empty when absent or of another kind; they are read before
  // the code is judged because the warning below prints them.
  if (auto m = j.find("message"); m != j.end() && m->is_string()) r.message = m->get<std::string>();
  if (auto d = j.find("description"); d != j.end() && d->is_string()) r.description = d->get<std::string>();
  if (r.code != 200) {
    framework::Util::LogWarning("NetClient", url, r.code, r.description, r.message);
    return std::nullopt;
  }
  auto data = j.find("data");
  if (data == j.end() || !data->is_string() || !settings) {
    framework::Util::LogWarning("NetClient", url, "the answer has no readable payload");
    return std::nullopt;
  }
  auto plain = AESHelper::Decrypt(data->get<std::string>(), settings->aesKey, settings->responseIv);
  if (!plain) framework::Util::LogWarning("NetClient", url, "the payload cannot be decrypted");
  return plain;
}

void NetClient::PostForm(const std::string& url, const nlohmann::json& parameter,
                         std::function<void(std::optional<std::string>)> done, double timeoutSeconds) {
  // One copy serves both the sealing and the reading of the answer, so settings installed while
  // the request runs do not change the key halfway.
  auto settings = EnvelopeSettings::Current();
  std::optional<SealedParameters> sealed;
  if (settings) sealed = SealParameters(parameter, *settings, LocalTimeSpan());
  if (!sealed) {
    framework::Util::LogWarning("NetClient", url, "not sent: no usable envelope settings, or a text that is not UTF-8");
    // Goes through the main-thread queue so that done runs on the same thread as after a real
    // send.
    bridge::Loom::QueueOnMainThread([done = std::move(done)] { done(std::nullopt); });
    return;
  }
  platform::HttpRequest request;
  request.method = platform::HttpRequest::Method::Post;
  request.url = url;
  request.timeoutSeconds = timeoutSeconds;
  // Base64 may hold "+", which a form reader takes for a space, so "a+b" has to travel as "a%2Bb".
  request.body = "request_data=" + platform::UrlEncode(sealed->ciphertext);
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                     {kEnvelopeVersionHeader, kEnvelopeVersion},
                     {kEnvelopeRsaHeader, sealed->rsaKey},
                     {kEnvelopeSignHeader, sealed->sign},
                     {kEnvelopeTimestampHeader, sealed->timestamp},
                     {"REQ_POST_ID", "0"}};
  RequestSender::Send(std::move(request), [url, settings, done = std::move(done)](SendOutcome o) {
    if (!o.body) return done(std::nullopt);
    done(ReadFormAnswer(url, *o.body, settings));
  });
}

}  // namespace dd::account::net

// The sender over the platform HTTP client, the worker pool and the main-thread queue.
#include "account/net/request_sender.h"

#include "bridge/loom.h"
#include "framework/util.h"

namespace dd::account::net {

namespace {

struct Pending {
  bool done = false;
  SendOutcome outcome;
};

}  // namespace

platform::HttpRequest RequestSender::BuildRequest(const std::string& url, const EncryptionData& data,
                                                  double timeoutSeconds) {
  platform::HttpRequest r;
  r.method = platform::HttpRequest::Method::Post;
  r.url = url;
  r.body = data.strData;
  r.timeoutSeconds = timeoutSeconds;
  r.headers.emplace_back("Content-Type", "application/json");
  if (data.IsEncrypted()) {
    r.headers.emplace_back(kEnvelopeVersionHeader, kEnvelopeVersion);
    r.headers.emplace_back(kEnvelopeRsaHeader, data.rsaEncKey);
    r.headers.emplace_back(kEnvelopeSignHeader, data.sign);
    r.headers.emplace_back(kEnvelopeTimestampHeader, data.strStamp);
  }
  return r;
}

void RequestSender::Send(platform::HttpRequest request, std::function<void(SendOutcome)> done) {
  framework::Util::LogDebug("NetRequest", "send", request.url);
  bridge::Loom::RunAsync([request = std::move(request), done = std::move(done)]() mutable {
    platform::HttpResponse response = platform::HttpClient::Default().Perform(request);
    SendOutcome outcome;
    outcome.httpStatus = response.status;
    if (response.IsSuccess()) {
      outcome.body = std::move(response.body);
    } else {
      outcome.error = response.completed ? "HTTP status " + std::to_string(response.status) : response.error;
      framework::Util::LogWarning("NetRequest", "failed", request.url, response.status, outcome.error);
    }
    bridge::Loom::QueueOnMainThread(
        [done = std::move(done), outcome = std::move(outcome)]() mutable { done(std::move(outcome)); });
  });
}

platform::Routine RequestSender::DoSendRequest(std::string url, EncryptionData data,
                                               std::function<void(std::optional<std::string>)> onResponse,
                                               std::shared_ptr<RequestStatus> status, bool requestingTips,
                                               double timeoutSeconds) {
  if (!status) status = std::make_shared<RequestStatus>();
  status->isRequesting = true;
  bool tipsShown = requestingTips && status->showWaiting;
  if (tipsShown) status->showWaiting();

  auto pending = std::make_shared<Pending>();
  if (data.strData.empty()) {
    // The envelope could not be built (a text that is not valid UTF-8): nothing is sent, and
    // the request ends as one that got no answer.
    framework::Util::LogWarning("NetRequest", "not sent: the request could not be written", url);
    pending->done = true;
  } else {
    Send(BuildRequest(url, data, timeoutSeconds), [pending](SendOutcome o) {
      pending->outcome = std::move(o);
      pending->done = true;
    });
  }
  // The condition holds a plain pointer: the frame keeps `pending` alive, and g++ 12 mishandles
  // non-trivial captures in a temporary awaited object.
  Pending* waiting = pending.get();
  co_await platform::WaitUntil([waiting] { return waiting->done; });

  if (tipsShown && status->hideWaiting) status->hideWaiting();
  status->isRequesting = false;
  if (!pending->outcome.body) status->lastErrorResponseCode = pending->outcome.httpStatus;
  if (onResponse) onResponse(std::move(pending->outcome.body));
}

}  // namespace dd::account::net

// Sending an envelope: the HTTP request runs on the bridge's worker pool and its outcome comes
// back through the main-thread queue, so no frame ever waits for the network. Request bodies,
// headers and answers are never logged; with the shell's logging on, the address of each
// request is, and on failure its HTTP status and error text.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/net/envelope.h"
#include "platform/net/http.h"
#include "platform/routine.h"

namespace dd::account::net {

constexpr double kRequestTimeoutSeconds = 15.0;
constexpr double kFormRequestTimeoutSeconds = 30.0;

struct SendOutcome {
  // The answer's body when the request succeeded (a 2xx status), none otherwise.
  std::optional<std::string> body;
  // The HTTP status, 0 when no answer arrived.
  long httpStatus = 0;
  std::string error;
};

// The state a client keeps around its requests: the requesting mark, the status of the last
// failed request, and the waiting screen to show while one runs.
struct RequestStatus {
  bool isRequesting = false;
  long lastErrorResponseCode = 0;
  std::function<void()> showWaiting;
  std::function<void()> hideWaiting;
};

class RequestSender {
 public:
  // The POST of an envelope: the body as raw UTF-8 with "Content-Type: application/json",
  // then the four envelope headers when it is encrypted.
  static platform::HttpRequest BuildRequest(const std::string& url, const EncryptionData& data,
                                            double timeoutSeconds = kRequestTimeoutSeconds);

  // Performs the request off the main thread; `done` runs on the main thread, exactly once.
  static void Send(platform::HttpRequest request, std::function<void(SendOutcome)> done);

  // The sender routine of the clients: marks the status as requesting (showing the waiting
  // screen when asked), sends, waits for the outcome over frames, clears the mark, records
  // the status of a failure and ends with onResponse(body or none).
  static platform::Routine DoSendRequest(std::string url, EncryptionData data,
                                         std::function<void(std::optional<std::string>)> onResponse,
                                         std::shared_ptr<RequestStatus> status, bool requestingTips,
                                         double timeoutSeconds = kRequestTimeoutSeconds);
};

}  // namespace dd::account::net

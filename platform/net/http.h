// HTTP client on libcurl, in the network library (dd_platform_net) that only the shell links. A
// request is performed synchronously on the calling thread, so it belongs on a worker thread,
// never on the main thread (the net layer runs it on the bridge's thread pool and delivers the
// answer through the main-thread queue).
//
// Transport rules, always on: certificates and host names are verified; plain http:// is sent
// only to loopback addresses (tests and local tools); redirects are not followed; only http and
// https are spoken. Nothing of a request or its answer is logged here.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/web_address.h"

namespace dd::platform {

struct HttpRequest {
  enum class Method { Get, Post };
  Method method = Method::Get;
  std::string url;
  // Sent in this order.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The whole request may take this long (connecting included).
  double timeoutSeconds = 15.0;
  // Above 0: an answer whose body grows past this many bytes is cut off and fails.
  std::size_t maxBodyBytes = 0;
};

struct HttpResponse {
  // True when an HTTP answer arrived (whatever its status); false on a transport failure,
  // a time-out or a refused address.
  bool completed = false;
  // The HTTP status, 0 when no answer arrived.
  long status = 0;
  std::string body;
  // Response headers in arrival order, names as sent.
  std::vector<std::pair<std::string, std::string>> headers;
  // Why the request failed; empty on completion.
  std::string error;

  bool IsSuccess() const { return completed && status >= 200 && status < 300; }
  // First header with this name, compared ignoring case; empty when absent.
  std::string Header(const std::string& name) const;
};

struct HttpSettings {
  // A file of trusted certificate authorities (PEM) used instead of the system's; empty = system.
  std::string caFile;
};

// Whether requests may go to this address: https:// anywhere, http:// only to loopback hosts
// (localhost, 127.0.0.0/8, ::1; IsLoopbackHost of web_address.h). Anything else, or an address
// that libcurl cannot parse, is refused; the address is read by the same parser that sends it.
bool IsAllowedRequestUrl(const std::string& url);

// Percent-encodes a form value (application/x-www-form-urlencoded, spaces as %20).
std::string UrlEncode(const std::string& value);

class HttpClient {
 public:
  explicit HttpClient(HttpSettings settings = {}) : settings_(std::move(settings)) {}
  // Performs the request; blocks until it completes, fails or times out. Thread-safe.
  HttpResponse Perform(const HttpRequest& request) const;

  // The process-wide settings that Default() uses; set once at start-up.
  static void SetDefaultSettings(HttpSettings settings);
  static HttpClient Default();

 private:
  HttpSettings settings_;
};

}  // namespace dd::platform

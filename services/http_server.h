// The services' HTTP server on libmicrohttpd: one event thread reads and writes every connection,
// and a request reaches a worker only once it has fully arrived, so slow or idle clients never
// hold the workers that serve the others. Every resource a client can take is bounded: the
// body (whatever its framing), the headers, the time a whole request may take to arrive, the
// time a kept-alive connection may idle, the connections in all and per client address, and the
// queue of each worker lane. Routes run on one of two lanes: the general one, and the hashing
// lane for the routes that hash a password, so hashing never delays polls, claims or wallets.
//
//   HttpServer server(limits, metrics);
//   server.Route("POST", "/hpay/sys/login", Lane::Hashing, handler, busy);
//   server.Start("127.0.0.1", 0, error);   // then server.Port()
//   server.Stop(grace);                     // stops accepting, finishes every request, closes
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace dd::services {

class Metrics;

struct HttpRequest {
  std::string method;
  std::string path;  // decoded, without the query
  std::string body;
  std::string clientAddress;
  std::vector<std::pair<std::string, std::string>> headers;
  std::multimap<std::string, std::string> params;  // the query and an url-encoded form body
  std::vector<std::string> matches;                // a pattern route's groups, [0] the whole path

  // The first header of that name (ignoring case), or "".
  std::string Header(const std::string& name) const;
  bool HasParam(const std::string& name) const { return params.count(name) > 0; }
  std::string Param(const std::string& name) const;
};

struct HttpResponse {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  std::vector<std::pair<std::string, std::string>> headers;
  int resultCode = 0;  // the envelope's code, for the metrics; 0: the status

  void SetContent(std::string content, std::string type) {
    body = std::move(content);
    contentType = std::move(type);
  }
  void SetHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

enum class Lane : int { General = 0, Hashing = 1 };

struct HttpLimits {
  std::size_t maxBodyBytes = 64 * 1024;
  std::size_t maxHeaderBytes = 32 * 1024;
  std::chrono::milliseconds requestDeadline{10000};  // from the first byte to the whole body
  int idleSeconds = 5;                               // a kept-alive connection without a request
  unsigned maxConnections = 4096;
  unsigned maxConnectionsPerAddress = 256;
  unsigned listenBacklog = 1024;
  unsigned generalWorkers = 4;
  unsigned hashingWorkers = 2;
  std::size_t generalQueue = 4096;  // requests waiting for a worker, beyond which a lane is busy
  std::size_t hashingQueue = 256;
};

class HttpServer {
 public:
  HttpServer(HttpLimits limits, Metrics& metrics);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // `path` matches exactly; a pattern route matches the whole path against a regular expression.
  // `busy` answers in place of `handler` when the lane's queue is full (empty: HTTP 503).
  void Route(const std::string& method, const std::string& path, Lane lane, HttpHandler handler,
             HttpHandler busy = {});
  void PatternRoute(const std::string& method, const std::string& pattern, Lane lane, HttpHandler handler);
  // Runs on the worker before every route; true when it answered in the route's place.
  void SetPreRouting(std::function<bool(const HttpRequest&, HttpResponse&)> hook);
  // The metrics' route label of a request (pattern routes are labelled by their prefix).
  void SetLabel(const std::string& pattern, std::string label);

  bool Start(const std::string& bindAddress, int port, std::string& error);
  int Port() const { return port_; }
  // Stops accepting; the requests queued, running or arriving on open connections are answered
  // for up to `grace`, later ones with 503; then every connection is closed. Idempotent.
  void Stop(std::chrono::milliseconds grace);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace dd::services

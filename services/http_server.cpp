// The services' HTTP server: libmicrohttpd's event thread owns the sockets, whole requests go to
// the worker lanes, and a watchdog closes connections whose request takes too long to arrive.
#include "services/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "platform/warm_pool.h"
#include "services/metrics.h"

namespace dd::services {

namespace {

using Clock = std::chrono::steady_clock;

// Equality without regard to ASCII case, as HTTP header names need. The bytes go through unsigned
// char because tolower is undefined for negative values.
bool SameText(const std::string& a, const char* b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The value 0 to 15 of a hex digit in either case, or -1, which FormDecode takes as a sign to
// leave the '%' alone.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes form text: "a%2Fb+c" becomes "a/b c". A '%' without two hex digits after it is kept as
// it stands, so "100%" and "%zz" come out unchanged.
std::string FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Adds the decoded pairs to what `out` already holds. Splitting comes before decoding, so an
// encoded '&' or '=' stays inside its value. "a=1&&b" gives a = "1" and b = "", and "a=b=c" gives
// a = "b=c", since only the first '=' divides.
void ParseForm(std::string_view text, std::multimap<std::string, std::string>& out) {
  while (!text.empty()) {
    std::size_t amp = text.find('&');
    std::string_view pair = text.substr(0, amp);
    if (!pair.empty()) {
      std::size_t eq = pair.find('=');
      out.emplace(FormDecode(pair.substr(0, eq)), eq == std::string_view::npos ? "" : FormDecode(pair.substr(eq + 1)));
    }
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp + 1);
  }
}

// The numeric address without the port, so connections from one host share one entry in the
// address count. A null address or another family gives an empty string.
std::string AddressText(const sockaddr* addr) {
  char text[INET6_ADDRSTRLEN] = "";
  if (addr && addr->sa_family == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text, sizeof text);
  else if (addr && addr->sa_family == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text, sizeof text);
  return text;
}

}  // namespace

// The first header of that name wins when it was sent more than once; a missing header and an
// empty one both give "".
std::string HttpRequest::Header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (SameText(k, name.c_str())) return v;
  return "";
}

// Query arguments and form fields share one multimap, so a name may come from either. Missing and
// empty look alike to the caller.
std::string HttpRequest::Param(const std::string& name) const {
  auto it = params.find(name);
  return it == params.end() ? "" : it->second;
}

namespace {

struct RouteEntry {
  std::string method;
  std::string path;  // exact routes
  std::regex pattern;
  bool isPattern = false;
  std::string label;
  Lane lane = Lane::General;
  HttpHandler handler;
  HttpHandler busy;
};

// One connection, as the watchdog and the address count see it.
struct Connection {
  int fd = -1;
  std::string address;
  Clock::time_point readingSince;
  bool reading = true;  // waiting for (the rest of) a request, not for its answer
  bool reaped = false;
};

// One request, from its headers to its answer.
struct Exchange {
  Connection* connection = nullptr;
  HttpRequest request;
  HttpResponse response;
  // Points into the server's route list. Each entry is held by its own unique_ptr, so its address
  // survives growth of the list.
  const RouteEntry* route = nullptr;
  Clock::time_point start;
  int early = 0;           // a status answered before the body is read (400, 413)
  bool dispatched = false;
  // Set by a worker and read by the event thread. It is the signal that the response is complete
  // and may be queued.
  std::atomic<bool> answered{false};
};

struct LaneState {
  std::unique_ptr<platform::WarmPool> pool;
  std::atomic<std::size_t> depth{0};  // queued and running
  std::size_t cap = 0;
};

}  // namespace

struct HttpServer::Impl {
  // The state shared by the event thread, the workers and the watchdog. The routes and the
  // pre-routing hook are read without a lock, so they must be in place before Start.
  HttpLimits limits;
  Metrics& metrics;
  std::vector<std::unique_ptr<RouteEntry>> routes;
  std::function<bool(const HttpRequest&, HttpResponse&)> preRouting;
  // Indexed by the value of Lane. The constructor gives slot 0 the general limits and slot 1 the
  // hashing limits, so the order of the enum has to match.
  std::array<LaneState, 2> lanes;
  MHD_Daemon* daemon = nullptr;

  std::mutex mutex;  // the connections and the address counts
  std::set<Connection*> connections;
  std::unordered_map<std::string, unsigned> perAddress;
  std::atomic<int> exchanges{0};  // requests begun and not yet completed
  std::atomic<int> inflight{0};   // requests handed to a lane whose worker has not finished
  std::atomic<bool> refusing{false};

  std::thread watchdog;
  std::mutex watchMutex;
  std::condition_variable watchWake;
  bool watchStop = false;

  Impl(HttpLimits l, Metrics& m) : limits(l), metrics(m) {}

  // Tries the routes in the order they were registered and takes the first match, so an earlier
  // pattern hides a later one. A known path with another method finds nothing and is answered with
  // 404. For both kinds of route, the first entry of `matches` is the whole path.
  const RouteEntry* Find(HttpRequest& req) const {
    for (const auto& r : routes) {
      if (r->method != req.method) continue;
      if (!r->isPattern) {
        if (r->path == req.path) {
          req.matches = {req.path};
          return r.get();
        }
        continue;
      }
      std::smatch m;
      // regex_match needs the whole path to fit the pattern, so a pattern needs no anchors.
      if (std::regex_match(req.path, m, r->pattern)) {
        req.matches.assign(m.begin(), m.end());
        return r.get();
      }
    }
    return nullptr;
  }

  // Wakes about five times a second, so a connection may outlive its deadline by some 200 ms. The
  // connection mutex is held during the pass, which keeps Notify from deleting a Connection while
  // it is looked at.
  void Watch() {
    std::unique_lock lock(watchMutex);
    while (!watchStop) {
      watchWake.wait_for(lock, std::chrono::milliseconds(200));
      auto now = Clock::now();
      std::lock_guard connLock(mutex);
      for (Connection* c : connections) {
        // A connection whose request is being answered is left alone, however long the worker
        // takes. `reaped` keeps one that is already shut down from being counted again before the
        // event thread removes it.
        if (!c->reading || c->reaped || now - c->readingSince < limits.requestDeadline) continue;
        // The event thread then sees the end of the stream and closes the connection itself.
        ::shutdown(c->fd, SHUT_RDWR);
        c->reaped = true;
        metrics.Refusal("request_deadline");
      }
    }
  }

  // Only tests the limits; the counting happens in Notify once the connection has started. With a
  // limit of 2 per address, the third simultaneous connection is refused.
  static MHD_Result Accept(void* cls, const sockaddr* addr, socklen_t) {
    auto* self = static_cast<Impl*>(cls);
    std::lock_guard lock(self->mutex);
    auto it = self->perAddress.find(AddressText(addr));
    if (it != self->perAddress.end() && it->second >= self->limits.maxConnectionsPerAddress) {
      self->metrics.Refusal("connections_per_address");
      return MHD_NO;
    }
    if (self->connections.size() >= self->limits.maxConnections) {
      self->metrics.Refusal("connections");
      return MHD_NO;
    }
    return MHD_YES;
  }

  static void Notify(void* cls, MHD_Connection* conn, void** socketContext, MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<Impl*>(cls);
    std::lock_guard lock(self->mutex);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      // Owned by the library's socket context from here on and deleted in the closing branch
      // below. The set holds a plain pointer, so it is erased there before the delete.
      auto* c = new Connection;
      const MHD_ConnectionInfo* fd = MHD_get_connection_info(conn, MHD_CONNECTION_INFO_CONNECTION_FD);
      const MHD_ConnectionInfo* addr = MHD_get_connection_info(conn, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
      c->fd = fd ? fd->connect_fd : -1;
      c->address = addr ? AddressText(addr->client_addr) : "";
      c->readingSince = Clock::now();
      self->connections.insert(c);
      ++self->perAddress[c->address];
      *socketContext = c;
    } else if (auto* c = static_cast<Connection*>(*socketContext)) {
      self->connections.erase(c);
      auto it = self->perAddress.find(c->address);
      // An address leaves the map with its last connection, so the map does not grow with every
      // address ever seen.
      if (it != self->perAddress.end() && --it->second == 0) self->perAddress.erase(it);
      delete c;
      *socketContext = nullptr;
    }
  }

  // Runs when a request ends, whether it was answered or broken off, and balances the count raised
  // in Access. The Exchange must not be used after it.
  static void Completed(void* cls, MHD_Connection*, void** requestContext, MHD_RequestTerminationCode) {
    auto* self = static_cast<Impl*>(cls);
    auto* ex = static_cast<Exchange*>(*requestContext);
    if (!ex) return;
    {
      std::lock_guard lock(self->mutex);
      if (ex->connection) {
        // The connection may be kept open for another request, so the deadline starts anew here
        // and also covers the idle time before the next request.
        ex->connection->reading = true;
        ex->connection->readingSince = Clock::now();
      }
    }
    delete ex;
    *requestContext = nullptr;
    --self->exchanges;
  }

  static MHD_Result Queue(MHD_Connection* conn, const HttpResponse& res, bool close) {
    // The body is copied because the response object may be gone before the last byte is sent:
    // Completed deletes the Exchange, and a refusal lives on the stack of Access.
    MHD_Response* r = MHD_create_response_from_buffer(res.body.size(), const_cast<char*>(res.body.data()),
                                                      MHD_RESPMEM_MUST_COPY);
    if (!r) return MHD_NO;
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, res.contentType.c_str());
    for (const auto& [k, v] : res.headers) MHD_add_response_header(r, k.c_str(), v.c_str());
    // While the server stops, or when a body was left unread, the client is told not to reuse the
    // connection.
    if (close) MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
    MHD_Result ok = MHD_queue_response(conn, static_cast<unsigned>(res.status), r);
    // Drops only this function's reference; the library keeps its own until the answer has been
    // sent.
    MHD_destroy_response(r);
    return ok;
  }

  static MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    static_cast<HttpRequest*>(cls)->headers.emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
  }
  static MHD_Result CollectQuery(void* cls, MHD_ValueKind, const char* key, const char* value) {
    static_cast<HttpRequest*>(cls)->params.emplace(key ? key : "", value ? value : "");
    return MHD_YES;
  }

  // The headers have arrived: refuses what cannot be a sound request before any body is read.
  int Screen(const HttpRequest& req) {
    int lengths = 0;
    bool chunked = false;
    std::string length;
    for (const auto& [k, v] : req.headers) {
      if (SameText(k, "Content-Length")) {
        ++lengths;
        length = v;
      } else if (SameText(k, "Transfer-Encoding")) {
        chunked = true;
      }
    }
    // Two lengths, or a length beside chunked framing, let two readers see two requests.
    if (lengths > 1 || (lengths == 1 && chunked)) {
      metrics.Refusal("ambiguous_length");
      return 400;
    }
    if (lengths == 1) {
      // Only digits pass, so signs and lists are refused before stoull, which would turn "-1" into
      // a huge number. At most 18 digits always fit in 64 bits, so stoull cannot throw for
      // overflow.
      if (length.empty() || length.size() > 18 || !std::all_of(length.begin(), length.end(), ::isdigit)) {
        metrics.Refusal("ambiguous_length");
        return 400;
      }
      // A declared length equal to the bound is allowed. A chunked request declares none, so its
      // size is checked in Access as the pieces arrive.
      if (std::stoull(length) > limits.maxBodyBytes) {
        metrics.Refusal("body_too_large");
        return 413;
      }
    }
    return 0;
  }

  MHD_Result Answer(MHD_Connection* conn, Exchange& ex) {
    const std::string label = ex.route ? ex.route->label : "unmatched";
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - ex.start);
    // The application's result code goes before the HTTP status in the metrics, since application
    // errors travel in a 200 answer and would otherwise count as successes. The time runs from the
    // arrival of the headers to this point.
    metrics.Request(label, ex.response.resultCode ? ex.response.resultCode : ex.response.status, micros);
    return Queue(conn, ex.response, refusing.load());
  }

  // Runs on the event thread and either fills in an answer at once or hands the request to a
  // worker. Access tells the two apart by `answered`.
  void Dispatch(MHD_Connection* conn, Exchange& ex) {
    LaneState& lane = lanes[static_cast<int>(ex.route->lane)];
    if (refusing.load()) {
      ex.response.status = 503;
      ex.response.SetContent("The service is stopping", "text/plain");
      ex.answered = true;
      return;
    }
    // Only the event thread raises the depth, and workers merely lower it, so nothing can slip in
    // between this test and the increment. With 4 workers and a queue of 16 the cap is 20, and a
    // request that finds 20 there is turned away.
    if (lane.depth.load() >= lane.cap) {
      metrics.Refusal(ex.route->lane == Lane::Hashing ? "hashing_busy" : "busy");
      if (ex.route->busy) {
        // The route's own busy answer runs on the event thread, without the pre-routing hook, so
        // it should be quick and must not block.
        ex.route->busy(ex.request, ex.response);
      } else {
        ex.response.status = 503;
        ex.response.SetContent("The service is busy", "text/plain");
      }
      ex.answered = true;
      return;
    }
    ++lane.depth;
    ++inflight;
    ex.dispatched = true;
    // Suspended before the job is submitted; otherwise a fast worker could resume the connection
    // before it was suspended. From here until the resume, the worker has the request and response
    // to itself.
    MHD_suspend_connection(conn);
    Exchange* p = &ex;
    lane.pool->Submit([this, conn, p, &lane] {
      try {
        // The hook runs on the worker, ahead of the handler. When it returns true, it has supplied
        // the answer and the handler is skipped.
        if (!preRouting || !preRouting(p->request, p->response)) p->route->handler(p->request, p->response);
      } catch (const std::exception&) {
        // Starts from an empty response, so that headers or a body the handler had already set do
        // not leak into the error answer.
        p->response = HttpResponse{};
        p->response.status = 500;
        p->response.SetContent("The service failed", "text/plain");
      }
      --lane.depth;
      // Set before the resume, because the event thread looks at it when it calls Access again.
      // After the resume `p` must not be touched: the event thread may already have answered and
      // deleted the Exchange.
      p->answered = true;
      MHD_resume_connection(conn);
      // Counted down here, not when the answer is queued: a client that hung up meanwhile has
      // its connection closed without another call of the handler.
      --inflight;
    });
  }

  // The library calls this several times for one request: first with the headers only, then once
  // per piece of body, then with an upload size of 0 at the end, and again after a worker has
  // resumed the connection. The request context carries the Exchange from call to call, and a null
  // context marks the first.
  static MHD_Result Access(void* cls, MHD_Connection* conn, const char* url, const char* method, const char*,
                           const char* upload, size_t* uploadSize, void** requestContext) {
    auto* self = static_cast<Impl*>(cls);
    auto* ex = static_cast<Exchange*>(*requestContext);
    if (!ex) {
      ex = new Exchange;
      *requestContext = ex;
      ++self->exchanges;
      ex->start = Clock::now();
      const MHD_ConnectionInfo* info = MHD_get_connection_info(conn, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
      // The Connection that Notify stored for this socket; it supplies the client address and the
      // flag the watchdog reads.
      ex->connection = info ? static_cast<Connection*>(info->socket_context) : nullptr;
      ex->request.method = method ? method : "";
      ex->request.path = url ? url : "";
      if (ex->connection) ex->request.clientAddress = ex->connection->address;
      MHD_get_connection_values(conn, MHD_HEADER_KIND, &CollectHeader, &ex->request);
      MHD_get_connection_values(conn, MHD_GET_ARGUMENT_KIND, &CollectQuery, &ex->request);
      if (int status = self->Screen(ex->request)) {
        HttpResponse refusal;
        refusal.status = status;
        refusal.SetContent(status == 413 ? "The request body is too large" : "Bad request", "text/plain");
        self->metrics.Request("unmatched", status, std::chrono::microseconds(0));
        // Answered before the body is read, so the connection is closed: unread body bytes could
        // otherwise be taken for the next request.
        return Queue(conn, refusal, true);
      }
      return MHD_YES;
    }
    if (*uploadSize > 0) {
      if (ex->request.body.size() + *uploadSize > self->limits.maxBodyBytes) {
        // A chunked body past the bound: the connection is closed without reading the rest.
        self->metrics.Refusal("body_too_large");
        return MHD_NO;
      }
      // Setting the size to 0 afterwards tells the library that the whole piece was taken; what is
      // left over would be offered again.
      ex->request.body.append(upload, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    // Entered once, when the whole request is there. The call after a resume finds `dispatched`
    // set, skips the block and goes on to queue the worker's answer.
    if (!ex->dispatched && !ex->answered) {
      {
        // From here the time belongs to the service and not to the client, so the watchdog has to
        // stop measuring it. The lock is needed because the watchdog reads the flag on its own
        // thread.
        std::lock_guard lock(self->mutex);
        if (ex->connection) ex->connection->reading = false;
      }
      ex->route = self->Find(ex->request);
      if (!ex->route) {
        ex->response.status = 404;
        ex->response.SetContent("Not found", "text/plain");
        ex->answered = true;
      } else {
        // The media type is 33 characters long, so the cut drops a trailing part such as ";
        // charset=UTF-8" before comparing. Form fields join the query arguments in `params`.
        if (SameText(ex->request.Header("Content-Type").substr(0, 33), "application/x-www-form-urlencoded"))
          ParseForm(ex->request.body, ex->request.params);
        self->Dispatch(conn, *ex);
      }
      if (!ex->answered) return MHD_YES;  // suspended until a worker has answered
    }
    if (!ex->answered) return MHD_YES;
    ex->dispatched = false;
    return self->Answer(conn, *ex);
  }
};

HttpServer::HttpServer(HttpLimits limits, Metrics& metrics) : impl_(std::make_unique<Impl>(limits, metrics)) {
  // The cap covers running and waiting requests together, as the depth does.
  impl_->lanes[0].cap = limits.generalQueue + limits.generalWorkers;
  impl_->lanes[1].cap = limits.hashingQueue + limits.hashingWorkers;
  impl_->lanes[0].pool = std::make_unique<platform::WarmPool>(std::max(1u, limits.generalWorkers));
  impl_->lanes[1].pool = std::make_unique<platform::WarmPool>(std::max(1u, limits.hashingWorkers));
  // The gauges keep a plain pointer to the server's state, so they must not be read once the
  // server is destroyed. The connection gauge also takes the connection mutex, so it must not be
  // read by code that holds it.
  Impl* raw = impl_.get();
  metrics.Gauge("deepdelve_general_queue_depth", "Requests queued or running on the general workers.",
                [raw] { return static_cast<double>(raw->lanes[0].depth.load()); });
  metrics.Gauge("deepdelve_hashing_queue_depth", "Requests queued or running on the password hashing workers.",
                [raw] { return static_cast<double>(raw->lanes[1].depth.load()); });
  metrics.Gauge("deepdelve_open_connections", "Open client connections.", [raw] {
    std::lock_guard lock(raw->mutex);
    return static_cast<double>(raw->connections.size());
  });
}

HttpServer::~HttpServer() { Stop(std::chrono::milliseconds(0)); }

// Matches the path exactly, with the path as its metrics label. Without a `busy` handler, a full
// lane is answered with a plain 503.
void HttpServer::Route(const std::string& method, const std::string& path, Lane lane, HttpHandler handler,
                       HttpHandler busy) {
  auto r = std::make_unique<RouteEntry>();
  r->method = method;
  r->path = path;
  r->label = path;
  r->lane = lane;
  r->handler = std::move(handler);
  r->busy = std::move(busy);
  impl_->routes.push_back(std::move(r));
}

// The label starts out as the pattern text, which is how SetLabel finds the route afterwards.
// These routes have no busy handler of their own.
void HttpServer::PatternRoute(const std::string& method, const std::string& pattern, Lane lane, HttpHandler handler) {
  auto r = std::make_unique<RouteEntry>();
  r->method = method;
  r->pattern = std::regex(pattern);
  r->isPattern = true;
  r->label = pattern;
  r->lane = lane;
  r->handler = std::move(handler);
  impl_->routes.push_back(std::move(r));
}

// Gives a pattern route a readable metrics label. It looks for the label PatternRoute set, so the
// route must be registered first, and once renamed it is no longer found by its pattern.
void HttpServer::SetLabel(const std::string& pattern, std::string label) {
  for (auto& r : impl_->routes)
    if (r->isPattern && r->label == pattern) r->label = label;
}

void HttpServer::SetPreRouting(std::function<bool(const HttpRequest&, HttpResponse&)> hook) {
  impl_->preRouting = std::move(hook);
}

bool HttpServer::Start(const std::string& bindAddress, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (::getaddrinfo(bindAddress.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    error = "cannot listen on " + bindAddress + ":" + service + ": not an address";
    return false;
  }
  sockaddr_storage addr{};
  // Copied out because the result list is freed before the daemon starts. Only the first address
  // found is used.
  std::memcpy(&addr, found->ai_addr, found->ai_addrlen);
  bool v6 = found->ai_family == AF_INET6;
  ::freeaddrinfo(found);

  // Suspending needs its own flag, and the inter-thread channel lets a worker's resume wake the
  // event thread out of its wait.
  unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC;
  if (v6) flags |= MHD_USE_IPv6;
  const HttpLimits& l = impl_->limits;
  impl_->daemon = MHD_start_daemon(
      flags, static_cast<uint16_t>(port), &Impl::Accept, impl_.get(), &Impl::Access, impl_.get(),
      MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&addr), MHD_OPTION_CONNECTION_LIMIT,
      static_cast<unsigned>(l.maxConnections + 16), MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(l.idleSeconds),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, l.maxHeaderBytes, MHD_OPTION_LISTEN_BACKLOG_SIZE, l.listenBacklog,
      MHD_OPTION_NOTIFY_CONNECTION, &Impl::Notify, impl_.get(), MHD_OPTION_NOTIFY_COMPLETED, &Impl::Completed,
      impl_.get(), MHD_OPTION_END);
  if (!impl_->daemon) {
    error = "cannot listen on " + bindAddress + ":" + service;
    return false;
  }
  // Asks for the port actually bound, since port 0 lets the system choose one.
  const MHD_DaemonInfo* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info ? info->port : port;
  impl_->watchdog = std::thread([raw = impl_.get()] { raw->Watch(); });
  return true;
}

// Shuts down in steps: no new connections, then up to `grace` for requests under way, then refusal
// of new ones, and last the threads. It waits for running handlers even past the grace, so a
// handler that never returns would hold it up for good.
void HttpServer::Stop(std::chrono::milliseconds grace) {
  Impl& s = *impl_;
  // Makes a second call harmless, such as the destructor's after an explicit Stop.
  if (!s.daemon) return;
  // Quiescing stops accepting but keeps open connections served. The listening socket then belongs
  // to the caller, so it is closed here.
  MHD_socket listener = MHD_quiesce_daemon(s.daemon);
  if (listener != MHD_INVALID_SOCKET) ::close(listener);
  auto until = Clock::now() + grace;
  // Both counts are needed: a request still arriving has no worker yet, and a worker may still be
  // finishing after its client has gone.
  while (Clock::now() < until && (s.exchanges.load() > 0 || s.inflight.load() > 0))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Past the grace, new requests are refused; the ones on a worker still finish, since a
  // suspended connection cannot be closed. Each has resumed its connection when it is counted.
  s.refusing = true;
  while (s.inflight.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Answers being written get a moment to leave.
  auto flush = Clock::now() + std::chrono::milliseconds(200);
  while (Clock::now() < flush && s.exchanges.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Closes the connections that remain and joins the event thread; Notify and Completed still run
  // during this call, so the state they use must still be there.
  MHD_stop_daemon(s.daemon);
  s.daemon = nullptr;
  {
    std::lock_guard lock(s.watchMutex);
    // Set under the mutex, so the watchdog cannot test the flag, miss the wake-up and then go to
    // sleep.
    s.watchStop = true;
  }
  s.watchWake.notify_all();
  if (s.watchdog.joinable()) s.watchdog.join();
  for (auto& lane : s.lanes) lane.pool->Stop();
}

}  // namespace dd::services

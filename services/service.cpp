// Starting, faulting and stopping the service.
#include "services/service.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "services/context.h"
#include "services/routes.h"
#include "services/task_queue.h"

namespace dd::services {

namespace {

constexpr std::size_t kMaxBodyBytes = 64 * 1024;

bool IsLoopbackAddress(const std::string& address) {
  in_addr v4{};
  if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  return address == "::1" || address == "localhost";
}

// An address for pay pages and icons: https, or http on a loopback host. Without a trailing '/'.
std::optional<std::string> CheckPublicUrl(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  if (url.rfind("https://", 0) == 0) return url.size() > 8 ? std::optional(url) : std::nullopt;
  if (url.rfind("http://", 0) != 0) return std::nullopt;
  std::string host = url.substr(7, url.find('/', 7) == std::string::npos ? std::string::npos : url.find('/', 7) - 7);
  if (!host.empty() && host.front() == '[') {
    host = host.substr(1, host.find(']') - 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return IsLoopbackAddress(host) ? std::optional(url) : std::nullopt;
}

// An IPv6 address needs brackets in a URL, or its colons would run into the port's: "::1" becomes
// "[::1]".
std::string HostForUrl(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

bool MakePrivateDir(const std::filesystem::path& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    error = "cannot make the folder " + dir.string();
    return false;
  }
  ::chmod(dir.c_str(), S_IRWXU);
  return true;
}

// Takes the folder's lock file for the life of the process: one service per data folder.
int LockFolder(const DataLayout& layout, std::string& error) {
  // Close-on-exec matters for the lock too: a flock belongs to the open file, so a child program
  // that inherited the descriptor could keep the folder locked after the service ended.
  int fd = ::open(layout.Lock().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    error = "cannot open the lock file " + layout.Lock().string();
    return -1;
  }
  // Non-blocking, so a second service reports the conflict at once instead of hanging until the
  // first one ends.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    error = "the data folder " + layout.dir.string() +
            " is in use by another service process; give each process a data folder of its own";
    return -1;
  }
  return fd;
}

// The open lock file; closing it releases the lock.
struct FolderLock {
  int fd = -1;
  ~FolderLock() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// Members are destroyed in reverse order, so the server goes before the context its handlers refer
// to. The thread must already be joined by then, which Service's destructor ensures through Stop.
struct Service::Impl {
  FolderLock lock;  // declared first: released after everything else is closed
  ServiceContext context;
  httplib::Server server;
  std::thread thread;
  int port = 0;

  // Guards the fault, its count and the stopping flag, which request threads read while
  // InjectFault and Stop write them.
  std::mutex faultMutex;
  std::condition_variable faultWake;
  Fault fault = Fault::None;
  int faultCount = -1;
  bool stopping = false;
  std::mutex stopMutex;  // one Stop at a time: only one of them may join

  // The fault to apply to this answer, counting it down.
  Fault TakeFault() {
    std::lock_guard lock(faultMutex);
    Fault f = fault;
    // With a count of 2 the first call leaves 1, and the second reaches 0 and clears the fault but
    // still returns it, so two answers are affected. A negative count is never decremented and
    // lasts until it is replaced.
    if (f != Fault::None && faultCount > 0 && --faultCount == 0) fault = Fault::None;
    return f;
  }

  // Runs before routing. Handled ends the request here, so under a fault no route handler runs and
  // no account or wallet data changes; Unhandled lets the request go on to its route.
  httplib::Server::HandlerResponse Inject(httplib::Response& res) {
    switch (TakeFault()) {
      case Fault::None: return httplib::Server::HandlerResponse::Unhandled;
      case Fault::Timeout: {
        // TakeFault has released the mutex by now, and the wait releases it while sleeping, so
        // other requests and Stop can still take it. Stop ends the delay early through the
        // predicate.
        std::unique_lock lock(faultMutex);
        faultWake.wait_for(lock, context.options.faultDelay, [this] { return stopping; });
        res.status = 503;
        res.set_content("late", "text/plain");
        break;
      }
      case Fault::ServerError:
        res.status = 503;
        res.set_content("Service Unavailable", "text/plain");
        break;
      case Fault::Garbage:
        res.status = 200;
        res.set_content("<html>\x01\x02 not an answer {", "application/json");
        break;
      case Fault::EmptyAnswer:
        res.status = 200;
        res.set_content("", "application/json");
        break;
    }
    return httplib::Server::HandlerResponse::Handled;
  }
};

std::unique_ptr<Service> Service::Start(ServiceOptions options, std::string& error) {
  if (options.dataDir.empty()) {
    error = "no data folder given";
    return nullptr;
  }
  DataLayout layout{options.dataDir};
  if (!MakePrivateDir(layout.dir, error) || !MakePrivateDir(layout.MailOutbox().parent_path(), error)) return nullptr;

  auto impl = std::make_unique<Impl>();
  auto& c = impl->context;
  // The options are moved from here; later steps must read c.options. The layout was built
  // beforehand and holds its own copy of the path.
  c.options = std::move(options);
  c.layout = layout;
  // Locked before the log, the database and the keys are opened, so that a second process is
  // turned away before it touches them.
  impl->lock.fd = LockFolder(layout, error);
  if (impl->lock.fd < 0) return nullptr;
  c.log = std::make_unique<ServiceLog>(c.options.logFile.empty() ? layout.Log() : c.options.logFile, c.options.logToStderr);
  c.store = Store::Open(layout.Database(), Store::OpenOptions{c.options.storeReaders, true}, error);
  if (!c.store) return nullptr;
  c.replay.Use(c.store.get());
  // A new data folder makes two RSA key pairs, the longest part of a first start: the receipt
  // key is made on a thread of its own meanwhile (the future waits for it on every way out).
  const int rsaBits = c.options.rsaBits;
  // The task captures copies and keeps its own reason text, because the main path may write to
  // `error` at the same time. That text is handed over only after get() below.
  auto receipts = std::async(std::launch::async, [layout, rsaBits] {
    std::string why;
    std::unique_ptr<ReceiptSigner> signer = ReceiptSigner::LoadOrCreate(layout, rsaBits, why);
    return std::make_pair(std::move(signer), why);
  });
  auto keys = LoadOrCreateKeys(layout, c.options.rsaBits, error);
  if (!keys) return nullptr;
  c.keys = std::move(*keys);
  c.mail = MakeMailHook(c.options.mailCommand, c.options.mailCommandTimeout, layout.MailOutbox(), *c.log);
  BackgroundSettings background;
  background.mailRetry = c.options.mailRetry;
  background.mailAttempts = c.options.mailAttempts;
  background.visitorIdleSeconds = c.options.visitorIdleSeconds;
  // The clock captures the context's address, which stays valid because the context lives in the
  // heap-allocated Impl and only the pointer to it is moved later.
  c.background = std::make_unique<Background>(*c.store, *c.mail, c.keys, *c.log, background,
                                              [ctx = &c] { return ctx->NowMillis(); });
  auto payment = PaymentData::Load(c.options.paymentDataDir, c.options.catalogueFile, error);
  if (!payment) return nullptr;
  c.payment = std::move(*payment);
  auto [signer, why] = receipts.get();
  c.receipts = std::move(signer);
  if (!c.receipts) {
    error = why;
    return nullptr;
  }
  if (!c.options.publicUrl.empty()) {
    auto url = CheckPublicUrl(c.options.publicUrl);
    if (!url) {
      error = "the public address must be https, or http on a loopback address";
      return nullptr;
    }
    c.publicUrl = *url;
  }
  impl->fault = c.options.fault;

  auto& server = impl->server;
  // hardware_concurrency may return 0 when the count is unknown; the floor of 2 covers that and
  // single-core machines.
  unsigned threads = c.options.threads > 0 ? static_cast<unsigned>(c.options.threads)
                                           : std::max(2u, std::thread::hardware_concurrency());
  server.new_task_queue = [threads] { return new WarmThreadPool(threads); };
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);
  server.set_keep_alive_timeout(2);
  server.set_tcp_nodelay(true);
  // The library's default shares the port with any later listener (SO_REUSEPORT); a second
  // service, or another program, must not receive a share of the requests. SO_REUSEADDR alone
  // still lets a restart bind while old connections linger; close-on-exec keeps the socket
  // from the mail command.
  server.set_socket_options([](int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::fcntl(sock, F_SETFD, FD_CLOEXEC);
  });
  // The handler and the listening thread hold this plain pointer because the unique_ptr is moved
  // into the Service below; the object itself stays where it is.
  Impl* raw = impl.get();
  server.set_pre_routing_handler([raw](const httplib::Request&, httplib::Response& res) { return raw->Inject(res); });

  RouteTable table(server, c);
  AddAccountRoutes(table, c);
  AddWalletRoutes(table, c);
  AddPaymentRoutes(table, c);
  AddPayPageRoutes(table, c);
  AddSandboxStoreRoutes(table, c);

  const std::string& bind = c.options.bindAddress;
  // Binding happens on the caller's thread, before the listening thread exists, so an occupied
  // port is reported as a failed Start. Both branches give -1 on failure, and port 0 yields the
  // port the system chose.
  impl->port = c.options.port == 0 ? server.bind_to_any_port(bind)
                                   : (server.bind_to_port(bind, c.options.port) ? c.options.port : -1);
  if (impl->port <= 0) {
    error = "cannot listen on " + bind + ":" + std::to_string(c.options.port);
    return nullptr;
  }
  impl->thread = std::thread([raw] { raw->server.listen_after_bind(); });
  // Gives the listening thread up to 5000 one-millisecond sleeps to come up, so that the caller
  // normally gets a service that is already running.
  for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  std::unique_ptr<Service> service(new Service(std::move(impl)));
  if (c.publicUrl.empty()) c.publicUrl = service->BaseUrl();
  std::string endpointError;
  WritePrivateFile(layout.Endpoint(), nlohmann::json{{"h5_tss_url", service->BaseUrl()}}.dump(2), endpointError);
  if (!IsLoopbackAddress(bind)) c.log->Warning("serving beyond loopback, on " + bind);
  if (!CheckPublicUrl(c.publicUrl)) c.log->Warning("pay pages are addressed over plain http beyond loopback");
  c.log->Info("serving on " + service->BaseUrl() + " with the data folder " + layout.dir.string());
  return service;
}

Service::Service(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Service::~Service() { Stop(); }

// A second caller waits on stopMutex until the first has joined, then finds the thread no longer
// joinable and returns.
void Service::Stop() {
  std::lock_guard stopLock(impl_->stopMutex);
  {
    std::lock_guard lock(impl_->faultMutex);
    if (!impl_->thread.joinable()) return;
    // Set under the mutex the delayed answers wait with, so none can miss the wake-up between
    // testing the flag and going to sleep. The wake-up must come before the join, which would
    // otherwise last until the fault delay ran out.
    impl_->stopping = true;
  }
  impl_->faultWake.notify_all();
  impl_->server.stop();
  if (impl_->thread.joinable()) {
    impl_->thread.join();
    impl_->context.log->Info("stopped");
  }
}

int Service::Port() const { return impl_->port; }

std::string Service::BaseUrl() const {
  return "http://" + HostForUrl(impl_->context.options.bindAddress) + ":" + std::to_string(impl_->port);
}

std::string Service::PublicUrl() const { return impl_->context.publicUrl; }

DataLayout Service::Layout() const { return impl_->context.layout; }

bool Service::DrainMail(std::chrono::milliseconds timeout) { return impl_->context.background->Drain(timeout); }

void Service::InjectFault(Fault fault, int count) {
  std::lock_guard lock(impl_->faultMutex);
  // A count of 0 means no answers, so it clears the fault; stored as it is, 0 would never be
  // counted down and the fault would last.
  impl_->fault = count == 0 ? Fault::None : fault;
  impl_->faultCount = count;
}

}  // namespace dd::services

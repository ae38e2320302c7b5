// The account, wallet and payment service: an HTTP server on cpp-httplib with its data in one
// SQLite file. It speaks the plain envelope for the account, catalogue and reward routes and the
// encrypted form envelope for the wallet, the payment configuration and the pay link, serves the
// hosted pay page and the sandbox store, makes its own RSA key pairs and envelope secrets at
// first start, and writes the envelope settings the client reads. It binds to loopback unless
// told otherwise.
//
//   std::string error;
//   auto service = Service::Start(options, error);   // serving on its own threads
//   service->BaseUrl();                              // "http://127.0.0.1:<port>"
//   service.reset();                                 // stops and joins
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dd::services {

// Faults the service can inject into every answer, for tests of its clients.
enum class Fault : int {
  None = 0,
  Timeout = 1,      // answer only after the fault delay (or when the service stops)
  ServerError = 2,  // HTTP 503
  Garbage = 3,      // HTTP 200 with a body that is not JSON
  EmptyAnswer = 4,  // HTTP 200 with an empty body
};

struct ServiceOptions {
  std::filesystem::path dataDir;
  std::string bindAddress = "127.0.0.1";
  int port = 0;     // 0: an ephemeral port
  int threads = 0;  // worker threads; 0: one per core
  int pbkdf2Iterations = 600000;
  int rsaBits = 2048;
  std::int64_t sessionLifetimeSeconds = 30LL * 24 * 3600;
  std::int64_t resetCodeLifetimeSeconds = 15 * 60;
  int resetCodeAttempts = 5;
  // How far an encrypted envelope's timestamp may be from the service's clock.
  std::int64_t envelopeWindowMillis = 5 * 60 * 1000;
  // The command that delivers reset mails: program and arguments, run without a shell, with
  // the message on its standard input. Empty: mails go to the outbox file of the data folder.
  std::vector<std::string> mailCommand;
  std::chrono::milliseconds mailCommandTimeout{10000};
  // The outbox's first pause before a failed mail is tried again (doubled per try) and the
  // number of tries before it is given up.
  std::chrono::milliseconds mailRetry{30000};
  int mailAttempts = 8;
  // Visitor accounts not seen for this long, holding no gems, orders or purchases, are removed.
  std::int64_t visitorIdleSeconds = 180LL * 24 * 3600;
  // Reader connections of the store beside its writer.
  int storeReaders = 4;
  // Unix milliseconds; empty: the system clock. Tests step their own.
  std::function<std::int64_t()> clock;
  // The shop's data: catalogue.json, guides.json, pay_apps.json and icons/ (empty: the data
  // folder shipped with the service); `catalogueFile` names another catalogue.
  std::filesystem::path paymentDataDir;
  std::filesystem::path catalogueFile;
  // The address under which clients reach the pay pages and icons ("https://..." behind a
  // TLS proxy); empty: BaseUrl(). Only https or http on a loopback address.
  std::string publicUrl;
  // Store product ids the sandbox store sells besides those of the catalogue.
  std::vector<std::string> sandboxProductIds;
  bool logToStderr = false;
  // The log file; empty: services.log in the data folder.
  std::filesystem::path logFile;
  std::chrono::milliseconds faultDelay{20000};
  Fault fault = Fault::None;
};

// Where the service keeps its files.
struct DataLayout {
  std::filesystem::path dir;
  std::filesystem::path Database() const { return dir / "services.sqlite"; }
  std::filesystem::path ServiceKey() const { return dir / "service_key.json"; }
  std::filesystem::path EnvelopeSettings() const { return dir / "envelope.json"; }
  std::filesystem::path Endpoint() const { return dir / "endpoint.json"; }
  std::filesystem::path MailOutbox() const { return dir / "mail" / "outbox.txt"; }
  std::filesystem::path Log() const { return dir / "services.log"; }
  // Held locked (flock) by the one service process using the folder.
  std::filesystem::path Lock() const { return dir / "services.lock"; }
  std::filesystem::path ReceiptKey() const { return dir / "receipt_key.pem"; }
  std::filesystem::path ReceiptPublicKey() const { return dir / "receipt_public_key.json"; }
};

class Service {
 public:
  // Opens (or creates) the data folder and starts serving on worker threads of its own.
  // Nothing, with the reason in `error`, when it cannot.
  static std::unique_ptr<Service> Start(ServiceOptions options, std::string& error);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Stops accepting, ends waiting faults, finishes the running answers and joins. Idempotent.
  void Stop();
  int Port() const;
  // "http://<bind address>:<port>", the base address of every route.
  std::string BaseUrl() const;
  // The base address of the pay pages and icons: the configured public address or BaseUrl().
  std::string PublicUrl() const;
  DataLayout Layout() const;

  // Waits until every queued mail was delivered, at most `timeout`; whether they were.
  bool DrainMail(std::chrono::milliseconds timeout);

  // Applies `fault` to the next `count` answers, or to all of them while `count` is negative;
  // Fault::None clears it.
  void InjectFault(Fault fault, int count = -1);

  struct Impl;

 private:
  explicit Service(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace dd::services

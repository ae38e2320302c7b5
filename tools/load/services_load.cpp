// services-load: the services under load on loopback, bounded in time and count. It starts the
// service in a temporary folder and runs, phase by phase: a trivial handler on the same server
// (the floor), the mixed load of the game's requests at 1, 16, 64 and 200 clients, and the
// hostile cases beside a mixed load (100 slow senders, a 1 GB chunked body, idle kept-alive
// sockets, 60 wrong-password clients; 15 header tricklers beside 1, 16, 64 and 200 clients). It
// prints per route the requests per second, p50 and p99, the errors, and the process's memory.
//
//   services-load [--seconds S] [--iterations N]     (defaults: 3 s a phase, 600000)
//   services-load --target http://127.0.0.1:PORT --envelope FILE [--seconds S] [--clients N]
//     runs only the mixed load, against services it did not start (a load balancer in front of
//     several processes, say), sealing with the clients' envelope file; loopback addresses only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/net/envelope.h"
#include "account/net/envelope_settings.h"
#include "account/net/response_reader.h"
#include "services/http_server.h"
#include "services/metrics.h"
#include "services/routes.h"
#include "services/service.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
using namespace dd::services;

constexpr int kProduct = 4242;
constexpr const char* kDevice = "6f9619ff-8b86-d011-b42d-00c04fc964ff";

// One kept-alive loopback connection speaking just enough HTTP/1.1 for the service's answers.
class Conn {
 public:
  explicit Conn(int port) : port_(port) {}
  ~Conn() { Close(); }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // The status and body of one exchange; status 0 on a transport failure.
  std::pair<int, std::string> Exchange(const std::string& request) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (fd_ < 0 && !Open()) return {0, ""};
      if (Send(request)) {
        auto r = Receive();
        if (r.first) return r;
      }
      Close();  // a kept-alive connection the service closed meanwhile: once more on a new one
    }
    return {0, ""};
  }

 private:
  bool Open() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval tv{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      Close();
      return false;
    }
    return true;
  }
  bool Send(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
      ssize_t n = ::send(fd_, text.data() + at, text.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
  std::pair<int, std::string> Receive() {
    std::string buf;
    char chunk[16384];
    std::size_t headEnd;
    while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return {0, ""};
      buf.append(chunk, static_cast<std::size_t>(n));
    }
    int status = std::atoi(buf.c_str() + 9);
    std::string head = buf.substr(0, headEnd);
    std::transform(head.begin(), head.end(), head.begin(), ::tolower);
    std::size_t at = head.find("content-length:");
    std::size_t length = at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 15, nullptr, 10);
    while (buf.size() < headEnd + 4 + length) {
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return {0, ""};
      buf.append(chunk, static_cast<std::size_t>(n));
    }
    if (head.find("connection: close") != std::string::npos) Close();
    return {status, buf.substr(headEnd + 4, length)};
  }
  int port_;
  int fd_ = -1;
};

std::string Post(const std::string& path, const std::string& body, const std::vector<std::pair<std::string, std::string>>& headers = {},
                 const char* type = "application/json") {
  std::string r = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type + "\r\n";
  for (const auto& [k, v] : headers) r += k + ": " + v + "\r\n";
  return r + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
std::string Get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

std::string PlainBody(json record) {
  record["basic"] = json{{"product_id", kProduct}};
  return json{{"requestData", record}, {"request_data", ""}, {"sign", ""}, {"timestamp", 0}}.dump();
}

std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string Sealed(const std::string& path, json parameters, const dd::account::net::EnvelopeSettings& settings) {
  parameters["basic"] = json{{"product_id", kProduct}};
  auto data = dd::account::net::EncryptedEnvelope(parameters, "{}", settings, NowMillis());
  if (!data) return "";
  return Post(path, data->strData,
              {{dd::account::net::kEnvelopeVersionHeader, dd::account::net::kEnvelopeVersion},
               {dd::account::net::kEnvelopeRsaHeader, data->rsaEncKey},
               {dd::account::net::kEnvelopeSignHeader, data->sign},
               {dd::account::net::kEnvelopeTimestampHeader, data->strStamp}});
}

int CodeOf(const std::string& body) {
  auto j = json::parse(body, nullptr, false);
  return j.is_object() ? j.value("code", 0) : 0;
}

// Latencies and errors by route, shared by the clients of a phase.
struct Tally {
  std::mutex mutex;
  std::map<std::string, std::vector<double>> micros;
  std::map<std::string, int> errors;
  void Add(const std::string& route, Clock::time_point start, bool ok) {
    double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    std::lock_guard lock(mutex);
    micros[route].push_back(us);
    if (!ok) ++errors[route];
  }
};

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

long ResidentKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return 0;
}

void Print(const std::string& phase, int clients, Tally& t, double seconds) {
  for (auto& [route, v] : t.micros) {
    std::size_t n = v.size();
    std::printf("%-26s %7d  %-40s %8zu %9.0f %9.2f %9.2f %6d\n", phase.c_str(), clients, route.c_str(), n,
                static_cast<double>(n) / seconds, Percentile(v, 0.5) / 1000, Percentile(v, 0.99) / 1000, t.errors[route]);
  }
  std::fflush(stdout);
}

struct LoadAccount {
  std::string id;
  std::string email;
};

class Load {
 public:
  Load(int port, std::string baseUrl, const dd::account::net::EnvelopeSettings& e, std::string tag = "")
      : port_(port), baseUrl_(std::move(baseUrl)), tag_(std::move(tag)), settings_(e) {}

  // One client's mixed loop: polls, wallet reads, coin reads, and every tenth round a purchase
  // through the pay link, the page, its form and the claim; plus a sign-in every 50 rounds.
  void Mixed(const LoadAccount& a, Tally& t, Clock::time_point until, std::atomic<long>& granted) {
    Conn c(port_);
    auto exchange = [&](const std::string& route, const std::string& request, bool plain) {
      auto start = Clock::now();
      auto [status, body] = c.Exchange(request);
      bool ok = status == 200 && (!plain || CodeOf(body) == 200);
      t.Add(route, start, ok);
      return body;
    };
    std::int64_t id = std::atoll(a.id.c_str());
    for (int round = 0; Clock::now() < until; ++round) {
      exchange("poll /hpay/reward/list", Post(paths::kRewardList, PlainBody({{"uuid", kDevice}, {"userId", id}})), true);
      if (round % 2 == 0)
        exchange("wallet /sync/data/load", Sealed(paths::kLoadData, {{"userId", a.id}}, settings_), true);
      if (round % 3 == 0)
        exchange("get_coin", Post(paths::kGetCoin, PlainBody({{"userId", a.id}, {"user_id", a.id}})), true);
      if (round % 50 == 49)
        exchange("sign-in /hpay/sys/login",
                 Post(paths::kLogin, PlainBody({{"email", a.email}, {"password", "secret-1"}, {"phone", ""}})), true);
      if (round % 10 == 0) Purchase(a, c, t, exchange, granted);
    }
  }

  template <typename Exchange>
  void Purchase(const LoadAccount& a, Conn& c, Tally& t, Exchange& exchange, std::atomic<long>& granted) {
    json link = {{"platform", "approval"}, {"product_id", kProduct}, {"amount", "2.00"}, {"order_type", "RECHARGE"},
                 {"currency", "USD"}, {"channel", "PayPal"}, {"account_info", {{"user_id", a.id}}},
                 {"item_type", 1}, {"item_count", 200}};
    std::string body = exchange("pay link /hpay/link", Sealed(paths::kPayLink, link, settings_), true);
    auto answer = dd::account::net::ByteToResponseData<json>(body, dd::account::net::PayloadForm::EncryptedOnly, settings_);
    if (!answer.dataObject) return;
    std::string url = answer.dataObject->value("link", "");
    std::string path = url.substr(std::min(url.size(), baseUrl_.size()));
    std::string rest = path.substr(std::string(paths::kPayPage).size());
    std::string order = rest.substr(0, rest.find('/')), token = rest.substr(rest.find('/') + 1);
    auto start = Clock::now();
    auto page = c.Exchange(Get(path));
    t.Add("page GET /hpay/pay/", start, page.first == 200);
    start = Clock::now();
    auto paid = c.Exchange(Post(std::string(paths::kPayPage) + order, "token=" + token + "&action=pay", {},
                                "application/x-www-form-urlencoded"));
    t.Add("page POST /hpay/pay/", start, paid.first == 303);
    std::string claim = exchange("claim /hpay/reward/claim",
                                 Post(paths::kClaim, PlainBody({{"rewardOrderIds", {order}}, {"userId", std::atoll(a.id.c_str())}})),
                                 true);
    auto j = json::parse(claim, nullptr, false);
    if (j.is_object() && j["data"].is_object()) granted += static_cast<long>(j["data"]["claim_rewards"].size());
  }

  LoadAccount SignUp(int n) {
    Conn c(port_);
    LoadAccount a{"", "load" + tag_ + std::to_string(n) + "@example.com"};
    json record = {{"email", a.email}, {"password", "secret-1"}, {"phone", ""}};
    c.Exchange(Post(paths::kRegister, PlainBody(record)));
    auto [status, body] = c.Exchange(Post(paths::kLogin, PlainBody(record)));
    auto j = json::parse(body, nullptr, false);
    if (j.is_object() && j["data"].is_object()) a.id = j["data"].value("id", "");
    return a;
  }

  std::int64_t Gems(const LoadAccount& a) {
    Conn c(port_);
    auto [status, body] = c.Exchange(Post(paths::kGetCoin, PlainBody({{"userId", a.id}, {"user_id", a.id}})));
    auto j = json::parse(body, nullptr, false);
    return j.is_object() ? j.value("goldCoin", -1) : -1;
  }

 private:
  int port_;
  std::string baseUrl_;
  std::string tag_;  // keeps the load accounts of one run apart from an earlier run's
  const dd::account::net::EnvelopeSettings& settings_;
};

LimitRules NoLimits() {
  LimitRules r;
  for (LimitRule* x : {&r.signUpAddress, &r.signInAddress, &r.visitorAddress, &r.resetMailAddress, &r.resetCodeAddress,
                       &r.refreshAddress, &r.accountIdAddress, &r.signInAccount, &r.resetMailAccount,
                       &r.resetCodeAccount, &r.refreshAccount})
    *x = LimitRule{};
  return r;
}

}  // namespace

// The port of a base URL naming the IPv4 loopback address ("http://127.0.0.1:PORT"), else 0.
int LoopbackPort(const std::string& url) {
  const std::string prefix = "http://127.0.0.1:";
  if (url.rfind(prefix, 0) != 0) return 0;
  std::string rest = url.substr(prefix.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.empty() || rest.size() > 5 || rest.find_first_not_of("0123456789") != std::string::npos) return 0;
  int port = std::atoi(rest.c_str());
  return port > 0 && port < 65536 ? port : 0;
}

// The mixed load alone against services already running at `target`.
int RunAgainst(const std::string& target, const std::string& envelopeFile, double seconds, int clients) {
  int port = LoopbackPort(target);
  if (!port) {
    std::fprintf(stderr, "services-load: --target must be http://127.0.0.1:PORT (loopback only)\n");
    return 2;
  }
  std::string error;
  auto settings = dd::account::net::EnvelopeSettings::Load(envelopeFile, error);
  if (!settings) {
    std::fprintf(stderr, "services-load: %s\n", error.c_str());
    return 2;
  }
  std::string base = target.back() == '/' ? target.substr(0, target.size() - 1) : target;
  Load load(port, base, *settings, std::to_string(NowMillis()) + "-");
  std::vector<LoadAccount> accounts(static_cast<std::size_t>(clients));
  {
    std::vector<std::thread> t;
    for (int i = 0; i < clients; ++i) t.emplace_back([&, i] { accounts[static_cast<std::size_t>(i)] = load.SignUp(i); });
    for (auto& x : t) x.join();
  }
  long missing = std::count_if(accounts.begin(), accounts.end(), [](const LoadAccount& a) { return a.id.empty(); });
  std::printf("setup: %d sign-ups and sign-ins, %ld failed\n", clients, missing);
  std::printf("%-26s %7s  %-40s %8s %9s %9s %9s %6s\n", "phase", "clients", "route", "requests", "per s", "p50 ms",
              "p99 ms", "errors");
  std::atomic<long> granted{0};
  Tally t;
  auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&, i] {
      if (!accounts[static_cast<std::size_t>(i)].id.empty()) load.Mixed(accounts[static_cast<std::size_t>(i)], t, until, granted);
    });
  for (auto& x : threads) x.join();
  Print("mixed", clients, t, seconds);
  std::size_t total = 0;
  int errors = 0;
  for (auto& [route, v] : t.micros) total += v.size();
  for (auto& [route, n] : t.errors) errors += n;
  std::printf("total %zu requests, %.0f per s, %d errors, claims granted %ld\n", total,
              static_cast<double>(total) / seconds, errors, granted.load());
  return 0;
}

int main(int argc, char** argv) {
  double seconds = 3;
  int iterations = 600000;
  int clients = 64;
  std::string target, envelopeFile;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--seconds") seconds = std::clamp(std::atof(argv[i + 1]), 0.5, 60.0);
    else if (a == "--iterations") iterations = std::clamp(std::atoi(argv[i + 1]), 1000, 10000000);
    else if (a == "--target") target = argv[i + 1];
    else if (a == "--envelope") envelopeFile = argv[i + 1];
    else if (a == "--clients") clients = std::clamp(std::atoi(argv[i + 1]), 1, 256);
  }
  if (!target.empty()) return RunAgainst(target, envelopeFile, seconds, clients);
  char tmpl[] = "/tmp/dd-services-load-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  std::filesystem::path dir = tmpl;
  ServiceOptions o;
  o.dataDir = dir / "data";
  o.logToFile = false;
  o.pbkdf2Iterations = iterations;
  o.paymentDataDir = std::filesystem::path(DD_SOURCE_DIR) / "services" / "data";
  // Every client comes from 127.0.0.1: the tries per address and account are not what is measured.
  o.limits = NoLimits();
  o.maxConnectionsPerAddress = 1024;
  std::string error;
  auto service = Service::Start(o, error);
  if (!service) {
    std::fprintf(stderr, "services-load: %s\n", error.c_str());
    return 1;
  }
  auto settings = dd::account::net::EnvelopeSettings::Load(service->Layout().EnvelopeSettings().string(), error);
  if (!settings) return 1;
  Load load(service->Port(), service->BaseUrl(), *settings);

  // The floor: a trivial handler on the same server library, same lanes and threads.
  Metrics floorMetrics;
  HttpLimits floorLimits;
  floorLimits.generalWorkers = std::max(2u, std::thread::hardware_concurrency());
  floorLimits.maxConnectionsPerAddress = 1024;
  HttpServer floor(floorLimits, floorMetrics);
  floor.Route("POST", "/floor", Lane::General, [](const HttpRequest&, HttpResponse& res) {
    res.SetContent(R"({"code":200,"data":{},"message":""})", "application/json");
  });
  if (!floor.Start("127.0.0.1", 0, error)) return 1;

  std::printf("%-26s %7s  %-40s %8s %9s %9s %9s %6s\n", "phase", "clients", "route", "requests", "per s", "p50 ms",
              "p99 ms", "errors");
  std::vector<LoadAccount> accounts(200);
  {
    std::vector<std::thread> t;
    for (int i = 0; i < 200; ++i) t.emplace_back([&, i] { accounts[static_cast<std::size_t>(i)] = load.SignUp(i); });
    for (auto& x : t) x.join();
  }
  long missing = std::count_if(accounts.begin(), accounts.end(), [](const LoadAccount& a) { return a.id.empty(); });
  std::printf("setup: 200 sign-ups and sign-ins, %ld failed\n", missing);

  for (int clients : {1, 16, 64, 200}) {
    Tally t;
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
      threads.emplace_back([&] {
        Conn c(floor.Port());
        while (Clock::now() < until) {
          auto start = Clock::now();
          auto r = c.Exchange(Post("/floor", "{}"));
          t.Add("trivial handler", start, r.first == 200);
        }
      });
    for (auto& x : threads) x.join();
    Print("floor", clients, t, seconds);
  }

  std::atomic<long> granted{0};
  std::vector<std::int64_t> before;
  for (const auto& a : accounts) before.push_back(load.Gems(a));
  for (int clients : {1, 16, 64, 200}) {
    Tally t;
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
      threads.emplace_back([&, i] { load.Mixed(accounts[static_cast<std::size_t>(i)], t, until, granted); });
    for (auto& x : threads) x.join();
    Print("mixed", clients, t, seconds);
  }
  // Nothing lost or doubled: every granted claim added exactly its 200 gems.
  long long gained = 0;
  for (std::size_t i = 0; i < accounts.size(); ++i) gained += load.Gems(accounts[i]) - before[i];
  std::printf("claims granted %ld, gems gained %lld (expected %lld)\n", granted.load(), gained,
              200LL * granted.load());

  // The hostile cases, each beside 16 mixed clients.
  std::atomic<bool> hostile{true};
  std::vector<std::thread> attackers;
  auto stopAttackers = [&] {
    hostile = false;
    for (auto& x : attackers) x.join();
    attackers.clear();
    hostile = true;
  };
  auto phase = [&](const std::string& name, int clients = 16) {
    Tally t;
    long rssBefore = ResidentKiB("VmRSS:");
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
      threads.emplace_back([&, i] { load.Mixed(accounts[static_cast<std::size_t>(i)], t, until, granted); });
    long peak = rssBefore;
    while (Clock::now() < until) {
      peak = std::max(peak, ResidentKiB("VmRSS:"));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (auto& x : threads) x.join();
    stopAttackers();
    Print(name, clients, t, seconds);
    std::printf("%-26s memory: %ld MB before, %ld MB at most during the phase\n", name.c_str(), rssBefore / 1024,
                peak / 1024);
  };

  // 100 slow senders: a header byte a second, again on a new connection when cut off.
  for (int i = 0; i < 100; ++i)
    attackers.emplace_back([&] {
      while (hostile) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(service->Port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
          const std::string head = "POST /hpay/reward/list HTTP/1.1\r\nHost: x\r\nX-Slow: ";
          for (std::size_t k = 0; hostile && ::send(fd, head.data() + k % head.size(), 1, MSG_NOSIGNAL) == 1; ++k)
            for (int w = 0; w < 10 && hostile; ++w) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::close(fd);
      }
    });
  // A 1 GB chunked body, sent as fast as the service takes it; again when cut off.
  std::atomic<long long> chunkedSent{0};
  attackers.emplace_back([&] {
    std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
    while (hostile && chunkedSent < (1LL << 30)) {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(service->Port()));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        std::string head = "POST /hpay/sys/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        while (hostile && chunkedSent < (1LL << 30)) {
          ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
          if (n <= 0) break;
          chunkedSent += n;
        }
      }
      ::close(fd);
    }
  });
  // 30 idle kept-alive sockets, each after one answered request.
  attackers.emplace_back([&] {
    std::vector<std::unique_ptr<Conn>> idle;
    for (int i = 0; i < 30; ++i) {
      idle.push_back(std::make_unique<Conn>(service->Port()));
      idle.back()->Exchange(Post(paths::kRewardList, PlainBody({{"uuid", kDevice}, {"userId", 1}})));
    }
    while (hostile) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  phase("slow+chunked+idle");
  std::printf("%-26s chunked bytes sent before the service cut them off: %lld\n", "slow+chunked+idle",
              chunkedSent.load());

  // 15 senders trickling a header byte every 4 s, beside each count of mixed clients.
  for (int clients : {1, 16, 64, 200}) {
    for (int i = 0; i < 15; ++i)
      attackers.emplace_back([&] {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(service->Port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
          const std::string head = "POST /hpay/reward/list HTTP/1.1\r\nHost: x\r\nX-Trickle: ";
          for (std::size_t k = 0; hostile && ::send(fd, head.data() + k % head.size(), 1, MSG_NOSIGNAL) == 1; ++k)
            for (int w = 0; w < 40 && hostile; ++w) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::close(fd);
      });
    phase("15 header tricklers", clients);
  }

  // 60 wrong-password clients, as fast as they are answered.
  for (int i = 0; i < 60; ++i)
    attackers.emplace_back([&, i] {
      Conn c(service->Port());
      std::string email = accounts[static_cast<std::size_t>(100 + i % 100)].email;
      while (hostile) c.Exchange(Post(paths::kLogin, PlainBody({{"email", email}, {"password", "wrong-pw"}, {"phone", ""}})));
    });
  phase("60 wrong passwords");

  {
    Conn c(service->Port());
    auto [status, text] = c.Exchange(Get("/metrics"));
    std::printf("refusals (from /metrics):\n");
    std::size_t at = 0;
    while ((at = text.find("deepdelve_refusals_total{", at)) != std::string::npos) {
      std::size_t end = text.find('\n', at);
      std::printf("  %s\n", text.substr(at, end - at).c_str());
      at = end;
    }
  }
  service.reset();
  floor.Stop(std::chrono::milliseconds(1000));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}

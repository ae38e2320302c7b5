// Sign-in throughput of the account service on loopback: the service runs in-process on all
// cores, and one keep-alive client per core posts sign-in requests in the plain envelope.
// Reported as sign-ins per second, with the deployment's PBKDF2 cost and with a cheap one
// that shows what the HTTP, JSON and SQLite work alone allows.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/service.h"

namespace {

using nlohmann::json;

constexpr const char* kLoginPath = "/hpay/sys/login";

std::string Envelope(const json& record) {
  json r = record;
  r["basic"] = {{"product_id", 1}};
  r["user_id"] = "";
  return json{{"requestData", r}, {"request_data", ""}, {"sign", ""}, {"timestamp", 0}}.dump();
}

std::string LoginBody(int account) {
  return Envelope({{"email", "bench" + std::to_string(account) + "@example.com"},
                   {"password", "bench-password"},
                   {"phone", ""}});
}

// A service on a fresh data folder with one account per client.
struct Fixture {
  explicit Fixture(int iterations, int clients) {
    char pattern[] = "/tmp/dd-services-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    dd::services::ServiceOptions o;
    o.dataDir = dir / "data";
    o.pbkdf2Iterations = iterations;
    std::string error;
    service = dd::services::Service::Start(o, error);
    if (!service) throw std::runtime_error(error);
    httplib::Client c("127.0.0.1", service->Port());
    c.set_tcp_nodelay(true);
    for (int i = 0; i < clients; ++i) {
      auto res = c.Post("/hpay/sys/register", LoginBody(i), "application/json");
      if (!res || json::parse(res->body).value("code", 0) != 200) throw std::runtime_error("registration failed");
    }
  }
  ~Fixture() {
    service.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  std::unique_ptr<dd::services::Service> service;
};

void SignInThroughput(benchmark::State& state) {
  const int iterations = static_cast<int>(state.range(0));
  const int perClient = static_cast<int>(state.range(1));
  const int clients = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  Fixture fixture(iterations, clients);
  std::int64_t total = 0;
  std::atomic<int> failures{0};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t)
      threads.emplace_back([&, t] {
        httplib::Client c("127.0.0.1", fixture.service->Port());
        c.set_keep_alive(true);
        c.set_tcp_nodelay(true);
        c.set_read_timeout(60, 0);
        std::string body = LoginBody(t);
        for (int i = 0; i < perClient; ++i) {
          auto res = c.Post(kLoginPath, body, "application/json");
          if (!res || res->body.find("\"code\":200") == std::string::npos) failures.fetch_add(1);
        }
      });
    for (auto& t : threads) t.join();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    total += static_cast<std::int64_t>(clients) * perClient;
  }
  if (failures.load() > 0) state.SkipWithError("some sign-ins failed");
  state.counters["sign_ins_per_second"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.counters["clients"] = clients;
  state.SetItemsProcessed(total);
}

}  // namespace

// The deployment's PBKDF2 cost (600000 iterations), then a cheap 1000.
BENCHMARK(SignInThroughput)->Args({600000, 4})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SignInThroughput)->Args({1000, 200})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

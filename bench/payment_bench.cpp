// Recharge poll throughput of the payment routes on loopback: every signed-in player's client
// asks for its paid orders every 5 seconds, so the polls per second a service answers, divided
// by 0.2, is how many players it carries. The service runs in-process on all cores; one
// keep-alive client per core polls its own account, whose list is empty (the steady state).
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

std::string Envelope(json record) {
  record["basic"] = {{"product_id", 1}};
  record["user_id"] = "";
  return json{{"requestData", record}, {"request_data", ""}, {"sign", ""}, {"timestamp", 0}}.dump();
}

// A service on a fresh data folder with one signed-in account per client; their ids.
struct PollFixture {
  explicit PollFixture(int clients) {
    char pattern[] = "/tmp/dd-payment-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    dd::services::ServiceOptions o;
    o.dataDir = dir / "data";
    o.pbkdf2Iterations = 1000;
    std::string error;
    service = dd::services::Service::Start(o, error);
    if (!service) throw std::runtime_error(error);
    httplib::Client c("127.0.0.1", service->Port());
    for (int i = 0; i < clients; ++i) {
      json login{{"email", "poll" + std::to_string(i) + "@example.com"}, {"password", "bench-password"}, {"phone", ""}};
      c.Post("/hpay/sys/register", Envelope(login), "application/json");
      auto res = c.Post("/hpay/sys/login", Envelope(login), "application/json");
      auto answer = res ? json::parse(res->body, nullptr, false) : json();
      if (!answer.is_object() || answer.value("code", 0) != 200) throw std::runtime_error("sign-in failed");
      ids.push_back(std::stoll(answer["data"]["id"].get<std::string>()));
    }
  }
  ~PollFixture() {
    service.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  std::unique_ptr<dd::services::Service> service;
  std::vector<std::int64_t> ids;
};

void RewardPollThroughput(benchmark::State& state) {
  const int perClient = static_cast<int>(state.range(0));
  const int clients = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  PollFixture fixture(clients);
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
        std::string body = Envelope({{"uuid", "bench"}, {"userId", fixture.ids[static_cast<std::size_t>(t)]}});
        for (int i = 0; i < perClient; ++i) {
          auto res = c.Post("/hpay/reward/list", body, "application/json");
          if (!res || res->body.find("\"code\":200") == std::string::npos) failures.fetch_add(1);
        }
      });
    for (auto& t : threads) t.join();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    total += static_cast<std::int64_t>(clients) * perClient;
  }
  if (failures.load() > 0) state.SkipWithError("some polls failed");
  state.counters["polls_per_second"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.counters["clients"] = clients;
  state.SetItemsProcessed(total);
}

}  // namespace

BENCHMARK(RewardPollThroughput)->Arg(500)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

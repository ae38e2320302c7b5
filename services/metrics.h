// The services' counters in the Prometheus text format: requests by route and code, a latency
// histogram by route, refusals by reason (limits, bounds, busy lanes) and gauges read when the
// page is asked for (queue depths, open connections).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace dd::services {

class Metrics {
 public:
  // One answered request; `code` is the answer's result code (the envelope's, or the HTTP status).
  void Request(const std::string& route, int code, std::chrono::microseconds latency);
  // A request or connection refused by a bound or a limit ("body_too_large", "deadline", ...).
  void Refusal(const std::string& reason);
  // A request from `address` that named an account id with no such account, or with no live
  // sign-in. Counted per address for the first kMaxFailureAddresses addresses, the rest together
  // under "other", so a flood of addresses cannot grow the page without bound.
  void AccountIdFailure(const std::string& address);
  std::uint64_t AccountIdFailures(const std::string& address) const;
  static constexpr std::size_t kMaxFailureAddresses = 1000;
  // A gauge read at every rendering.
  void Gauge(const std::string& name, const std::string& help, std::function<double()> read);

  std::uint64_t RefusalCount(const std::string& reason) const;
  std::string Render() const;

  // Upper bounds of the latency histogram's buckets, in seconds.
  static constexpr std::array<double, 12> kBuckets{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                   0.05,   0.1,   0.25,   0.5,   1.0,  2.5};

 private:
  struct Histogram {
    std::array<std::uint64_t, kBuckets.size()> counts{};
    std::uint64_t count = 0;
    double sum = 0;
  };
  struct GaugeEntry {
    std::string help;
    std::function<double()> read;
  };
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, std::uint64_t> requests_;
  std::map<std::string, Histogram> latency_;
  std::map<std::string, std::uint64_t> refusals_;
  std::map<std::string, std::uint64_t> accountIdFailures_;
  std::map<std::string, GaugeEntry> gauges_;
};

}  // namespace dd::services

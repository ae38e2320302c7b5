// Counting and rendering the services' metrics.
#include "services/metrics.h"

#include <cstdio>

namespace dd::services {

namespace {

// A label value with its backslashes, quotes and line ends escaped.
std::string Label(const std::string& value) {
  // An unescaped quote would end the label value early: a"b has to leave here as a\"b.
  std::string out;
  for (char ch : value) {
    if (ch == '\\' || ch == '"') out += '\\';
    // A line end becomes a backslash and the letter n, and the raw character is skipped, since it
    // would split the sample over two lines.
    if (ch == '\n') {
      out += "\\n";
      continue;
    }
    out += ch;
  }
  return out;
}

std::string Number(double v) {
  // Seventeen significant digits let a double be read back exactly, so 0.1 prints as
  // 0.10000000000000001.
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

}  // namespace

void Metrics::Request(const std::string& route, int code, std::chrono::microseconds latency) {
  double seconds = static_cast<double>(latency.count()) / 1e6;
  std::lock_guard lock(mutex_);
  ++requests_[{route, code}];
  auto& h = latency_[route];
  // The buckets are cumulative: a latency of 30 ms raises the six bounds from 0.05 to 2.5. One of
  // 3 s raises none and shows only in count, which Render prints as the +Inf bucket.
  for (std::size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) ++h.counts[i];
  ++h.count;
  h.sum += seconds;
}

void Metrics::Refusal(const std::string& reason) {
  std::lock_guard lock(mutex_);
  ++refusals_[reason];
}

void Metrics::AccountIdFailure(const std::string& address) {
  std::lock_guard lock(mutex_);
  // An address already in the map keeps its own counter even when the map is full. A new one gets
  // an entry while there are fewer than 1000; after that it goes to "other", where try_emplace
  // keeps the count reached so far.
  auto it = accountIdFailures_.find(address);
  if (it == accountIdFailures_.end() && accountIdFailures_.size() >= kMaxFailureAddresses)
    it = accountIdFailures_.try_emplace("other", 0).first;
  else if (it == accountIdFailures_.end())
    it = accountIdFailures_.emplace(address, 0).first;
  ++it->second;
}

std::uint64_t Metrics::AccountIdFailures(const std::string& address) const {
  std::lock_guard lock(mutex_);
  auto it = accountIdFailures_.find(address);
  // An address that was counted under "other" reads as 0 here. Using find keeps a query from
  // adding an entry.
  return it == accountIdFailures_.end() ? 0 : it->second;
}

void Metrics::Gauge(const std::string& name, const std::string& help, std::function<double()> read) {
  std::lock_guard lock(mutex_);
  // Registering a name again replaces its help text and reader.
  gauges_[name] = GaugeEntry{help, std::move(read)};
}

std::uint64_t Metrics::RefusalCount(const std::string& reason) const {
  std::lock_guard lock(mutex_);
  auto it = refusals_.find(reason);
  return it == refusals_.end() ? 0 : it->second;
}

std::string Metrics::Render() const {
  // Held for the whole page, so a histogram's buckets, sum and count belong to the same moment.
  std::lock_guard lock(mutex_);
  std::string out;
  out += "# HELP deepdelve_requests_total Answered requests by route and result code.\n";
  out += "# TYPE deepdelve_requests_total counter\n";
  for (const auto& [key, n] : requests_)
    out += "deepdelve_requests_total{route=\"" + Label(key.first) + "\",code=\"" + std::to_string(key.second) +
           "\"} " + std::to_string(n) + "\n";
  out += "# HELP deepdelve_request_seconds Time from a request's arrival to its answer, by route.\n";
  out += "# TYPE deepdelve_request_seconds histogram\n";
  for (const auto& [route, h] : latency_) {
    std::string l = "route=\"" + Label(route) + "\"";
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
      out += "deepdelve_request_seconds_bucket{" + l + ",le=\"" + Number(kBuckets[i]) + "\"} " +
             std::to_string(h.counts[i]) + "\n";
    out += "deepdelve_request_seconds_bucket{" + l + ",le=\"+Inf\"} " + std::to_string(h.count) + "\n";
    out += "deepdelve_request_seconds_sum{" + l + "} " + Number(h.sum) + "\n";
    out += "deepdelve_request_seconds_count{" + l + "} " + std::to_string(h.count) + "\n";
  }
  out += "# HELP deepdelve_refusals_total Requests and connections refused by a bound or a limit, by reason.\n";
  out += "# TYPE deepdelve_refusals_total counter\n";
  for (const auto& [reason, n] : refusals_)
    out += "deepdelve_refusals_total{reason=\"" + Label(reason) + "\"} " + std::to_string(n) + "\n";
  out += "# HELP deepdelve_account_id_failures_total Requests naming an account id that does not exist or has no "
         "live sign-in, by client address.\n";
  out += "# TYPE deepdelve_account_id_failures_total counter\n";
  for (const auto& [address, n] : accountIdFailures_)
    out += "deepdelve_account_id_failures_total{address=\"" + Label(address) + "\"} " + std::to_string(n) + "\n";
  for (const auto& [name, g] : gauges_) {
    out += "# HELP " + name + " " + g.help + "\n# TYPE " + name + " gauge\n";
    // The reader runs with mutex_ held, so it must not call back into this Metrics object: the
    // mutex is not recursive. A gauge without a reader shows 0.
    out += name + " " + Number(g.read ? g.read() : 0) + "\n";
  }
  return out;
}

}  // namespace dd::services

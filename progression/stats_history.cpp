// The bounded run history: JSON under its settings key, and CSV.
#include "progression/stats_history.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace dd::game {

// Keeps a list of run records and converts it to and from JSON and CSV text. New runs enter
// through Add, which trims the list from the front, and FromJson rebuilds a history through Add as
// well, so stored text holding too many entries is cut in the same way. SaveInto and Load are the
// two ends of a round trip through one settings key.
double RunRecord::OrePerMinute() const { return seconds > 0.0 ? static_cast<double>(ore) * 60.0 / seconds : 0.0; }

void StatsHistory::Add(const RunRecord& r) {
  runs_.push_back(r);
  // The oldest runs are at the front, so 201 records lose exactly the first one.
  if (runs_.size() > kMaxRuns) runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(runs_.size() - kMaxRuns));
}

std::vector<int> StatsHistory::BestFloors(int mines) const {
  // A negative count gives an empty result, and a mine without a kept run stays at 0.
  std::vector<int> best(static_cast<std::size_t>(std::max(mines, 0)), 0);
  for (const RunRecord& r : runs_)
    if (r.mine >= 0 && r.mine < mines) best[static_cast<std::size_t>(r.mine)] = std::max(best[static_cast<std::size_t>(r.mine)], r.floor);
  return best;
}

std::string StatsHistory::ToJson() const {
  nlohmann::json runs = nlohmann::json::array();
  for (const RunRecord& r : runs_)
    runs.push_back({{"mine", r.mine}, {"floor", r.floor}, {"ore", r.ore}, {"seconds", r.seconds},
                    {"rebirths", r.rebirths}, {"endedAt", r.endedAt}});
  return nlohmann::json{{"runs", runs}}.dump();
}

StatsHistory StatsHistory::FromJson(const std::string& text) {
  StatsHistory h;
  // With exceptions turned off, bad text yields a discarded value, which the next line tests.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("runs") || !j["runs"].is_array()) return h;
  for (const auto& e : j["runs"]) {
    if (!e.is_object()) continue;
    RunRecord r;
    try {
      // A missing key takes the default, while a value of an unconvertible type throws.
      r.mine = e.value("mine", 0);
      r.floor = e.value("floor", 0);
      r.ore = e.value("ore", std::int64_t{0});
      r.seconds = e.value("seconds", 0.0);
      r.rebirths = e.value("rebirths", 0);
      r.endedAt = e.value("endedAt", std::int64_t{0});
    } catch (const nlohmann::json::exception&) {
      continue;  // a field of the wrong type: the entry is skipped
    }
    h.Add(r);
  }
  return h;
}

std::string StatsHistory::ToCsv() const {
  std::string out = "run,mine,floor,ore,seconds,ore_per_minute,rebirths,ended_at\n";
  char line[256];
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    const RunRecord& r = runs_[i];
    // Both the run and the mine count from 1 here, and the run number is the position among the
    // kept runs.
    std::snprintf(line, sizeof line, "%zu,%d,%d,%lld,%.1f,%.1f,%d,%lld\n", i + 1, r.mine + 1, r.floor,
                  static_cast<long long>(r.ore), r.seconds, r.OrePerMinute(), r.rebirths, static_cast<long long>(r.endedAt));
    out += line;
  }
  return out;
}

StatsHistory StatsHistory::Load(const platform::SettingsStore& store) {
  return FromJson(store.GetString(kStatsHistoryStoreKey, ""));
}

void StatsHistory::SaveInto(platform::SettingsStore& store) const { store.SetString(kStatsHistoryStoreKey, ToJson()); }

}  // namespace dd::game

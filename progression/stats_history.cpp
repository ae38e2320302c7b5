// The bounded run history: JSON under its settings key, and CSV.
#include "progression/stats_history.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include <string_view>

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

namespace {

// A member of a run entry read as the general JSON reader reads it: absent gives the default,
// a number or a boolean is converted, anything else spoils the entry. Of equal keys the last
// counts.
template <typename T>
bool ReadMember(const rapidjson::Value& entry, const char* key, T& out) {
  const rapidjson::Value* v = nullptr;
  for (auto m = entry.MemberBegin(); m != entry.MemberEnd(); ++m)
    if (std::string_view(m->name.GetString(), m->name.GetStringLength()) == key) v = &m->value;
  if (v == nullptr) return true;
  if (v->IsBool()) out = static_cast<T>(v->GetBool() ? 1 : 0);
  else if (v->IsInt64()) out = static_cast<T>(v->GetInt64());
  else if (v->IsUint64()) out = static_cast<T>(v->GetUint64());
  else if (v->IsNumber()) out = static_cast<T>(v->GetDouble());
  else return false;
  return true;
}

}  // namespace

StatsHistory StatsHistory::FromJson(const std::string& text) {
  // Read with the fast reader: the history at its cap is read at every start.
  StatsHistory h;
  rapidjson::Document doc;
  doc.Parse(text.c_str(), text.size());
  if (doc.HasParseError() || !doc.IsObject()) return h;
  const rapidjson::Value* runs = nullptr;
  for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
    if (std::string_view(m->name.GetString(), m->name.GetStringLength()) == "runs") runs = &m->value;
  if (runs == nullptr || !runs->IsArray()) return h;
  for (const rapidjson::Value& e : runs->GetArray()) {
    if (!e.IsObject()) continue;
    RunRecord r;
    if (!ReadMember(e, "mine", r.mine) || !ReadMember(e, "floor", r.floor) || !ReadMember(e, "ore", r.ore) ||
        !ReadMember(e, "seconds", r.seconds) || !ReadMember(e, "rebirths", r.rebirths) ||
        !ReadMember(e, "endedAt", r.endedAt))
      continue;  // a field of the wrong type: the entry is skipped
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

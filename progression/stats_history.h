// The player's run history for the statistics screen: one record per finished run (mine, floor
// reached, ore delivered, game seconds, rebirths so far), the newest last and at most kMaxRuns
// of them, kept as JSON under its own settings key (not in the save), and written as CSV for
// balance work (`deepdelve --autoplay N --stats-csv FILE`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace dd::game {

inline constexpr const char* kStatsHistoryStoreKey = "STATSHISTORY";

struct RunRecord {
  int mine = 0;               // the mine's ore number, 0 for ORE1
  int floor = 0;              // floor reached
  std::int64_t ore = 0;       // ore delivered in the run (all kinds, before gain bonuses)
  double seconds = 0.0;       // game time of the run
  int rebirths = 0;           // rebirths made before the run ended
  std::int64_t endedAt = 0;   // Unix seconds of the end

  // Ore per minute of game time (0 for a run without time).
  double OrePerMinute() const;
  bool operator==(const RunRecord&) const = default;
};

class StatsHistory {
 public:
  static constexpr std::size_t kMaxRuns = 200;

  // Appends the run, dropping the oldest past kMaxRuns.
  void Add(const RunRecord& r);
  const std::vector<RunRecord>& Runs() const { return runs_; }
  // The best floor of each mine (index = mine number) over the kept runs, `mines` long.
  std::vector<int> BestFloors(int mines) const;

  std::string ToJson() const;
  // Unreadable text or entries read as an empty history or are skipped; never more than kMaxRuns.
  static StatsHistory FromJson(const std::string& text);
  // "run,mine,floor,ore,seconds,ore_per_minute,rebirths,ended_at" and one line per run.
  std::string ToCsv() const;

  static StatsHistory Load(const platform::SettingsStore& store);
  void SaveInto(platform::SettingsStore& store) const;

 private:
  std::vector<RunRecord> runs_;
};

}  // namespace dd::game

// The game's own load and save of a late-game record, every step included: the settings file
// opened, the backups index read, the save text parsed and its shape checked, the statistics
// history read at its cap; a save writes the text, keeps the backups and commits durably.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "bench/late_game.h"
#include "game/save/data_manager.h"
#include "game/save/db_json.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"
#include "progression/stats_history.h"

namespace {

using dd::game::DM;

using dd::bench::BenchFile;

// A game on a settings file: the world with the data manager that loaded it.
struct Game {
  explicit Game(const std::filesystem::path& file, dd::platform::WallClock& clock)
      : store(dd::platform::SqliteSettingsStore::Open(file)),
        world(dd::platform::WorldServices{&random, &clock, store.get(), nullptr}) {
    dm = &world.CreateObject("DM").AddComponent<DM>(false, true);
  }
  dd::platform::Random random{7};
  std::unique_ptr<dd::platform::SqliteSettingsStore> store;
  dd::platform::World world;
  DM* dm = nullptr;
};

// A settings file as a long game leaves it: the late-game record saved once a minute for a
// while (the backups list full), the statistics history at its cap.
bool PrepareLateGame(const std::filesystem::path& file, dd::platform::ManualWallClock& clock) {
  Game g(file, clock);
  if (!g.store) return false;
  g.dm->SetDB(std::make_unique<dd::game::DB>(dd::bench::PopulatedDb()));
  for (int i = 0; i < 60; ++i) {
    g.dm->DB()->statusDB.oreTicket = i;
    if (!g.dm->Save()) return false;
    clock.Advance(6 * 3600);  // four saves a day over a fortnight
  }
  dd::game::StatsHistory history;
  for (std::size_t i = 0; i < dd::game::StatsHistory::kMaxRuns + 10; ++i)
    history.Add({static_cast<int>(i % 9), 100 + static_cast<int>(i), 1'000'000 + static_cast<std::int64_t>(i), 300.0,
                 42, 1'700'000'000 + static_cast<std::int64_t>(i)});
  history.SaveInto(*g.store);
  return g.store->Save();
}

void BM_GameLoadLateGame(benchmark::State& state) {
  BenchFile tmp;
  dd::platform::ManualWallClock clock;
  const auto file = tmp.dir / "settings.sqlite3";
  if (!PrepareLateGame(file, clock)) {
    state.SkipWithError("cannot prepare the settings file");
    return;
  }
  std::size_t backups = 0, runs = 0;
  {
    dd::bench::CountedScope counted(state);
    for (auto _ : state) {
      Game g(file, clock);
      dd::game::StatsHistory history = dd::game::StatsHistory::Load(*g.store);
      backups = g.dm->Backups().List().size();
      runs = history.Runs().size();
      benchmark::DoNotOptimize(g.dm->DB());
    }
  }
  state.counters["backups"] = static_cast<double>(backups);
  state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_GameLoadLateGame)->Unit(benchmark::kMicrosecond);

// The floor beside it: the same file opened and the same text read and parsed, nothing else.
void BM_GameLoadFloor(benchmark::State& state) {
  BenchFile tmp;
  dd::platform::ManualWallClock clock;
  const auto file = tmp.dir / "settings.sqlite3";
  if (!PrepareLateGame(file, clock)) {
    state.SkipWithError("cannot prepare the settings file");
    return;
  }
  dd::bench::CountedScope counted(state);
  for (auto _ : state) {
    auto store = dd::platform::SqliteSettingsStore::Open(file);
    dd::game::DbParseResult parsed = dd::game::ParseDbJson(store->GetString(dd::game::kDbStoreKey));
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_GameLoadFloor)->Unit(benchmark::kMicrosecond);

void BM_GameSaveLateGame(benchmark::State& state) {
  BenchFile tmp;
  dd::platform::ManualWallClock clock;
  const auto file = tmp.dir / "settings.sqlite3";
  if (!PrepareLateGame(file, clock)) {
    state.SkipWithError("cannot prepare the settings file");
    return;
  }
  Game g(file, clock);
  int n = 0;
  {
    dd::bench::CountedScope counted(state);
    for (auto _ : state) {
      g.dm->DB()->statusDB.oreTicket = n++;
      clock.Advance(60);
      benchmark::DoNotOptimize(g.dm->Save());
    }
  }
  state.counters["backups"] = static_cast<double>(g.dm->Backups().List().size());
}
BENCHMARK(BM_GameSaveLateGame)->Unit(benchmark::kMicrosecond);

}  // namespace

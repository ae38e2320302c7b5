// What the rotating backups add to a save: the stored text kept under a backup key with its
// index entry and the rotation, against the same save without them, with the list full.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/bench_util.h"
#include "game/save/db_json.h"
#include "game/save/save_backups.h"
#include "platform/settings_store.h"

namespace {

using dd::game::DB;

DB AdvancedDb() {
  DB db;
  db.Init(false);
  db.rebornCnt = 42;
  for (int& cell : db.statusDB.rscArr) cell = 123'456'789;
  for (int& f : db.stageDB.bestFloorArr) f = 1'371;
  for (auto& bless : db.oreBlessDB.saveDts) {
    bless.isUnlock = true;
    bless.abilityCnt = 5;
    for (int i = 0; i < bless.abilityCnt; ++i)
      bless.abilityList.push_back({static_cast<dd::game::Enum::OREBLESS_ABT>(i * 3), static_cast<dd::game::Enum::GRADE>(i), 0.013f * i});
  }
  return db;
}

// One save a minute, each a little different from the one before.
void Save(benchmark::State& state, bool withBackups) {
  DB db = AdvancedDb();
  dd::platform::MemorySettingsStore store;
  dd::game::SaveBackups backups;
  std::int64_t now = 1'700'000'000;
  auto save = [&] {
    db.statusDB.oreTicket = static_cast<int>(now % 1000);
    const std::string text = dd::game::DbToJsonText(db);
    if (withBackups) backups.KeepStored(store, &text, now);
    store.SetString(dd::game::kDbStoreKey, text);
    if (withBackups) backups.NoteStored(now, dd::game::SaveSummary::Of(db));
    benchmark::DoNotOptimize(store.Save());
    now += 60;
  };
  // The list full before the measured saves.
  for (int i = 0; i < 40; ++i) save();
  dd::bench::CountedScope counted(state);
  for (auto _ : state) save();
  state.counters["backups"] = static_cast<double>(backups.List().size());
}

void BM_SaveWithoutBackups(benchmark::State& state) { Save(state, false); }
BENCHMARK(BM_SaveWithoutBackups);

void BM_SaveWithBackups(benchmark::State& state) { Save(state, true); }
BENCHMARK(BM_SaveWithBackups);

}  // namespace

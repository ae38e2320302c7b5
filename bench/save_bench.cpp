// Cost of writing and reading the save text of a well-advanced game, and of handing it to the
// settings store the way a save does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "bench/bench_util.h"
#include "game/save/db_json.h"
#include "platform/settings_store.h"

namespace {

using dd::game::DB;
using dd::game::Enum;

// A late-game record: every array filled with large counts, every upgrade levelled, every
// ore blessed with several abilities.
DB PopulatedDb() {
  DB db;
  db.Init(false);
  db.rebornCnt = 42;
  db.bestTotalFloor = 12'345;
  db.bgmVolume = 0.37f;
  db.sfxVolume = 0.81f;
  int n = 0;
  for (auto* arr : {&db.statusDB.rscArr, &db.statusDB.matArr, &db.statusDB.msrArr})
    for (int& cell : *arr) cell = 123'456'789 + 1'000 * n++;
  db.statusDB.goldCoin = 98'765;
  db.statusDB.lightStone = 4'321'000;
  for (auto* u : {&db.upgradeDB.upgAttack, &db.upgradeDB.upgIncTimer, &db.transcendDB.upgIncFame})
    u->Lv = u->MaxLv / 2;
  for (auto* u : {&db.upgradeDB.upgAttackSpeed, &db.rebornDB.upgIncOrePer, &db.timePieceDB.upgIncTimeScale})
    u->Lv = u->MaxLv / 3;
  for (auto& bless : db.oreBlessDB.saveDts) {
    bless.isUnlock = true;
    bless.abilityCnt = 5;
    for (int i = 0; i < bless.abilityCnt; ++i)
      bless.abilityList.push_back({static_cast<Enum::OREBLESS_ABT>(i * 3), static_cast<Enum::GRADE>(i), 0.013f * i});
  }
  for (auto& m : db.missionDB.saveDts) m.Lv = 37;
  for (auto& p : db.proficiencyDB.saveDts) p.Exp = 9'999;
  for (auto& a : db.autoMiningDB.saveDts) a = {true, 25, 31, 777'777};
  db.decoDB.IsBuyedArr.assign(8, true);
  db.stageDB.isUnlockArr.assign(8, true);
  for (int& f : db.stageDB.bestFloorArr) f = 1'371;
  db.shopDB.IsAcceptRebornSupplyArr.assign(30, true);
  return db;
}

void BM_DbToJsonText(benchmark::State& state) {
  const DB db = PopulatedDb();
  std::size_t bytes = 0;
  dd::bench::CountedScope counted(state);
  for (auto _ : state) {
    std::string text = dd::game::DbToJsonText(db);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_DbToJsonText);

void BM_ParseDbJson(benchmark::State& state) {
  const std::string text = dd::game::DbToJsonText(PopulatedDb());
  dd::bench::CountedScope counted(state);
  for (auto _ : state) {
    dd::game::DbParseResult parsed = dd::game::ParseDbJson(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDbJson);

// What a save does with the store: the time stamp and the text, committed together.
void BM_SaveToMemoryStore(benchmark::State& state) {
  const DB db = PopulatedDb();
  dd::platform::MemorySettingsStore store;
  std::int32_t now = 1'700'000'000;
  dd::bench::CountedScope counted(state);
  for (auto _ : state) {
    store.SetInt(dd::game::kPassedTimeStoreKey, now++);
    store.SetString(dd::game::kDbStoreKey, dd::game::DbToJsonText(db));
    benchmark::DoNotOptimize(store.Save());
  }
}
BENCHMARK(BM_SaveToMemoryStore);

// The same save committed to the SQLite file on disk (one durable transaction each time), and a
// load as at start: open the file, read the text, parse it.
struct BenchFile {
  BenchFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dd-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
  }
  ~BenchFile() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
};

void BM_SaveToSqliteStore(benchmark::State& state) {
  BenchFile file;
  auto store = dd::platform::SqliteSettingsStore::Open(file.dir / "settings.sqlite3");
  if (!store) {
    state.SkipWithError("cannot open the settings file");
    return;
  }
  const DB db = PopulatedDb();
  std::int32_t now = 1'700'000'000;
  dd::bench::CountedScope counted(state);
  for (auto _ : state) {
    store->SetInt(dd::game::kPassedTimeStoreKey, now++);
    store->SetString(dd::game::kDbStoreKey, dd::game::DbToJsonText(db));
    benchmark::DoNotOptimize(store->Save());
  }
}
BENCHMARK(BM_SaveToSqliteStore)->Unit(benchmark::kMicrosecond);

// The floor beside it: the same text written to a plain file and made durable with one
// fdatasync, as fast as a durable save can be on this disk.
void BM_RawWriteFdatasyncFloor(benchmark::State& state) {
  BenchFile file;
  const std::string text = dd::game::DbToJsonText(PopulatedDb());
  const std::string path = (file.dir / "raw.json").string();
  dd::bench::CountedScope counted(state);
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
      state.SkipWithError("cannot open the file");
      return;
    }
    benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
    benchmark::DoNotOptimize(::fdatasync(fd));
    ::close(fd);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_RawWriteFdatasyncFloor)->Unit(benchmark::kMicrosecond);

void BM_LoadFromSqliteStore(benchmark::State& state) {
  BenchFile file;
  {
    auto store = dd::platform::SqliteSettingsStore::Open(file.dir / "settings.sqlite3");
    if (!store) {
      state.SkipWithError("cannot open the settings file");
      return;
    }
    store->SetString(dd::game::kDbStoreKey, dd::game::DbToJsonText(PopulatedDb()));
    store->Save();
  }
  dd::bench::CountedScope counted(state);
  for (auto _ : state) {
    auto store = dd::platform::SqliteSettingsStore::Open(file.dir / "settings.sqlite3");
    dd::game::DbParseResult parsed = dd::game::ParseDbJson(store->GetString(dd::game::kDbStoreKey));
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_LoadFromSqliteStore)->Unit(benchmark::kMicrosecond);

}  // namespace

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
#include "bench/late_game.h"
#include "game/save/db_json.h"
#include "platform/settings_store.h"

namespace {

using dd::game::DB;
using dd::game::Enum;

using dd::bench::PopulatedDb;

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
using dd::bench::BenchFile;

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

// The floor beside it: the same text appended to a log file and made durable with one
// fdatasync, as a commit to a write-ahead log does at the least. Like such a log, the file
// already has its size (it is written over from its start again when full), so the sync
// writes the data and no change of the file's size.
void BM_AppendFdatasyncFloor(benchmark::State& state) {
  BenchFile file;
  const std::string text = dd::game::DbToJsonText(PopulatedDb());
  const std::string path = (file.dir / "append.log").string();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  constexpr off_t kRecords = 256;
  const off_t size = kRecords * static_cast<off_t>(text.size());
  if (fd < 0 || ::ftruncate(fd, size) != 0) {
    if (fd >= 0) ::close(fd);
    state.SkipWithError("cannot open the file");
    return;
  }
  // Every block written once and synced, as a log that has been used.
  for (off_t at = 0; at < size; at += static_cast<off_t>(text.size()))
    benchmark::DoNotOptimize(::pwrite(fd, text.data(), text.size(), at));
  benchmark::DoNotOptimize(::fsync(fd));
  off_t at = 0;
  {
    dd::bench::CountedScope counted(state);
    for (auto _ : state) {
      benchmark::DoNotOptimize(::pwrite(fd, text.data(), text.size(), at));
      benchmark::DoNotOptimize(::fdatasync(fd));
      at += static_cast<off_t>(text.size());
      if (at >= size) at = 0;
    }
  }
  ::close(fd);
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_AppendFdatasyncFloor)->Unit(benchmark::kMicrosecond);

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

// The rotating save backups: index, rotation and the keeping of the stored save text.
#include "game/save/save_backups.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "game/save/db.h"
#include "game/save/db_json.h"
#include "platform/log.h"

namespace dd::game {

namespace {

using Json = nlohmann::json;

Json ToJson(const BackupInfo& b) {
  return Json{{"key", b.key},
              {"time", b.time},
              {"rebirths", b.summary.rebirths},
              {"bestFloors", b.summary.bestFloors},
              {"hash", b.hash},
              {"size", b.size}};
}

// An index entry, or false when it is not one this game wrote.
bool FromJson(const Json& j, BackupInfo& b) {
  if (!j.is_object()) return false;
  auto key = j.find("key");
  auto time = j.find("time");
  if (key == j.end() || !key->is_string() || time == j.end() || !time->is_number_integer()) return false;
  b.key = key->get<std::string>();
  if (b.key.rfind(kBackupKeyPrefix, 0) != 0) return false;
  b.time = time->get<std::int64_t>();
  if (auto r = j.find("rebirths"); r != j.end() && r->is_number_integer()) b.summary.rebirths = r->get<int>();
  if (auto f = j.find("bestFloors"); f != j.end() && f->is_array())
    for (const Json& v : *f) b.summary.bestFloors.push_back(v.is_number_integer() ? v.get<int>() : 0);
  if (auto h = j.find("hash"); h != j.end() && h->is_number_unsigned()) b.hash = h->get<std::uint64_t>();
  if (auto s = j.find("size"); s != j.end() && s->is_number_unsigned()) b.size = s->get<std::uint64_t>();
  return true;
}

// The time in a backup key: "DB_BACKUP.<seconds>" or "DB_BACKUP.<seconds>-<n>".
std::int64_t TimeOfKey(const std::string& key) {
  std::int64_t t = 0;
  for (std::size_t i = std::string(kBackupKeyPrefix).size(); i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i)
    t = std::min<std::int64_t>(t * 10 + (key[i] - '0'), INT64_MAX / 20);
  return t;
}

// Days since 1970 (UTC), also before it.
std::int64_t DayOf(std::int64_t t) { return t >= 0 ? t / SaveBackups::kDaySeconds : (t + 1) / SaveBackups::kDaySeconds - 1; }

}  // namespace

SaveSummary SaveSummary::Of(const DB& db) { return SaveSummary{db.rebornCnt, db.stageDB.bestFloorArr}; }

std::uint64_t TextHash(const std::string& text) {
  // FNV-1a over little-endian 8-byte words with a fold after each, then the last bytes: a
  // save-sized text costs a few microseconds. Every step is a bijection of the state, so a text
  // that differs in one word always hashes differently.
  constexpr std::uint64_t kPrime = 1099511628211ull;
  std::uint64_t h = 14695981039346656037ull;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w = 0;
    for (int b = 7; b >= 0; --b) w = (w << 8) | p[i + static_cast<std::size_t>(b)];
    h = (h ^ w) * kPrime;
    h ^= h >> 32;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * kPrime;
  return h;
}

void SaveBackups::Load(const platform::SettingsStore& store) {
  list_.clear();
  const Json index = Json::parse(store.GetString(kBackupIndexKey), nullptr, /*allow_exceptions=*/false);
  std::set<std::string> seen;
  if (index.is_array()) {
    for (const Json& j : index) {
      BackupInfo b;
      if (FromJson(j, b) && store.HasKey(b.key) && seen.insert(b.key).second) list_.push_back(std::move(b));
    }
  } else if (store.HasKey(kBackupIndexKey)) {
    platform::Logger::Get().Warning("save", "the backup index could not be read; the backups are found by their keys");
  }
  // Backups the index does not name (an index written by an interrupted save, or lost) are read
  // once for their summaries; this is the rare path.
  for (const std::string& key : store.Keys()) {
    if (key.rfind(kBackupKeyPrefix, 0) != 0 || seen.count(key) != 0) continue;
    const std::string text = store.GetString(key);
    BackupInfo b{key, TimeOfKey(key), {}, TextHash(text), text.size()};
    DbParseResult parsed = ParseDbJson(text);
    if (parsed.ok) b.summary = SaveSummary::Of(parsed.db);
    list_.push_back(std::move(b));
  }
  std::stable_sort(list_.begin(), list_.end(), [](const BackupInfo& a, const BackupInfo& b) { return a.time > b.time; });
}

const BackupInfo* SaveBackups::Find(const std::string& key) const {
  for (const BackupInfo& b : list_)
    if (b.key == key) return &b;
  return nullptr;
}

std::vector<bool> SaveBackups::Kept(const std::vector<BackupInfo>& newestFirst, std::int64_t now) {
  std::vector<bool> keep(newestFirst.size(), false);
  const std::int64_t today = DayOf(now);
  std::set<std::int64_t> daysTaken;
  for (std::size_t i = 0; i < newestFirst.size(); ++i) {
    if (i < static_cast<std::size_t>(kRecentCount)) keep[i] = true;
    const std::int64_t day = DayOf(newestFirst[i].time);
    // The first seen of a day is its newest; a backup dated after today (a clock set back)
    // counts as today's.
    const std::int64_t d = std::min(day, today);
    if (today - d < kDailyDays && daysTaken.insert(d).second) keep[i] = true;
  }
  return keep;
}

std::string SaveBackups::FreeKey(const platform::SettingsStore& store, std::int64_t time) const {
  const std::string base = kBackupKeyPrefix + std::to_string(time);
  std::string key = base;
  for (int n = 2; store.HasKey(key) || Find(key) != nullptr; ++n) key = base + "-" + std::to_string(n);
  return key;
}

void SaveBackups::WriteIndex(platform::SettingsStore& store) const {
  Json index = Json::array();
  for (const BackupInfo& b : list_) index.push_back(ToJson(b));
  store.SetString(kBackupIndexKey, index.dump());
}

bool SaveBackups::Add(platform::SettingsStore& store, const std::string& text, std::int64_t savedAt,
                      const SaveSummary& summary, std::int64_t now) {
  const std::uint64_t hash = TextHash(text);
  if (!list_.empty() && list_.front().hash == hash && list_.front().size == text.size()) return false;
  BackupInfo b{FreeKey(store, savedAt), savedAt, summary, hash, text.size()};
  store.SetString(b.key, text);
  // Newest first by the time of the save; a save from before the newest backup (a clock set
  // back) goes where its time puts it.
  auto at = std::find_if(list_.begin(), list_.end(), [&](const BackupInfo& o) { return o.time <= savedAt; });
  list_.insert(at, std::move(b));
  const std::vector<bool> keep = Kept(list_, now);
  std::vector<BackupInfo> kept;
  for (std::size_t i = 0; i < list_.size(); ++i) {
    if (keep[i]) kept.push_back(std::move(list_[i]));
    else store.DeleteKey(list_[i].key);
  }
  list_ = std::move(kept);
  WriteIndex(store);
  return true;
}

void SaveBackups::NoteStored(std::int64_t savedAt, SaveSummary summary) {
  storedGood_ = true;
  storedAt_ = savedAt;
  storedSummary_ = std::move(summary);
}

void SaveBackups::KeepStored(platform::SettingsStore& store, const std::string* next, std::int64_t now) {
  if (!storedGood_ || !store.HasKey(kDbStoreKey)) return;
  const std::string stored = store.GetString(kDbStoreKey);
  if (stored.empty() || (next != nullptr && stored == *next)) return;
  Add(store, stored, storedAt_, storedSummary_, now);
}

}  // namespace dd::game

// Rotating backups of the save: earlier good save texts kept in the settings store under keys of
// their own ("DB_BACKUP.<time>"; the "DB." keys stay for saves that could not be read), beside
// an index with each one's time and a small summary (best floors, rebirths), so that listing
// them and adding one never reads a save text again. The rotation keeps the last 10, plus the
// newest of each of the last 7 days (UTC).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace dd::game {

struct DB;

// The index of the backups (a JSON list, newest first), and the prefix of their keys.
inline constexpr const char* kBackupIndexKey = "DB_BACKUPS";
inline constexpr const char* kBackupKeyPrefix = "DB_BACKUP.";

// What a backup's list entry tells of its save.
struct SaveSummary {
  int rebirths = 0;
  std::vector<int> bestFloors;  // per mine, as the save's stage record holds them

  static SaveSummary Of(const DB& db);
  bool operator==(const SaveSummary&) const = default;
};

struct BackupInfo {
  std::string key;        // where the text is
  std::int64_t time = 0;  // when that save was made, Unix seconds
  SaveSummary summary;
  std::uint64_t hash = 0;  // TextHash of the text: tells an identical text without reading it
  std::uint64_t size = 0;
};

// A 64-bit fingerprint of a text (FNV-1a over 8-byte words): the backups' identity check and the
// export line's checksum.
std::uint64_t TextHash(const std::string& text);

class SaveBackups {
 public:
  static constexpr int kRecentCount = 10;
  static constexpr int kDailyDays = 7;
  static constexpr std::int64_t kDaySeconds = 86'400;

  // Reads the index. Entries whose text is gone are dropped; without a readable index the
  // backup keys are found by their prefix and read once for their summaries.
  void Load(const platform::SettingsStore& store);
  // Newest first.
  const std::vector<BackupInfo>& List() const { return list_; }
  const BackupInfo* Find(const std::string& key) const;

  // Keeps `text`, a good save made at `savedAt`, as the newest backup, unless the newest one
  // holds the same text; then drops what the rotation no longer keeps (`now` decides which days
  // count). Writes into the store without committing, so it goes out with the save. True when
  // a backup was added.
  bool Add(platform::SettingsStore& store, const std::string& text, std::int64_t savedAt, const SaveSummary& summary,
           std::int64_t now);

  // The stored "DB" text is a good save of `savedAt` (read at start or just written).
  void NoteStored(std::int64_t savedAt, SaveSummary summary);
  // The stored "DB" text is no good save (it could not be read): it is never kept as a backup.
  void NoteStoredUnreadable() { storedGood_ = false; }
  // Before another text replaces the stored "DB" text: keeps the stored one as a backup when it
  // is a good save and differs from `next` (null: whatever comes next).
  void KeepStored(platform::SettingsStore& store, const std::string* next, std::int64_t now);

  // Which entries of a newest-first list the rotation keeps at `now`: the first kRecentCount,
  // and the newest of each of the last kDailyDays days.
  static std::vector<bool> Kept(const std::vector<BackupInfo>& newestFirst, std::int64_t now);

 private:
  std::string FreeKey(const platform::SettingsStore& store, std::int64_t time) const;
  void WriteIndex(platform::SettingsStore& store) const;

  std::vector<BackupInfo> list_;
  bool storedGood_ = false;
  std::int64_t storedAt_ = 0;
  SaveSummary storedSummary_;
};

}  // namespace dd::game

// The data manager: owns the one save record for the app's life, loads it from the settings
// store at start and writes it back as one JSON text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/save/db.h"
#include "game/save/save_backups.h"
#include "platform/scene.h"

namespace dd::game {

class DM : public platform::Component {
 public:
  // The single instance, set while it lives.
  static DM* _;

  // Seconds of real time between two automatic saves.
  static constexpr double kAutoSaveSeconds = 30.0;
  // While saves fail, they are tried again this often.
  static constexpr double kRetrySeconds = 5.0;
  // Prefix of the key under which an unreadable save text is kept.
  static constexpr const char* kCorruptBackupPrefix = "DB.unreadable.";
  // Prefix of the key under which a save text is kept whose members were partly ignored at load
  // (a wrong type, a number out of range), before the next save writes their defaults.
  static constexpr const char* kPartlyReadBackupPrefix = "DB.partly-read.";
  // Prefix of the key under which a save text is kept that held values no game reaches (a level
  // above its top, a count past its cap), before they were brought into range.
  static constexpr const char* kOutOfRangeBackupPrefix = "DB.out-of-range.";
  // String-table key of the notice that the newest good backup was loaded at start.
  static constexpr const char* kBackupLoadedTextKey = "UI_BackupLoadedMsg";

  DM(bool isDebugMode = false, bool isPC = true) : IsDebugMode(isDebugMode), isPC(isPC) {}

  // The current save record; null only before loading.
  game::DB* DB() const { return db_.get(); }

  // Build switches of this instance: the debug logger, and the desktop variants.
  bool IsDebugMode;
  bool isPC;

  // The stored record, or null when the store holds no save. An unreadable save text (or a
  // "DB" row of a kind the store cannot read) is kept under a backup key (nothing is erased)
  // and also gives null. A text read with members ignored, or with values out of range (which
  // are brought into range), is kept under a backup key too, and its record is returned.
  std::unique_ptr<game::DB> Load();
  // Writes the last-save time and the record, and commits the store. No-op before loading.
  // False when the store could not be written: the changes stay pending in the store, the
  // window shows a warning until a save succeeds, and saves are retried every kRetrySeconds.
  bool Save();
  // Whether the last save failed, and why in a player's words.
  bool SaveFailing() const { return !saveError_.empty(); }
  const std::string& SaveError() const { return saveError_; }
  int FailedSaveCount() const { return failedSaves_; }
  // Starts a new game: erases the game's own keys (the shell's records stay) and creates a
  // fresh record with its defaults.
  void Reset();
  // Replaces the record (tests, and tools that load a given save).
  void SetDB(std::unique_ptr<game::DB> db) { db_ = std::move(db); }

  // The earlier saves kept in the store, newest first.
  const SaveBackups& Backups() const { return backups_; }
  // Replaces the game with the save `text` (a restored backup, an imported save) once it has
  // passed the complete check; the game as it stands, live values included, becomes a backup
  // first, and `beforeReplace` runs just before the record changes (announce a reload there).
  // The store is committed. False when the text is refused, with the reason in the player's
  // words in `why`: then nothing changed.
  bool ReplaceFromText(const std::string& text, std::string* why, const std::function<void()>& beforeReplace = {});
  // What the player is to be told about this start (the stored save could not be read and the
  // newest good backup was loaded instead); empty when nothing.
  const std::string& LoadNotice() const { return loadNotice_; }
  void ClearLoadNotice() { loadNotice_.clear(); }

  int SaveCount() const { return saves_; }

  // The latest time the game has seen, Unix seconds: the wall clock, or the last save's time
  // plus the real time played since it was read, whichever is later; it never goes back. Saves
  // stamp it as their time, so time away always counts from the latest moment the game knew,
  // and a clock set back and forth pays nothing twice.
  std::int64_t LatestSeconds();

  // The whole settings store was erased (an account deletion) and the app is about to quit:
  // from now on Save writes nothing, so the old save never comes back.
  void OnStoreErased() { storeErased_ = true; }
  bool storeErased() const { return storeErased_; }

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  platform::Routine CoAutoSave();
  platform::Routine CoRetrySave();
  // A key under `prefix` that the store does not hold yet.
  std::string FreeBackupKey(const std::string& prefix) const;
  // Keeps `text` under a fresh backup key and commits it; answers the key.
  std::string KeepBackup(const std::string& prefix, const std::string& text);
  // The newest backup that reads, after the stored save could not be read (`why`); null when
  // none does.
  std::unique_ptr<game::DB> FallBackToBackup(const std::string& why);
  // Brings the values of a save read from the store into range; `text` (what was read) is kept
  // under a backup key first when anything changes.
  void RepairRanges(game::DB& db, const game::DB& fresh, const std::string& text);

  std::unique_ptr<game::DB> db_;
  bool duplicate_ = false;
  bool storeErased_ = false;
  int saves_ = 0;
  // Real time of the last save of any kind, for the automatic one.
  double lastSaveTime_ = 0.0;
  // The last save's time as read at start (INT64_MIN when none was stored), the real time it
  // was read at, and the latest time answered so far.
  std::int64_t savedAtStart_ = INT64_MIN;
  double startUnscaled_ = 0.0;
  std::int64_t latest_ = INT64_MIN;
  int failedSaves_ = 0;
  std::string saveError_;
  std::string shownError_;
  platform::RoutineHandle retry_;
  SaveBackups backups_;
  std::string loadNotice_;
};

}  // namespace dd::game

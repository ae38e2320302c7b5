// Loading, saving and resetting the save record through the settings store.
#include "game/save/data_manager.h"

#include <algorithm>

#include "game/game_hub.h"
#include "game/localization.h"
#include "game/miner_debug.h"
#include "game/numeric.h"
#include "game/save/db_json.h"
#include "game/save/save_ranges.h"
#include "game/save/save_transfer.h"
#include "game/save/save_warning.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"

namespace dd::game {

DM* DM::_ = nullptr;

void DM::Awake() {
  if (_ != nullptr && _ != this) {
    // A second copy (from a reloaded scene) removes itself; the first one keeps the record.
    duplicate_ = true;
    world().Destroy(gameObject());
    return;
  }
  _ = this;
  world().DontDestroyOnLoad(gameObject());
  backups_.Load(world().settings());
  savedAtStart_ = LastSaveSeconds(world().settings(), INT64_MIN);
  startUnscaled_ = world().Time().unscaledTime;
  db_ = Load();
  if (!db_) Reset();
  StartRoutine(CoAutoSave(), "DM.CoAutoSave");
}

void DM::OnDestroy() {
  if (_ == this) _ = nullptr;
}

std::string DM::FreeBackupKey(const std::string& prefix) const {
  platform::SettingsStore& store = world().settings();
  // Whole seconds, then a count for more backups within the same second.
  const std::string base = prefix + std::to_string(world().wallClock().UnixSeconds());
  std::string key = base;
  for (int n = 2; store.HasKey(key) || store.UnreadableValues().count(key) != 0; ++n) key = base + "-" + std::to_string(n);
  return key;
}

std::string DM::KeepBackup(const std::string& prefix, const std::string& text) {
  platform::SettingsStore& store = world().settings();
  std::string key = FreeBackupKey(prefix);
  store.SetString(key, text);
  // When this fails the backup stays pending and goes out with the next save that succeeds,
  // before or with the record that replaces the text.
  if (!store.Save()) platform::Logger::Get().Error("save", "the backup \"" + key + "\" is not written yet: " + store.LastSaveError());
  return key;
}

std::unique_ptr<game::DB> DM::Load() {
  platform::SettingsStore& store = world().settings();
  if (!store.HasKey(kDbStoreKey)) {
    // A "DB" row the store could not read (another kind of value) is a save all the same: keep
    // what it holds before a new game writes over it.
    if (auto odd = store.UnreadableValues().find(kDbStoreKey); odd != store.UnreadableValues().end()) {
      std::string key = KeepBackup(kCorruptBackupPrefix, odd->second);
      if (auto db = FallBackToBackup("the stored save is not a text; what it held was kept under \"" + key + "\""))
        return db;
      platform::Logger::Get().Warning(
          "save", "the stored save is not a text; what it held was kept under \"" + key + "\" and a new game starts");
    }
    return nullptr;
  }
  std::string text = store.GetString(kDbStoreKey);
  if (text.empty()) return nullptr;
  if (MinerDebug::IsDebugging()) MinerDebug::Log("DM.Load: " + text);
  // The shape check compares the same tree with a new game's record.
  game::DB fresh;
  fresh.Init(isPC);
  std::vector<std::string> unusual;
  DbParseResult parsed = ParseDbJson(text, fresh, unusual);
  if (!parsed.ok) {
    // Keep the unreadable text where a person can recover it, and start a new game.
    std::string key = KeepBackup(kCorruptBackupPrefix, text);
    if (auto db = FallBackToBackup("the stored save could not be read (" + parsed.error + "); it was kept under \"" + key + "\""))
      return db;
    platform::Logger::Get().Warning(
        "save", "the stored save could not be read (" + parsed.error + "); it was kept under \"" + key +
                    "\" and a new game starts");
    return nullptr;
  }
  // The next save writes the ignored members' defaults: keep the text as it was first. What no
  // game writes is played and saved as it is, so one copy of the text where it was first seen
  // is enough (one a start would fill the store).
  bool kept = false;
  for (const std::string& k : store.Keys()) kept = kept || k.rfind(kPartlyReadBackupPrefix, 0) == 0;
  if (parsed.ignoredMembers > 0 || (!unusual.empty() && !kept)) {
    std::string key = KeepBackup(kPartlyReadBackupPrefix, text);
    if (parsed.ignoredMembers > 0)
      platform::Logger::Get().Warning("save", std::to_string(parsed.ignoredMembers) +
                                                  " member(s) of the stored save could not be read and start from "
                                                  "their defaults; the text as it was is kept under \"" + key + "\"");
    std::string list;
    for (std::size_t i = 0; i < unusual.size() && i < 10; ++i) list += (i ? "; " : "") + unusual[i];
    if (unusual.size() > 10) list += "; and " + std::to_string(unusual.size() - 10) + " more";
    if (!unusual.empty())
      platform::Logger::Get().Warning("save", "the stored save holds what no game writes (" + list +
                                                  "); the text as it was is kept under \"" + key + "\"");
  } else if (!unusual.empty()) {
    platform::Logger::Get().Warning("save", "the stored save still holds what no game writes (" + unusual.front() +
                                                (unusual.size() > 1 ? "; and more" : "") +
                                                "); a copy from when it was first seen is kept");
  }
  RepairRanges(parsed.db, fresh, text);
  backups_.NoteStored(LastSaveSeconds(store, world().wallClock().UnixSeconds()), SaveSummary::Of(parsed.db));
  return std::make_unique<game::DB>(std::move(parsed.db));
}

void DM::RepairRanges(game::DB& db, const game::DB& fresh, const std::string& text) {
  const std::vector<std::string> changed = CheckRanges(db, fresh, /*repair=*/true);
  if (changed.empty()) return;
  // One copy of a text is enough: it may have been kept just now for its shape.
  std::string key;
  platform::SettingsStore& store = world().settings();
  for (const std::string& k : store.Keys())
    if (key.empty() && k.rfind("DB.", 0) == 0 && store.GetString(k) == text) key = k;
  if (key.empty()) key = KeepBackup(kOutOfRangeBackupPrefix, text);
  std::string list;
  for (std::size_t i = 0; i < changed.size() && i < 10; ++i) list += (i ? "; " : "") + changed[i];
  if (changed.size() > 10) list += "; and " + std::to_string(changed.size() - 10) + " more";
  platform::Logger::Get().Warning("save", "the stored save holds values no game reaches (" + list +
                                              "); they were brought into range, and the text as it was is kept under \"" +
                                              key + "\"");
}

std::int64_t DM::LatestSeconds() {
  std::int64_t t = world().wallClock().UnixSeconds();
  if (savedAtStart_ != INT64_MIN) {
    // Whole seconds of real time since the start; a clock set back at launch still moves the
    // time on from the last save.
    const double played = std::max(0.0, world().Time().unscaledTime - startUnscaled_);
    const std::int64_t since = static_cast<std::int64_t>(std::min(played, 1e15));
    if (savedAtStart_ <= INT64_MAX - since) t = std::max(t, savedAtStart_ + since);
  }
  latest_ = std::max(latest_, t);
  return latest_;
}

bool DM::Save() {
  if (!db_ || storeErased_) return true;
  platform::SettingsStore& store = world().settings();
  const std::int64_t now = LatestSeconds();
  // The store keeps ints in 32 bits: the time saturates rather than wraps, and the companion
  // text keeps it whole.
  store.SetInt(kPassedTimeStoreKey, SaturateToInt(now));
  store.SetString(kPassedTime64StoreKey, std::to_string(now));
  if (GM::_ != nullptr) GM::_->CollectLiveState(*db_);
  std::string text = DbToJsonText(*db_);
  backups_.KeepStored(store, &text, now);
  store.SetString(kDbStoreKey, text);
  backups_.NoteStored(now, SaveSummary::Of(*db_));
  ++saves_;
  lastSaveTime_ = world().Time().unscaledTime;
  const bool ok = store.Save();
  if (!ok) {
    ++failedSaves_;
    const bool first = saveError_.empty();
    saveError_ = store.LastSaveError();
    // Once, and again when the reason changes; the retries stay quiet.
    if (first || saveError_ != shownError_) {
      platform::Logger::Get().Error("save", "the game could not be saved: " + saveError_ +
                                                "; every change stays pending and saving is tried again");
      shownError_ = saveError_;
      ShowSaveWarning(world(), saveError_);
    }
    if (!retry_.IsRunning() && !duplicate_) retry_ = StartRoutine(CoRetrySave(), "DM.CoRetrySave");
  } else if (!saveError_.empty()) {
    platform::Logger::Get().Warning("save", "the game is saved again after " + std::to_string(failedSaves_) +
                                                " failed save(s)");
    saveError_.clear();
    shownError_.clear();
    HideSaveWarning(world());
  }
  // The whole text goes into the debug line: built only when the debug log is on.
  if (MinerDebug::IsDebugging())
    MinerDebug::Log(std::string("DM.Save: key ") + kDbStoreKey + " exists=" + (store.HasKey(kDbStoreKey) ? "true" : "false") +
                    " " + text);
  return ok;
}

void DM::Reset() {
  platform::SettingsStore& store = world().settings();
  // The last save stays among the backups, so a reset can be undone from there.
  backups_.KeepStored(store, nullptr, world().wallClock().UnixSeconds());
  backups_.NoteStoredUnreadable();
  // Only the game's keys (and the backups): the account and payment records of the shell stay.
  store.DeleteKey(kDbStoreKey);
  store.DeleteKey(kPassedTimeStoreKey);
  store.DeleteKey(kPassedTime64StoreKey);
  MinerDebug::Log(std::string("DM.Reset: key ") + kDbStoreKey + " exists=" + (store.HasKey(kDbStoreKey) ? "true" : "false"));
  db_ = std::make_unique<game::DB>();
  db_->Init(isPC);
}

std::unique_ptr<game::DB> DM::FallBackToBackup(const std::string& why) {
  platform::SettingsStore& store = world().settings();
  for (const BackupInfo& b : backups_.List()) {
    DbParseResult parsed = ParseDbJson(store.GetString(b.key));
    if (!parsed.ok) continue;
    platform::Logger::Get().Warning("save", why + "; the backup \"" + b.key + "\" is played instead");
    // The unreadable text is never kept as a backup of its own.
    backups_.NoteStoredUnreadable();
    // The key itself stands in when the string table is missing, so the notice still shows.
    loadNotice_ = EnglishTable().Get(kBackupLoadedTextKey);
    if (loadNotice_.empty()) loadNotice_ = kBackupLoadedTextKey;
    return std::make_unique<game::DB>(std::move(parsed.db));
  }
  return nullptr;
}

bool DM::ReplaceFromText(const std::string& text, std::string* why, const std::function<void()>& beforeReplace) {
  CheckedSave checked = CheckSaveText(text, isPC);
  if (!checked.ok()) {
    platform::Logger::Get().Warning("save", "a save text was refused: " + checked.detail + "; nothing changed");
    if (why != nullptr) *why = EnglishTable().Get(SaveTextFaultKey(checked.fault));
    return false;
  }
  platform::SettingsStore& store = world().settings();
  const std::int64_t now = LatestSeconds();
  if (db_) {
    // The game as it stands becomes the newest backup (the last save before it, when it differs).
    if (GM::_ != nullptr) GM::_->CollectLiveState(*db_);
    const std::string current = DbToJsonText(*db_);
    backups_.KeepStored(store, &current, now);
    backups_.Add(store, current, now, SaveSummary::Of(*db_), now);
  }
  if (beforeReplace) beforeReplace();
  store.SetInt(kPassedTimeStoreKey, SaturateToInt(now));
  store.SetString(kPassedTime64StoreKey, std::to_string(now));
  store.SetString(kDbStoreKey, DbToJsonText(checked.db));
  backups_.NoteStored(now, SaveSummary::Of(checked.db));
  db_ = std::make_unique<game::DB>(std::move(checked.db));
  // A failed commit stays pending and goes out with the next save that succeeds.
  if (!store.Save()) platform::Logger::Get().Error("save", "the replaced save is not written yet: " + store.LastSaveError());
  return true;
}

void DM::OnApplicationPause(bool paused) {
  if (duplicate_) return;
  platform::Logger::Get().Info("save", std::string("application pause: ") + (paused ? "true" : "false"));
  if (paused) Save();
}

void DM::OnApplicationQuit() {
  if (duplicate_) return;
  platform::Logger::Get().Info("save", "application quit");
  Save();
}

platform::Routine DM::CoAutoSave() {
  // A crash loses at most this much play. Every save counts, whatever made it (the end of a run,
  // a pause): the next automatic one comes this long after the last save of any kind, never
  // right behind another. The store holds what was loaded: the first one is a full wait away.
  lastSaveTime_ = world().Time().unscaledTime;
  while (true) {
    const int seen = saves_;
    co_await platform::WaitForSecondsRealtime(
        std::max(0.0, kAutoSaveSeconds - (world().Time().unscaledTime - lastSaveTime_)));
    if (saves_ == seen) Save();
  }
}

platform::Routine DM::CoRetrySave() {
  // While saves fail they are tried again sooner, so the pending changes reach the disk as soon
  // as it has room again.
  while (SaveFailing()) {
    co_await platform::WaitForSecondsRealtime(kRetrySeconds);
    if (SaveFailing()) Save();
  }
}

}  // namespace dd::game

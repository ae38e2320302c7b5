// Loading, saving and resetting the save record through the settings store.
#include "game/save/data_manager.h"

#include "game/game_hub.h"
#include "game/miner_debug.h"
#include "game/numeric.h"
#include "game/save/db_json.h"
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
  db_ = Load();
  if (!db_) Reset();
  StartRoutine(CoAutoSave(), "DM.CoAutoSave");
}

void DM::OnDestroy() {
  if (_ == this) _ = nullptr;
}

std::unique_ptr<game::DB> DM::Load() {
  platform::SettingsStore& store = world().settings();
  if (!store.HasKey(kDbStoreKey)) return nullptr;
  std::string text = store.GetString(kDbStoreKey);
  if (text.empty()) return nullptr;
  MinerDebug::Log("DM.Load: " + text);
  DbParseResult parsed = ParseDbJson(text);
  if (!parsed.ok) {
    // Keep the unreadable text where a person can recover it, and start a new game.
    std::string backupKey = kCorruptBackupPrefix + std::to_string(world().wallClock().UnixSeconds());
    store.SetString(backupKey, text);
    store.Save();
    platform::Logger::Get().Warning(
        "save", "the stored save could not be read (" + parsed.error + "); it was kept under \"" + backupKey +
                    "\" and a new game starts");
    return nullptr;
  }
  return std::make_unique<game::DB>(std::move(parsed.db));
}

void DM::Save() {
  if (!db_ || storeErased_) return;
  platform::SettingsStore& store = world().settings();
  // The store keeps ints in 32 bits: the time saturates rather than wraps.
  store.SetInt(kPassedTimeStoreKey, SaturateToInt(world().wallClock().UnixSeconds()));
  if (GM::_ != nullptr) GM::_->CollectLiveState(*db_);
  std::string text = DbToJsonText(*db_);
  store.SetString(kDbStoreKey, text);
  if (!store.Save()) platform::Logger::Get().Error("save", "the save could not be written; it stays pending");
  ++saves_;
  MinerDebug::Log(std::string("DM.Save: key ") + kDbStoreKey + " exists=" + (store.HasKey(kDbStoreKey) ? "true" : "false") +
                  " " + text);
}

void DM::Reset() {
  platform::SettingsStore& store = world().settings();
  // Only the game's keys: the account and payment records of the shell stay.
  store.DeleteKey(kDbStoreKey);
  store.DeleteKey(kPassedTimeStoreKey);
  MinerDebug::Log(std::string("DM.Reset: key ") + kDbStoreKey + " exists=" + (store.HasKey(kDbStoreKey) ? "true" : "false"));
  db_ = std::make_unique<game::DB>();
  db_->Init(isPC);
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
  // A crash loses at most this much play.
  while (true) {
    co_await platform::WaitForSecondsRealtime(kAutoSaveSeconds);
    Save();
  }
}

}  // namespace dd::game

// Data options: loading, frame-spread saving and the flush of the settings store.
#include "framework/data_manager.h"

#include <chrono>
#include <exception>
#include <optional>

#include "framework/player.h"
#include "framework/prefs_gateway.h"
#include "framework/util.h"
#include "platform/log.h"
#include "platform/net/crypto.h"

namespace dd::framework {

namespace {
constexpr std::string_view kTag = "data";

// The framework's debug lines: while the shell's logging switch is on and the logger takes them.
bool DebugOn() { return Util::IsLog && platform::Logger::Get().MinLevel() <= platform::LogLevel::Debug; }
}  // namespace

// Without saveOnUpdate the time already waited is kept, so repeated changes do not push the save
// back. Setting isDirty directly would skip the release of keepStored_, and SaveData would then
// refuse to write.
void ISDataOption::SetDirty(bool saveOnUpdate) {
  isDirty = true;
  // A change replaces whatever unreadable value the store held.
  keepStored_ = false;
  // A full wait passes the interval test in the next Update whatever the frame's length.
  if (saveOnUpdate) savePassTime = saveInterval;
}

void ISDataOption::SaveNow() { manager_.SaveDataNow(*this); }

SDataManager& SDataManager::instance() { return SPlayer::instance().dataManager(); }

std::string SDataManager::OptionPrefix() const {
  return std::string(owner_.IsEmptyPackage ? PlaceSaveKey : SaveKey);
}

// Only puts the text into the settings store and raises the flush flag; FlushIfNeeded does the
// write to storage. The callers here clear isDirty first.
void SDataManager::SaveData(ISDataOption& option) {
  if (option.keepStored_) {
    platform::Logger::Get().Debug(kTag, "option " + option.name() + " keeps its unreadable stored value until it changes");
    return;
  }
  PrefsGateway* prefs = owner_.Prefs();
  if (prefs == nullptr) {
    platform::Logger::Get().Warning(kTag, "no settings store is connected; option " + option.name() + " was not saved");
    return;
  }
  std::string json;
  // A record that cannot be turned into JSON leaves the previously stored value in place, since
  // SetString is not reached.
  try {
    json = option.ToJsonText();
  } catch (const std::exception& e) {
    platform::Logger::Get().Error(kTag, "option " + option.name() + " could not be written as JSON: " + e.what());
    return;
  }
  prefs->SetString(option.name(), platform::crypto::Base64Encode(platform::crypto::ToBytes(json)));
  NeedFlushData();
}

// Skips the one-per-frame limit of Update, but the flush still waits for FlushIfNeeded.
void SDataManager::SaveDataNow(ISDataOption& option) {
  if (!option.isDirty) return;
  option.isDirty = false;
  option.savePassTime = 0;
  SaveData(option);
}

void SDataManager::LoadData(ISDataOption& option) {
  // Cleared first, so a reload judges the stored value afresh instead of inheriting the mark of an
  // earlier failed load.
  option.keepStored_ = false;
  PrefsGateway* prefs = owner_.Prefs();
  if (prefs == nullptr) {
    platform::Logger::Get().Warning(kTag, "no settings store is connected; option " + option.name() + " starts from its defaults");
    option.ResetToDefault();
    return;
  }
  std::string stored = prefs->GetString(option.name(), "");
  if (stored.empty()) {
    option.ResetToDefault();
    return;
  }
  std::string error;
  std::optional<platform::crypto::Bytes> bytes = platform::crypto::Base64Decode(stored);
  if (!bytes) error = "not Base64";
  // Both decoding steps must succeed. The bytes test comes first because dereferencing an empty
  // optional is undefined.
  if (bytes && option.FromJsonText(platform::crypto::ToString(*bytes), error)) return;
  // The value stays in the store untouched: it may be recovered, and is only replaced once the
  // option changes.
  platform::Logger::Get().Warning(kTag, "the stored option " + option.name() + " could not be read (" + error +
                                            "); it starts from its defaults");
  // FromJsonText leaves the record untouched on failure, so on a reload the old data would remain
  // without this reset.
  option.ResetToDefault();
  option.keepStored_ = true;
}

void SDataManager::LoadAllData() {
  for (auto& o : options_) LoadData(*o);
}

void SDataManager::SaveAllDataNow() {
  for (auto& o : options_) SaveDataNow(*o);
}

// Writes nothing itself: with three dirty options, the next three Update calls save one each, in
// registration order.
void SDataManager::SaveAllDataOnFrame() {
  for (auto& o : options_)
    if (o->isDirty) o->savePassTime = o->saveInterval;
}

void SDataManager::FlushIfNeeded() {
  if (!needFlushData_) return;
  // Lowered before Save, so a flush asked for while saving stays pending for the next call.
  needFlushData_ = false;
  if (PrefsGateway* prefs = owner_.Prefs()) prefs->Save();
}

void SDataManager::Update(double dt) {
  for (std::size_t i = 0; i < options_.size(); ++i) {
    ISDataOption& o = *options_[i];
    if (!o.isDirty) continue;
    // With the default interval of 10, a wait of 9.99 plus a frame of 0.02 gives 10.01, and the
    // option is saved in this frame.
    o.savePassTime += dt;
    if (o.savePassTime < o.saveInterval) continue;
    o.savePassTime = 0;
    o.isDirty = false;
    if (DebugOn()) {
      auto start = std::chrono::steady_clock::now();
      SaveData(o);
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      platform::Logger::Get().Debug("save", o.name() + " " + std::to_string(ms) + " ms");
    } else {
      SaveData(o);
    }
    // Options behind the saved one are not visited, so their wait does not grow in this frame and
    // they are saved slightly later.
    break;
  }
  // Runs after the loop, so an option saved above reaches storage in the same frame.
  FlushIfNeeded();
}

}  // namespace dd::framework

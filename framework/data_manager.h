// Persisted data options: one record per type, stored as Base64 of its JSON text in the
// settings store, saved a while after a change, at most one option per frame; and the one flag
// that asks for the settings store to be written to storage on the next frame.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json_limits.h"

namespace dd::framework {

class SDataManager;
class SPlayer;

class ISDataOption {
 public:
  virtual ~ISDataOption() = default;
  ISDataOption(const ISDataOption&) = delete;
  ISDataOption& operator=(const ISDataOption&) = delete;

  // Changed since the last save.
  bool isDirty = false;
  // How long a change may wait before it is saved, and how long it has waited.
  double saveInterval = 10.0;
  double savePassTime = 0.0;

  // The settings-store key.
  const std::string& name() const { return name_; }
  std::type_index dataType() const { return dataType_; }

  // Marks a change; with `saveOnUpdate` it is also due at once, so the next frame saves it.
  void SetDirty(bool saveOnUpdate = false);
  void SaveNow();

  // The record as JSON text, and back. FromJsonText returns false (with a reason) when the
  // text is not a record of this type, and leaves the record as it was.
  virtual std::string ToJsonText() const = 0;
  virtual bool FromJsonText(const std::string& text, std::string& error) = 0;
  virtual void ResetToDefault() = 0;

  // The stored value could not be read at load: it is kept until the option changes.
  bool keepsUnreadableValue() const { return keepStored_; }

 protected:
  ISDataOption(SDataManager& manager, std::string name, std::type_index type)
      : manager_(manager), name_(std::move(name)), dataType_(type) {}

 private:
  friend class SDataManager;
  SDataManager& manager_;
  std::string name_;
  std::type_index dataType_;
  bool keepStored_ = false;
};

// An option holding a record of type T in `data`. T is default-constructible, converts to and
// from JSON, and names itself with `static constexpr std::string_view kTypeName`.
template <typename T>
class SDataOption final : public ISDataOption {
 public:
  SDataOption(SDataManager& manager, std::string name) : ISDataOption(manager, std::move(name), typeid(T)) {}

  T data{};

  std::string ToJsonText() const override { return nlohmann::json(data).dump(); }
  bool FromJsonText(const std::string& text, std::string& error) override {
    try {
      const nlohmann::json tree = nlohmann::json::parse(text);
      if (platform::HoldsNumberBeyondIntegers(tree)) {
        error = "a number is beyond the range of a whole number";
        return false;
      }
      T parsed = tree.template get<T>();
      data = std::move(parsed);
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }
  void ResetToDefault() override { data = T{}; }
};

class SDataManager {
 public:
  static constexpr std::string_view SaveKey = "__Option_";
  static constexpr std::string_view PlaceSaveKey = "__PlaceOption_";

  explicit SDataManager(SPlayer& owner) : owner_(owner) {}
  SDataManager(const SDataManager&) = delete;
  SDataManager& operator=(const SDataManager&) = delete;

  // The current player's data manager.
  static SDataManager& instance();

  void CheckInit() { isInit_ = true; }
  bool isInit() const { return isInit_; }

  // The option of record type T, registered (and loaded) on first use under the key prefix
  // followed by T::kTypeName.
  template <typename T>
  SDataOption<T>& GetOption() {
    for (auto& o : options_)
      if (o->dataType() == typeid(T)) return static_cast<SDataOption<T>&>(*o);
    return AddOption<T>(OptionPrefix() + std::string(T::kTypeName));
  }
  // Registers an option under `name` and loads it at once.
  template <typename T>
  SDataOption<T>& AddOption(std::string name) {
    auto option = std::make_unique<SDataOption<T>>(*this, std::move(name));
    SDataOption<T>& ref = *option;
    options_.push_back(std::move(option));
    LoadData(ref);
    return ref;
  }

  // Writes the option (Base64 of its JSON text) and asks for a flush. An option whose stored
  // value could not be read is not written until it changes.
  void SaveData(ISDataOption& option);
  // Saves the option when it is dirty.
  void SaveDataNow(ISDataOption& option);
  // Reads the option; a missing or empty value gives a default record, and so does an
  // unreadable one (with a warning; the stored value is left as it is).
  void LoadData(ISDataOption& option);
  void LoadAllData();
  void SaveAllDataNow();
  // Makes every dirty option due, so the next frames save them one by one.
  void SaveAllDataOnFrame();
  // Asks for the settings store to be written to storage on the next frame.
  void NeedFlushData() { needFlushData_ = true; }
  bool needsFlush() const { return needFlushData_; }
  // Writes the settings store now when a flush was asked for.
  void FlushIfNeeded();

  // Per frame, with the frame's unscaled duration: saves the first due option (at most one per
  // frame), then flushes when asked.
  void Update(double dt);

  const std::vector<std::unique_ptr<ISDataOption>>& options() const { return options_; }

 private:
  std::string OptionPrefix() const;

  SPlayer& owner_;
  std::vector<std::unique_ptr<ISDataOption>> options_;
  bool needFlushData_ = false;
  bool isInit_ = false;
};

}  // namespace dd::framework

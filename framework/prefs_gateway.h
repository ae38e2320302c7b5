// The framework's view of the persistent settings: the services of the framework (data
// options, the time record) read and write through this one gateway, which the shell connects
// to its own settings gateway (the one that records every key written); by default it writes
// straight to the platform store.
#pragma once

#include <cstdint>
#include <string>

namespace dd::platform {
class SettingsStore;
}

namespace dd::framework {

class PrefsGateway {
 public:
  virtual ~PrefsGateway() = default;
  virtual bool HasKey(const std::string& key) = 0;
  virtual std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) = 0;
  virtual float GetFloat(const std::string& key, float defaultValue) = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
  virtual void SetInt(const std::string& key, std::int32_t value) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  // Writes the store to the device's storage.
  virtual void Save() = 0;
};

// Straight onto a platform settings store.
class StorePrefsGateway final : public PrefsGateway {
 public:
  explicit StorePrefsGateway(platform::SettingsStore& store) : store_(store) {}
  bool HasKey(const std::string& key) override;
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) override;
  float GetFloat(const std::string& key, float defaultValue) override;
  std::string GetString(const std::string& key, const std::string& defaultValue) override;
  void SetInt(const std::string& key, std::int32_t value) override;
  void SetFloat(const std::string& key, float value) override;
  void SetString(const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& key) override;
  void Save() override;

 private:
  platform::SettingsStore& store_;
};

}  // namespace dd::framework

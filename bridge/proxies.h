// The in-process bridge implementations: they answer every call inside the process, with no
// native layer. FixedAndroidProxy is the one the running game talks to (payment settings and
// request header built from the game's facts, remote switches, fixed device facts, ads that
// "play" by firing their callbacks at once); DefaultProxy answers the same way with test
// settings on and fully fixed documents; EmptyProxy answers with everything off.
//
// Listener callbacks fired by Is and Do run synchronously on the caller's thread, outside every
// lock of the proxy.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/ibridge.h"
#include "bridge/proxy_settings.h"

namespace dd::bridge {

class ProxyBase : public ListeningBridge {
 public:
  void On(const std::string& key, int intValue, const std::string& strValue) override;
  void Do(const std::string& key, int intValue, bool boolValue, const std::string& strValue) override;
  bool Is(const std::string& key, int intValue, const std::string& strValue) override;
  bool Jump(const std::string& key, const std::string& strValue, int intValue) override;
  void Set(const std::string& key, int intValue, bool boolValue, const std::string& strValue,
           const AnyObject& anyObject) override;
  int GetInt(const std::string& key, int intValue, const std::string& strValue) override;
  std::string GetString(const std::string& key, int intValue, const std::string& strValue) override;
  std::int64_t GetLong(const std::string& key, int intValue, const std::string& strValue) override;
  float GetFloat(const std::string& key, int intValue, const std::string& strValue) override;
  double GetDouble(const std::string& key, int intValue, const std::string& strValue) override;
  AnyObject GetObject(const std::string& key, int intValue, const std::string& strValue) override;

  // The remote switch document (A/B values): replace it, read it.
  void SetTestJson(const std::string& document);
  std::string GetTestJson() const;
  // The test settings document answered for "testConfig".
  std::string TestConfigJson() const { return testConfig_.dump(); }

  int RewardAdTimes() const { return rewardAdTimes_.load(); }
  int FullAdTimes() const { return fullAdTimes_.load(); }

 protected:
  ProxyBase(nlohmann::json testConfig, nlohmann::json switches);

  // What differs between the proxies.
  virtual bool FullscreenShowAnswer() const = 0;
  virtual bool RewardFeaturesAllowed() const = 0;
  virtual std::string AppName() const = 0;
  virtual std::string Email() const = 0;
  virtual std::string Host() const = 0;
  virtual std::string HeaderJson() const = 0;
  virtual std::string PaymentJson() const = 0;
  virtual bool OnJump(const std::string& key, const std::string& strValue, int intValue);

  std::optional<nlohmann::json> Switch(const std::string& name) const;
  // The reward-features rule: "lucky_gold_switch", "game_gold_switch", "value_state" or "zs_k" is 1.
  bool AnyRewardSwitchOn() const;

 private:
  void PlayFullscreen(int positionId);
  void PlayRewarded(int positionId);

  nlohmann::json testConfig_;
  mutable std::mutex switchMutex_;
  nlohmann::json switches_;
  std::atomic<int> rewardAdTimes_{0};
  std::atomic<int> fullAdTimes_{0};
};

class FixedAndroidProxy final : public ProxyBase {
 public:
  // Nothing (and an error line) when the proxy settings cannot be read.
  static std::unique_ptr<FixedAndroidProxy> Create(const BridgeConfig& config);
  FixedAndroidProxy(GameFacts game, ProxySettings settings);
  std::string TypeName() const override { return "FixedAndroidProxy"; }

 protected:
  bool FullscreenShowAnswer() const override { return true; }
  bool RewardFeaturesAllowed() const override { return AnyRewardSwitchOn(); }
  std::string AppName() const override { return game_.gameName; }
  std::string Email() const override { return settings_.email; }
  std::string Host() const override { return settings_.host; }
  std::string HeaderJson() const override;
  std::string PaymentJson() const override;
  bool OnJump(const std::string& key, const std::string& strValue, int intValue) override;

 private:
  GameFacts game_;
  ProxySettings settings_;
  std::once_flag pagesRead_;
  std::string privacyUrl_;
  std::string termsOfUsUrl_;
};

class DefaultProxy final : public ProxyBase {
 public:
  static std::unique_ptr<DefaultProxy> Create(const BridgeConfig& config);
  explicit DefaultProxy(ProxySettings settings);
  std::string TypeName() const override { return "DefaultProxy"; }

 protected:
  bool FullscreenShowAnswer() const override { return true; }
  bool RewardFeaturesAllowed() const override { return AnyRewardSwitchOn(); }
  std::string AppName() const override { return settings_.appName; }
  std::string Email() const override { return settings_.email; }
  std::string Host() const override { return settings_.host; }
  std::string HeaderJson() const override;
  std::string PaymentJson() const override { return settings_.defaultPayment.dump(); }

 private:
  ProxySettings settings_;
};

class EmptyProxy final : public ProxyBase {
 public:
  static std::unique_ptr<EmptyProxy> Create();
  EmptyProxy();
  std::string TypeName() const override { return "EmptyProxy"; }

 protected:
  bool FullscreenShowAnswer() const override { return false; }
  bool RewardFeaturesAllowed() const override { return false; }
  std::string AppName() const override { return kPlaceholderAppName; }
  std::string Email() const override { return {}; }
  std::string Host() const override { return {}; }
  std::string HeaderJson() const override { return {}; }
  std::string PaymentJson() const override { return {}; }

 private:
  static constexpr const char* kPlaceholderAppName = "Deepdelve";
};

}  // namespace dd::bridge

// The bridge manager: picks the bridge once per process (the fixed in-process proxy, or the
// empty proxy when that cannot start), forwards every call to it and logs each call through
// the bridge log. Texts under sensitive keys (payment settings, request header, device
// identifiers) are logged by their length only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bridge/ibridge.h"
#include "bridge/proxy_settings.h"

namespace dd::bridge {

class Mgr {
 public:
  // What the fixed proxy is built from; takes effect when the bridge is next chosen.
  static void Configure(BridgeConfig config);
  // The bridge, chosen on first use and kept for the process.
  static std::shared_ptr<IBridge> GetBridge();
  // Puts a given bridge in place of the chosen one (start-up code and tests).
  static void UseBridge(std::shared_ptr<IBridge> bridge);
  // Whether the bridge is the empty proxy.
  static bool IsEmptyPackage();

  static void On(const std::string& key, int intValue, const std::string& strValue);
  static void Do(const std::string& key, int intValue, bool boolValue, const std::string& strValue);
  static bool Is(const std::string& key, int intValue, const std::string& strValue);
  static bool Jump(const std::string& key, const std::string& strValue, int intValue);
  static void Set(const std::string& key, int intValue, bool boolValue, const std::string& strValue,
                  const AnyObject& anyObject);
  static int GetInt(const std::string& key, int intValue, const std::string& strValue);
  static std::string GetString(const std::string& key, int intValue, const std::string& strValue);
  static std::int64_t GetLong(const std::string& key, int intValue, const std::string& strValue);
  static float GetFloat(const std::string& key, int intValue, const std::string& strValue);
  static double GetDouble(const std::string& key, int intValue, const std::string& strValue);
  static AnyObject GetObject(const std::string& key, int intValue, const std::string& strValue);

  template <typename A>
  static ListenerId addAction(A action) {
    return GetBridge()->addAction(std::move(action));
  }
  static void removeAction(ListenerId id) { GetBridge()->removeAction(id); }

  static void IOS_SetIsHideIdfaReward(std::function<bool()> f) { GetBridge()->IOS_SetIsHideIdfaReward(std::move(f)); }
  static void IOS_SetIdfaRewardCallback(std::function<void(int)> f) {
    GetBridge()->IOS_SetIdfaRewardCallback(std::move(f));
  }
  static void IOS_SetIDFACallback(std::function<void()> f) { GetBridge()->IOS_SetIDFACallback(std::move(f)); }
  static void IOS_SetAddTipsCallback(std::function<void(const std::string&)> f) {
    GetBridge()->IOS_SetAddTipsCallback(std::move(f));
  }
  static void IOS_SetAudioAction(std::function<void()> pause, std::function<void()> resume) {
    GetBridge()->IOS_SetAudioAction(std::move(pause), std::move(resume));
  }
};

}  // namespace dd::bridge

// The facade through which the rest of the system uses the bridge: it starts the bridge and
// names every request by its purpose, so callers never handle keys. SdkAb keeps the remote
// switches and A/B values and tells its listeners, always on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bridge/mgr.h"
#include "bridge/sdk_const.h"

namespace dd::bridge {

// Turns requests named by purpose into keyed calls on Mgr. The named methods pick a key from
// SdkConst and go through the generic forwarders, such as Is or GetString, which hand their
// arguments to Mgr unchanged. OnGameInit comes first in the game's life and also starts SdkAb,
// which asks its questions through Sdk and adds cached switches and listener lists. Both classes
// consist of static members, and their state lives in the source file.
class Sdk {
 public:
  static constexpr const char* VERSION = "SDK_18.1.0";
  static constexpr const char* AMAZON_SHOPPING_PACKAGE = "com.amazon.mShop.android.shopping";

  // Chooses the bridge, starts the test settings and the remote switches, logs the bridge's
  // name and version and sends "GameInit". Later calls do nothing.
  static void OnGameInit();
  // Sent on each call; the start flag is not consulted, so the caller must have run OnGameInit
  // first.
  static void OnGameEnter();

  static void On(const std::string& key, int intValue = 0, const std::string& strValue = "") {
    Mgr::On(key, intValue, strValue);
  }
  // Carries a flag that On and Is do not have; callers with no use for it leave it false.
  static void Do(const std::string& key, int intValue = 0, bool boolValue = false, const std::string& strValue = "") {
    Mgr::Do(key, intValue, boolValue, strValue);
  }
  static bool Is(const std::string& key, int intValue = 0, const std::string& strValue = "") {
    return Mgr::Is(key, intValue, strValue);
  }
  // The text comes before the integer here, the reverse of On, Is and the getters, and Mgr::Jump
  // takes the same order.
  static bool Jump(const std::string& key, const std::string& strValue = "", int intValue = 0) {
    return Mgr::Jump(key, strValue, intValue);
  }
  // The default anyObject is an empty std::any, which stands for no object.
  static void Set(const std::string& key, int intValue = 0, bool boolValue = false, const std::string& strValue = "",
                  const AnyObject& anyObject = {}) {
    Mgr::Set(key, intValue, boolValue, strValue, anyObject);
  }
  static int GetInt(const std::string& key, int intValue = 0, const std::string& strValue = "") {
    return Mgr::GetInt(key, intValue, strValue);
  }
  static std::string GetString(const std::string& key, int intValue = 0, const std::string& strValue = "") {
    return Mgr::GetString(key, intValue, strValue);
  }
  static std::int64_t GetLong(const std::string& key, int intValue = 0, const std::string& strValue = "") {
    return Mgr::GetLong(key, intValue, strValue);
  }
  static float GetFloat(const std::string& key, int intValue = 0, const std::string& strValue = "") {
    return Mgr::GetFloat(key, intValue, strValue);
  }
  // Listeners of this kind answer a float that is widened, so a value from one has float
  // precision: 0.1 arrives as about 0.10000000149.
  static double GetDouble(const std::string& key, int intValue = 0, const std::string& strValue = "") {
    return Mgr::GetDouble(key, intValue, strValue);
  }
  // An empty result means no object. std::any_cast must name the exact stored type, or the value
  // form throws std::bad_any_cast.
  static AnyObject GetObject(const std::string& key, int intValue = 0, const std::string& strValue = "") {
    return Mgr::GetObject(key, intValue, strValue);
  }

  static bool IsEmptyPackage() { return Mgr::IsEmptyPackage(); }

  static int GetNotchScreen() { return GetInt(SdkConst::NOTCH_SCREEN); }
  static int GetVersionCode() { return GetInt(SdkConst::VERSION_CODE); }
  static std::string GetBuglyId() { return GetString(SdkConst::BUGLY_ID); }
  static std::string GetAppName() { return GetString(SdkConst::APP_NAME); }
  static std::string GetEmail() { return GetString(SdkConst::EMAIL); }
  static std::string GetSysLanguageCode() { return GetString(SdkConst::SYS_LANGUAGE_CODE); }
  static std::string GetSysCountryCode() { return GetString(SdkConst::SYS_COUNTRY_CODE); }
  static std::string GetHost() { return GetString(SdkConst::HOST); }
  static std::string GetHeader() { return GetString(SdkConst::HEADER); }
  static std::string GetGaId() { return GetString(SdkConst::GA_ID); }
  // Answered as text, although GameFacts holds the product id as an int; a caller that needs a
  // number must convert it.
  static std::string GetProductId() { return GetString(SdkConst::PRODUCT_ID); }
  static std::string GetVersionName() { return GetString(SdkConst::VERSION_NAME); }
  static std::string GetPackageName() { return GetString(SdkConst::PACKAGE_NAME); }
  static std::string GetMediaSource() { return GetString(SdkConst::MEDIA_SOURCE); }
  static std::string GetMediaSourceAdSet() { return GetString(SdkConst::MEDIA_SOURCE_AD_SET); }
  static std::string GetNetCountryCode() { return GetString(SdkConst::AB_NTP_COUNTRY_CODE); }
  // The payment settings document.
  static std::string GetConfigJson() { return GetString(SdkConst::JSON_NAME); }

  static bool IsUpdateUser() { return Is(SdkConst::UPDATE_USER); }
  static bool IsSdkReady() { return Is(SdkConst::SDK_READY); }
  static bool IsNetworkOk() { return Is(SdkConst::NETWORK_OK); }
  // The package name travels in the text argument and the integer stays 0.
  static bool IsInstalled(const std::string& packageName) { return Is(SdkConst::IS_INSTALLED, 0, packageName); }
  static bool HasAmazon() { return IsInstalled(AMAZON_SHOPPING_PACKAGE); }

  static bool LaunchApp(const std::string& packageName) { return Jump(SdkConst::LAUNCH_APP, packageName, 0); }
  static bool Jump2PrivacyCenter(const std::string& url) { return Jump(SdkConst::PRIVACY_CENTER, url, 0); }
  // Like the other void jumps below, this drops the bridge's answer. LaunchApp and
  // Jump2PrivacyCenter return theirs, so use that form where the caller must react to a refusal.
  static void Jump2TermsUse(const std::string& url) { Jump(SdkConst::TERMS_USE, url, 0); }
  static void Jump2Feedback(const std::string& eMail) { Jump(SdkConst::FEEDBACK, eMail, 0); }
  static void Jump2SendEmail(const std::string& eMail) { Jump(SdkConst::SEND_EMAIL, eMail, 0); }
  static void Jump2GpMark() { Jump(SdkConst::MARKET, "", 0); }
  static void Jump2Amazon() { Jump(SdkConst::AMAZON, "", 0); }

  // The SdkConst key selects the kind of lookup and the caller's key goes along as text. Unlike
  // the SdkAb getters, these four take no default, so the bridge's answer comes back as it is.
  static std::string GetStringConfig(const std::string& key) { return GetString(SdkConst::CONFIG_STRING_VALUE, 0, key); }
  static bool GetBoolConfig(const std::string& key) { return Is(SdkConst::CONFIG_BOOLEAN_VALUE, 0, key); }
  static int GetIntConfig(const std::string& key) { return GetInt(SdkConst::CONFIG_INT_VALUE, 0, key); }
  static double GetDoubleConfig(const std::string& key) { return GetDouble(SdkConst::CONFIG_DOUBLE_VALUE, 0, key); }

  static void CopyTextToClipboard(const std::string& text) { Set(SdkConst::COPY_TEXT_TO_CLIPBOARD, 0, false, text); }
  static void Log(const std::string& message);

  // The type of the action tells the call kind, for example OnAction or IsAction. Keep the
  // returned id, because removeAction needs it to end the registration.
  template <typename A>
  static ListenerId addAction(A action) {
    return Mgr::addAction(std::move(action));
  }
  static void removeAction(ListenerId id) { Mgr::removeAction(id); }

  static void IOS_SetIsHideIdfaReward(std::function<bool()> f) { Mgr::IOS_SetIsHideIdfaReward(std::move(f)); }
  static void IOS_SetIdfaRewardCallback(std::function<void(int)> f) { Mgr::IOS_SetIdfaRewardCallback(std::move(f)); }
  static void IOS_SetIDFACallback(std::function<void()> f) { Mgr::IOS_SetIDFACallback(std::move(f)); }
  static void IOS_SetAddTipsCallback(std::function<void(const std::string&)> f) {
    Mgr::IOS_SetAddTipsCallback(std::move(f));
  }
  // Both parameters have the same type, so the compiler accepts them in the wrong order: pause
  // comes first, resume second.
  static void IOS_SetAudioAction(std::function<void()> pause, std::function<void()> resume) {
    Mgr::IOS_SetAudioAction(std::move(pause), std::move(resume));
  }

  // Whether OnGameInit has run; Reset lets it run again (after the bridge was replaced).
  static bool Initialised();
  static void Reset();
};

// Value getters ask the bridge on each call. AllowGameFun instead answers from a cache, and
// HadInitNtpTime remembers a yes that came by notification.
class SdkAb {
 public:
  static constexpr const char* FUN_RATE_SWITCH = "fun_rate_switch";
  static constexpr const char* FUNC_STATUS = "func_status";

  // Registers the bridge listener once, then refreshes the reward-features switch.
  static void Init();
  // The bridge listener: moves the notification to the main thread and handles it there.
  static void OnAction(const std::string& key, int intValue, const std::string& strValue);

  // defaultValue comes back when the bridge has no value for the key, which the bridge signals
  // with a reserved answer rather than an error.
  static std::string GetAbStringValue(const std::string& key, const std::string& defaultValue);
  static int GetAbIntValue(const std::string& key, int defaultValue);
  static float GetAbFloatValue(const std::string& key, float defaultValue);
  // Takes no default, so a caller cannot tell a switch that is off from one the bridge does not
  // know.
  static bool GetAbBooleanValue(const std::string& key);
  static bool IsRateOpen() { return GetAbBooleanValue(FUN_RATE_SWITCH); }
  // Reads the cached switch without a bridge call, so it is cheap to ask often. It is false until
  // the first UpdateAllowGameFun.
  static bool AllowGameFun();
  // Asks the bridge and stores the answer. If the switches change without an AB_ON_SUCCESS
  // notification, the cache keeps its old value until this is called.
  static void UpdateAllowGameFun();
  static bool HadInitNtpTime();
  // Passes on the bridge's value unchecked; HadInitNtpTime tells whether network time has arrived.
  static std::int64_t GetCurrentNtpTime();

  // Listeners of "A/B values arrived" and "network time arrived", run on the main thread.
  static ListenerId AddAbListener(std::function<void()> action);
  // An id that is not in the list is ignored. The two lists are separate, so an id from
  // AddAbListener must come back here and not to RemoveNtpListener.
  static void RemoveAbListener(ListenerId id);
  // A listener added after the time has arrived is not called for that arrival, so check
  // HadInitNtpTime when adding one.
  static ListenerId AddNtpListener(std::function<void()> action);
  static void RemoveNtpListener(ListenerId id);

  // Forgets the registration and every cached value and listener (a new bridge was chosen).
  static void Reset();
};

}  // namespace dd::bridge

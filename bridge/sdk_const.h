// The key table of the bridge protocol: the method names under which the bridge description
// names the native methods, every request and callback key, and the default results that
// mean "no value". Keys travel as text; code above the bridge uses these constants only.
#pragma once

#include <array>
#include <cstdint>

namespace dd::bridge {

// Holds the fixed texts by which the two sides of the bridge recognise a call, so a literal must
// match the other side byte for byte; a changed letter still compiles but names a different key.
// Code passes a key to a facade or manager method, as SdkTest::Init does when it asks for
// TEST_CONFIG as a string. Prefixes such as ab_, ad_ and fs_ keep the families apart within one
// flat set of names. ALL is written out by hand and has to grow together with the constants.
struct SdkConst {
  // Default results of implementations that have no answer of their own.
  static constexpr int DEFAULT_INT = -1;
  // -1.0f is exact in binary, so a result can be compared with == against it; a genuine answer of
  // -1 cannot be told apart from "no value".
  static constexpr float DEFAULT_FLOAT = -1.0f;
  static constexpr double DEFAULT_DOUBLE = -1.0;
  static constexpr std::int64_t DEFAULT_LONG = -1;
  // Empty rather than null, so it can initialise a std::string directly; building one from a null
  // pointer is undefined behaviour.
  static constexpr const char* DEFAULT_STRING = "";

  // Method names (members of the bridge description).
  static constexpr const char* METHOD_ON = "on";
  // "do" is a C++ keyword, so this name can exist only as text here; the facade method that
  // callers use is spelled Do.
  static constexpr const char* METHOD_DO = "do";
  static constexpr const char* METHOD_IS = "is";
  static constexpr const char* METHOD_JUMP = "jump";
  static constexpr const char* METHOD_SET = "set";
  static constexpr const char* METHOD_GET_INT = "getInt";
  static constexpr const char* METHOD_GET_STRING = "getString";
  static constexpr const char* METHOD_GET_LONG = "getLong";
  static constexpr const char* METHOD_GET_FLOAT = "getFloat";
  static constexpr const char* METHOD_GET_DOUBLE = "getDouble";
  static constexpr const char* METHOD_GET_OBJECT = "getObject";

  // Game life cycle and settings.
  static constexpr const char* GAME = "game";
  // Starts with a capital G, unlike "gameEnter" below. Keys are case-sensitive text, so making the
  // two look alike would change the protocol.
  static constexpr const char* GAME_INIT = "GameInit";
  static constexpr const char* GAME_ENTER = "gameEnter";
  // SdkTest::SetTestMode sends this key with the flag as the bool value. It is separate from the
  // members "TestMode" and "testmode", which Init looks up inside the settings document.
  static constexpr const char* TEST_MODE = "testMode";
  // Sent by SdkTest::SetUnityLog. The matching member of the settings document is all lower case,
  // "unitylog", so the two spellings are not interchangeable.
  static constexpr const char* UNITY_LOG = "unityLog";
  // Another key with a capital first letter, which has to stay as it is.
  static constexpr const char* PRINT_LOG = "PrintLog";
  // The text under this key can be whatever a user copied, so SdkLog::Redact reduces it to its
  // length.
  static constexpr const char* COPY_TEXT_TO_CLIPBOARD = "copyTextToClipboard";
  // Requested by SdkTest::Init as one JSON text; the single settings are then read as members of
  // that document, not through keys of their own.
  static constexpr const char* TEST_CONFIG = "testConfig";

  // Device and application facts.
  static constexpr const char* BUGLY_ID = "bugLyId";
  static constexpr const char* MEDIA_SOURCE = "mediaSource";
  // Needs its own entry in the list of SdkLog::IsSensitiveKey, because that check compares whole
  // keys and "mediaSource" does not cover a longer key that starts with it.
  static constexpr const char* MEDIA_SOURCE_AD_SET = "mediaSourceAdSet";
  static constexpr const char* SYS_LANGUAGE_CODE = "sysLanguageCode";
  static constexpr const char* SYS_COUNTRY_CODE = "sysCountryCode";
  static constexpr const char* APP_NAME = "appName";
  static constexpr const char* PACKAGE_NAME = "packageName";
  static constexpr const char* PRODUCT_ID = "productId";
  static constexpr const char* VERSION_NAME = "versionName";
  static constexpr const char* VERSION_CODE = "versionCode";
  static constexpr const char* NOTCH_SCREEN = "notchScreen";
  static constexpr const char* EMAIL = "email";
  static constexpr const char* HOST = "host";
  static constexpr const char* HEADER = "header";
  static constexpr const char* GA_ID = "gaId";
  // The constant's name does not resemble its text, so a search for one will not find the other.
  // SdkLog treats texts under this key as sensitive.
  static constexpr const char* JSON_NAME = "util_getConfigJson";
  static constexpr const char* NETWORK_OK = "networkOk";
  static constexpr const char* SDK_READY = "sdkReady";
  static constexpr const char* UPDATE_USER = "updateUser";
  static constexpr const char* IS_INSTALLED = "isInstalled";
  // Not the same key as AMAZON ("amazon"), which belongs to the jumps below.
  static constexpr const char* HAS_AMAZON = "hasAmazon";
  static constexpr const char* ALLOW_GAME_FUN = "allowGameFun";

  // Jumps (strValue carries the target).
  static constexpr const char* PRIVACY_CENTER = "privacyCenter";
  static constexpr const char* TERMS_USE = "termsUse";
  static constexpr const char* FEEDBACK = "feedback";
  static constexpr const char* SEND_EMAIL = "sendEmail";
  static constexpr const char* MARKET = "market";
  static constexpr const char* AMAZON = "amazon";
  // Jump keys say what kind of place to open, and the target itself travels in strValue, so a new
  // target of a known kind needs no new key.
  static constexpr const char* LAUNCH_APP = "launchApp";
  static constexpr const char* URL = "url";

  // Remote configuration and A/B values (strValue = the value's key).
  static constexpr const char* CONFIG_STRING_VALUE = "config_stringValue";
  static constexpr const char* CONFIG_BOOLEAN_VALUE = "config_booleanValue";
  static constexpr const char* CONFIG_INT_VALUE = "config_intValue";
  // Remote configuration has a double key while the A/B family has a float key, so the two
  // families cannot be swapped by changing the prefix alone: there is no "ab_doubleValue".
  static constexpr const char* CONFIG_DOUBLE_VALUE = "config_doubleValue";
  static constexpr const char* AB_STRING_VALUE = "ab_stringValue";
  static constexpr const char* AB_BOOLEAN_VALUE = "ab_booleanValue";
  static constexpr const char* AB_INT_VALUE = "ab_intValue";
  static constexpr const char* AB_FLOAT_VALUE = "ab_floatValue";
  static constexpr const char* AB_HAS_INIT_NTP_TIME = "ab_hasInitNtpTime";
  static constexpr const char* AB_NTP_TIME = "ab_ntpTime";
  static constexpr const char* AB_NTP_COUNTRY_CODE = "ab_ntpCountryCode";
  static constexpr const char* AB_ON_SUCCESS = "ab_onSuccess";
  static constexpr const char* AB_ON_FAILED = "ab_onFailed";
  static constexpr const char* AB_ON_CURRENT_SERVER_TIME = "ab_onCurrentServerTime";

  // Advertising requests (intValue = ad position id).
  static constexpr const char* AD_LOAD_AD = "ad_loadAd";
  static constexpr const char* AD_LOAD_REWARD_AD = "ad_loadRewardAd";
  // The constant sets the 2 apart with underscores, but the text runs it together as "load2Show";
  // deriving one from the other by rule would give a wrong key.
  static constexpr const char* AD_LOAD_2_SHOW_BANNER = "ad_load2ShowBanner";
  static constexpr const char* AD_LOAD_2_SHOW_NATIVE = "ad_load2ShowNative";
  // Ends in "Reward", although the facade method is Load2ShowRewardAd and the neighbouring reward
  // keys end in "RewardAd". The text is what counts on the wire.
  static constexpr const char* AD_LOAD_2_SHOW_REWARD = "ad_load2ShowReward";
  static constexpr const char* AD_SHOW_AD = "ad_showAd";
  static constexpr const char* AD_SHOW_OPEN_AD = "ad_showOpenAd";
  static constexpr const char* AD_SHOW_REWARD_AD = "ad_showRewardAd";
  static constexpr const char* AD_SHOW_OR_LOAD_AD = "ad_showOrLoadAd";
  static constexpr const char* AD_HAD_CACHE = "ad_hadCache";
  static constexpr const char* AD_NATIVE_AD_IS_FILL_VIEW = "ad_nativeAdIsFillView";
  static constexpr const char* AD_CLOSE_AD = "ad_closeAd";
  static constexpr const char* AD_BANNER_VISIBLE = "ad_bannerVisible";
  // The facade method for native visibility is spelled SetNativteVisible, so a search for the
  // usual spelling finds this key but not that method.
  static constexpr const char* AD_NATIVE_VISIBLE = "ad_nativeVisible";
  static constexpr const char* AD_NATIVE_UPDATE_XY_WH = "ad_nativeUpdateXyWh";
  // The first AD_ is the family prefix and the second belongs to the name "adPageShow"; dropping
  // one as a duplicate would break the pattern.
  static constexpr const char* AD_AD_PAGE_SHOW = "ad_adPageShow";
  static constexpr const char* AD_AD_PAGE_CLICK = "ad_adPageClick";
  // The facade's GetRewardAdTimes and GetFullAdTimes take no position, so these two counters are
  // asked for without naming a placement.
  static constexpr const char* AD_REWARD_AD_TIMES = "ad_rewardAdTimes";
  static constexpr const char* AD_FULL_AD_TIMES = "ad_fullAdTimes";

  // Advertising callbacks from the native side (On, intValue = ad position id).
  static constexpr const char* AD_ON_AD_LOADED = "ad_onAdLoaded";
  static constexpr const char* AD_ON_AD_FAILED = "ad_onAdFailed";
  static constexpr const char* AD_ON_AD_SHOW = "ad_onAdShow";
  static constexpr const char* AD_ON_AD_CLICKED = "ad_onAdClicked";
  static constexpr const char* AD_ON_AD_CLOSED = "ad_onAdClosed";
  static constexpr const char* AD_ON_AD_EXPANDED = "ad_onAdExpanded";
  static constexpr const char* AD_ON_AD_COLLAPSED = "ad_onAdCollapsed";
  static constexpr const char* AD_ON_AD_VIDEO_STARTED = "ad_onAdVideoStarted";
  static constexpr const char* AD_ON_AD_VIDEO_COMPLETE = "ad_onAdVideoComplete";
  static constexpr const char* AD_ON_AD_REWARD_VERIFY = "ad_onAdRewardVerify";

  // Tracking (Do; intValue = source, strValue = event JSON).
  static constexpr const char* TRACK = "track";

  // Share and referral family (reserved; nothing sends them).
  static constexpr const char* FS_INIT = "fs_init";
  static constexpr const char* FS_CHECK = "fs_check";
  static constexpr const char* FS_ENTER = "fs_enter";
  // Separate from SYS_LANGUAGE_CODE; the prefix keeps similar names in different families from
  // colliding.
  static constexpr const char* FS_APP_LANGUAGE_CODE = "fs_appLanguageCode";
  static constexpr const char* FS_SHARE_APP_SWITCH = "fs_shareAppSwitch";
  static constexpr const char* FS_APP_CURRENCY = "fs_appCurrency";
  static constexpr const char* FS_SET_MAIN_GAME_AND_BASE_WITHDRAW_THRESHOLD = "fs_setMainGameAndBaseWithdrawThreshold";
  // "IDs" keeps its mixed case in the text, which the upper-case constant name cannot show.
  static constexpr const char* FS_SET_FISSION_GAME_WITH_IDS = "fs_setFissionGameWithIDs";
  // A key added after this one must also be appended to ALL and its size of 102 raised. With the
  // old size an extra entry fails to compile; with the size raised but the entry forgotten, the
  // last element is a null pointer.
  static constexpr const char* FS_SET_FISSION_LISTENER = "fs_setFissionListener";


  // Every method name and key above, in order.
  static constexpr std::array<const char*, 102> ALL = {METHOD_ON, METHOD_DO, METHOD_IS, METHOD_JUMP, METHOD_SET, METHOD_GET_INT, METHOD_GET_STRING, METHOD_GET_LONG, METHOD_GET_FLOAT, METHOD_GET_DOUBLE, METHOD_GET_OBJECT, GAME, GAME_INIT, GAME_ENTER, TEST_MODE, UNITY_LOG, PRINT_LOG, COPY_TEXT_TO_CLIPBOARD, TEST_CONFIG, BUGLY_ID, MEDIA_SOURCE, MEDIA_SOURCE_AD_SET, SYS_LANGUAGE_CODE, SYS_COUNTRY_CODE, APP_NAME, PACKAGE_NAME, PRODUCT_ID, VERSION_NAME, VERSION_CODE, NOTCH_SCREEN, EMAIL, HOST, HEADER, GA_ID, JSON_NAME, NETWORK_OK, SDK_READY, UPDATE_USER, IS_INSTALLED, HAS_AMAZON, ALLOW_GAME_FUN, PRIVACY_CENTER, TERMS_USE, FEEDBACK, SEND_EMAIL, MARKET, AMAZON, LAUNCH_APP, URL, CONFIG_STRING_VALUE, CONFIG_BOOLEAN_VALUE, CONFIG_INT_VALUE, CONFIG_DOUBLE_VALUE, AB_STRING_VALUE, AB_BOOLEAN_VALUE, AB_INT_VALUE, AB_FLOAT_VALUE, AB_HAS_INIT_NTP_TIME, AB_NTP_TIME, AB_NTP_COUNTRY_CODE, AB_ON_SUCCESS, AB_ON_FAILED, AB_ON_CURRENT_SERVER_TIME, AD_LOAD_AD, AD_LOAD_REWARD_AD, AD_LOAD_2_SHOW_BANNER, AD_LOAD_2_SHOW_NATIVE, AD_LOAD_2_SHOW_REWARD, AD_SHOW_AD, AD_SHOW_OPEN_AD, AD_SHOW_REWARD_AD, AD_SHOW_OR_LOAD_AD, AD_HAD_CACHE, AD_NATIVE_AD_IS_FILL_VIEW, AD_CLOSE_AD, AD_BANNER_VISIBLE, AD_NATIVE_VISIBLE, AD_NATIVE_UPDATE_XY_WH, AD_AD_PAGE_SHOW, AD_AD_PAGE_CLICK, AD_REWARD_AD_TIMES, AD_FULL_AD_TIMES, AD_ON_AD_LOADED, AD_ON_AD_FAILED, AD_ON_AD_SHOW, AD_ON_AD_CLICKED, AD_ON_AD_CLOSED, AD_ON_AD_EXPANDED, AD_ON_AD_COLLAPSED, AD_ON_AD_VIDEO_STARTED, AD_ON_AD_VIDEO_COMPLETE, AD_ON_AD_REWARD_VERIFY, TRACK, FS_INIT, FS_CHECK, FS_ENTER, FS_APP_LANGUAGE_CODE, FS_SHARE_APP_SWITCH, FS_APP_CURRENCY, FS_SET_MAIN_GAME_AND_BASE_WITHDRAW_THRESHOLD, FS_SET_FISSION_GAME_WITH_IDS, FS_SET_FISSION_LISTENER};
};

}  // namespace dd::bridge

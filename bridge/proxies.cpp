// Answers of the in-process proxies, by call kind.
#include "bridge/proxies.h"

#include <chrono>
#include <functional>

#include "bridge/sdk_const.h"
#include "platform/log.h"
#include "platform/open_url.h"

namespace dd::bridge {

namespace {

using nlohmann::json;

// Answers bridge calls inside the process from constants, a settings document and a set of named
// switches. ProxyBase maps each key to its result and leaves header, payment and jump details to
// hooks that the concrete proxies override. Ad calls show nothing here: they fire the matching
// events on the calling thread before returning. Switch values are read and replaced under
// switchMutex_. The fixed and default proxies need a settings file and yield null without it; the
// empty proxy needs none.
json TestSettings(bool on) { return json{{"log", on}, {"testmode", on}, {"adtest", on}}; }

// Five ints in a row, so the compiler cannot catch a swap. Switches(1, 2, 2, 1, 1) sets both
// lucky_gold_switch and audit_mode_switch to 2 and the others to 1.
json Switches(int funRate, int luckyGold, int auditMode, int luckyGift, int gameGold) {
  return json{{"fun_rate_switch", funRate},
              {"lucky_gold_switch", luckyGold},
              {"audit_mode_switch", auditMode},
              {"lucky_gift_switch", luckyGift},
              {"game_gold_switch", gameGold}};
}

// Compared as a double, so 1 and 1.0 both pass. A missing switch, 2, true and the text "1" do not.
bool IsOne(const std::optional<json>& v) { return v && v->is_number() && v->get<double>() == 1.0; }

}  // namespace

ProxyBase::ProxyBase(json testConfig, json switches)
    : testConfig_(std::move(testConfig)), switches_(std::move(switches)) {}

void ProxyBase::SetTestJson(const std::string& document) {
  // With exceptions turned off, bad input gives a discarded value that is not an object. It then
  // clears the switches instead of keeping the previous ones.
  auto j = json::parse(document, nullptr, false);
  std::lock_guard lock(switchMutex_);
  switches_ = j.is_object() ? j : json::object();
}

std::string ProxyBase::GetTestJson() const {
  std::lock_guard lock(switchMutex_);
  return switches_.dump();
}

// Returns a copy, so the caller can read the value after the lock is released. A switch holding
// JSON null is still present, unlike a missing one.
std::optional<json> ProxyBase::Switch(const std::string& name) const {
  std::lock_guard lock(switchMutex_);
  auto it = switches_.find(name);
  if (it == switches_.end()) return std::nullopt;
  return *it;
}

void ProxyBase::PlayFullscreen(int positionId) {
  // Counted before the events, so a listener that asks for AD_FULL_AD_TIMES already sees this
  // showing included.
  fullAdTimes_.fetch_add(1);
  Listeners().FireOn(SdkConst::AD_ON_AD_SHOW, positionId, "");
  Listeners().FireOn(SdkConst::AD_ON_AD_CLOSED, positionId, "");
}

void ProxyBase::PlayRewarded(int positionId) {
  rewardAdTimes_.fetch_add(1);
  // The order matters to listeners: the reward is verified before the ad closes, so one that acts
  // on closing already knows the outcome.
  for (const char* key : {SdkConst::AD_ON_AD_SHOW, SdkConst::AD_ON_AD_VIDEO_STARTED, SdkConst::AD_ON_AD_VIDEO_COMPLETE,
                          SdkConst::AD_ON_AD_REWARD_VERIFY, SdkConst::AD_ON_AD_CLOSED})
    Listeners().FireOn(key, positionId, "");
}

void ProxyBase::On(const std::string&, int, const std::string&) {}

void ProxyBase::Do(const std::string& key, int intValue, bool, const std::string&) {
  // The only key with an effect here; others are ignored, and so are the flag and the text.
  if (key == SdkConst::AD_LOAD_2_SHOW_REWARD) PlayRewarded(intValue);
}

bool ProxyBase::Is(const std::string& key, int intValue, const std::string& strValue) {
  // Both events go out before the answer is read, so listeners get them whatever
  // FullscreenShowAnswer returns.
  if (key == SdkConst::AD_SHOW_OR_LOAD_AD) {
    PlayFullscreen(intValue);
    return FullscreenShowAnswer();
  }
  // Fires the same two events as PlayFullscreen but bypasses it, so these showings do not raise
  // the full-screen count.
  if (key == SdkConst::AD_SHOW_OPEN_AD || key == SdkConst::AD_SHOW_AD) {
    Listeners().FireOn(SdkConst::AD_ON_AD_SHOW, intValue, "");
    Listeners().FireOn(SdkConst::AD_ON_AD_CLOSED, intValue, "");
    return true;
  }
  if (key == SdkConst::AD_SHOW_REWARD_AD) {
    PlayRewarded(intValue);
    return true;
  }
  if (key == SdkConst::AD_HAD_CACHE || key == SdkConst::NETWORK_OK || key == SdkConst::SDK_READY ||
      key == SdkConst::AB_HAS_INIT_NTP_TIME)
    return true;
  if (key == SdkConst::ALLOW_GAME_FUN) return RewardFeaturesAllowed();
  // The text argument names the switch, and only a value of 1 is true. With the fixed proxy's
  // starting switches, lucky_gold_switch (2) gives false and game_gold_switch (1) gives true.
  if (key == SdkConst::AB_BOOLEAN_VALUE) return IsOne(Switch(strValue));
  return false;
}

bool ProxyBase::Jump(const std::string& key, const std::string& strValue, int intValue) {
  return OnJump(key, strValue, intValue);
}

bool ProxyBase::OnJump(const std::string&, const std::string&, int) { return true; }

void ProxyBase::Set(const std::string&, int, bool, const std::string&, const AnyObject&) {}

int ProxyBase::GetInt(const std::string& key, int, const std::string& strValue) {
  if (key == SdkConst::AD_REWARD_AD_TIMES) return rewardAdTimes_.load();
  if (key == SdkConst::AD_FULL_AD_TIMES) return fullAdTimes_.load();
  // The number is read as a double and truncated, so 2.9 gives 2. A missing or non-numeric switch
  // falls through to the default.
  if (key == SdkConst::AB_INT_VALUE)
    if (auto v = Switch(strValue); v && v->is_number()) return static_cast<int>(v->get<double>());
  return SdkConst::DEFAULT_INT;
}

std::string ProxyBase::GetString(const std::string& key, int, const std::string& strValue) {
  if (key == SdkConst::TEST_CONFIG) return TestConfigJson();
  if (key == SdkConst::SYS_LANGUAGE_CODE) return "en";
  if (key == SdkConst::SYS_COUNTRY_CODE || key == SdkConst::AB_NTP_COUNTRY_CODE) return "US";
  if (key == SdkConst::APP_NAME) return AppName();
  if (key == SdkConst::EMAIL) return Email();
  if (key == SdkConst::HOST) return Host();
  if (key == SdkConst::HEADER) return HeaderJson();
  if (key == SdkConst::JSON_NAME) return PaymentJson();
  if (key == SdkConst::AB_STRING_VALUE) {
    auto v = Switch(strValue);
    if (!v) return SdkConst::DEFAULT_STRING;
    // A string is returned as it is, because dump would put quotes round it. Other values become
    // JSON text, such as 2 giving "2".
    return v->is_string() ? v->get<std::string>() : v->dump();
  }
  return SdkConst::DEFAULT_STRING;
}

std::int64_t ProxyBase::GetLong(const std::string& key, int, const std::string&) {
  // Counted in milliseconds from the Unix epoch, so the value can jump when the device clock is
  // changed.
  if (key == SdkConst::AB_NTP_TIME) {
    using namespace std::chrono;
    // The device clock stands in for network time.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  return SdkConst::DEFAULT_LONG;
}

float ProxyBase::GetFloat(const std::string& key, int, const std::string& strValue) {
  if (key == SdkConst::AB_FLOAT_VALUE)
    if (auto v = Switch(strValue); v && v->is_number()) return v->get<float>();
  return SdkConst::DEFAULT_FLOAT;
}

double ProxyBase::GetDouble(const std::string&, int, const std::string&) { return SdkConst::DEFAULT_DOUBLE; }

AnyObject ProxyBase::GetObject(const std::string&, int, const std::string&) { return {}; }

bool ProxyBase::AnyRewardSwitchOn() const {
  // One switch equal to 1 is enough: with Switches(1, 2, 2, 1, 1), lucky_gold_switch fails and
  // game_gold_switch passes. The last two names are not set by Switches, so they count only after
  // SetTestJson supplies them.
  for (const char* name : {"lucky_gold_switch", "game_gold_switch", "value_state", "zs_k"})
    if (IsOne(Switch(name))) return true;
  return false;
}

// ---- FixedAndroidProxy ----

std::unique_ptr<FixedAndroidProxy> FixedAndroidProxy::Create(const BridgeConfig& config) {
  std::string error;
  auto settings = ProxySettings::Load(config.proxySettingsFile, error);
  if (!settings) {
    platform::Logger::Get().Error("Bridge", "FixedAndroidProxy cannot start: " + error);
    // Null tells Mgr::GetBridge to fall back to the empty proxy.
    return nullptr;
  }
  return std::make_unique<FixedAndroidProxy>(config.game, std::move(*settings));
}

FixedAndroidProxy::FixedAndroidProxy(GameFacts game, ProxySettings settings)
    : ProxyBase(TestSettings(false), Switches(1, 2, 2, 1, 1)), game_(std::move(game)), settings_(std::move(settings)) {}

std::string FixedAndroidProxy::HeaderJson() const {
  json h = settings_.header;
  // Written as text here but as a number in PaymentJson, so product 12 becomes "12" in the header.
  h["product_id"] = std::to_string(game_.productId);
  return h.dump();
}

std::string FixedAndroidProxy::PaymentJson() const {
  // Works on a copy. The keys assigned below replace those of the same name in the settings, and
  // the rest pass through.
  json doc = settings_.fixedPayment;
  doc["productId"] = game_.productId;
  doc["releaseProductId"] = game_.productId;
  doc["privacy_url"] = game_.privacyUrl;
  // OnJump reads the address back under this exact spelling, so the two must change together.
  doc["trems_url"] = game_.termUrl;
  doc["h5_tss_url"] = game_.h5TssUrl;
  // No currency: prices stay in dollars.
  doc["h5_currency"] = "";
  return doc.dump();
}

bool FixedAndroidProxy::OnJump(const std::string& key, const std::string&, int) {
  // Any other key reports success without opening a page.
  if (key != SdkConst::PRIVACY_CENTER && key != SdkConst::TERMS_USE) return true;
  // The addresses are read on the first such jump and then kept. Simultaneous callers wait here
  // until both strings are filled.
  std::call_once(pagesRead_, [this] {
    auto doc = json::parse(PaymentJson(), nullptr, false);
    privacyUrl_ = doc.value("privacy_url", "");
    termsOfUsUrl_ = doc.value("trems_url", "");
  });
  // The page of the settings document, whatever address the caller passed.
  platform::OpenUrl(key == SdkConst::PRIVACY_CENTER ? privacyUrl_ : termsOfUsUrl_);
  return true;
}

// ---- DefaultProxy ----

std::unique_ptr<DefaultProxy> DefaultProxy::Create(const BridgeConfig& config) {
  std::string error;
  auto settings = ProxySettings::Load(config.proxySettingsFile, error);
  if (!settings) {
    platform::Logger::Get().Error("Bridge", "DefaultProxy cannot start: " + error);
    return nullptr;
  }
  // Takes only the settings; the game facts in the configuration are not used.
  return std::make_unique<DefaultProxy>(std::move(*settings));
}

// Starts with the same switches as the fixed proxy but with log, testmode and adtest all true.
DefaultProxy::DefaultProxy(ProxySettings settings)
    : ProxyBase(TestSettings(true), Switches(1, 2, 2, 1, 1)), settings_(std::move(settings)) {}

std::string DefaultProxy::HeaderJson() const {
  json h = settings_.header;
  // The product id comes from the settings document, where FixedAndroidProxy takes it from the
  // game facts.
  h["product_id"] = std::to_string(settings_.defaultProductId);
  return h.dump();
}

// ---- EmptyProxy ----

std::unique_ptr<EmptyProxy> EmptyProxy::Create() { return std::make_unique<EmptyProxy>(); }

// Every switch starts at 0, so AnyRewardSwitchOn is false until SetTestJson changes them.
EmptyProxy::EmptyProxy() : ProxyBase(TestSettings(false), Switches(0, 0, 0, 0, 0)) {}

}  // namespace dd::bridge

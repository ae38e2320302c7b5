// Ad requests onto the facade.
#include "bridge/sdk_ad.h"

#include "bridge/sdk.h"
#include "bridge/sdk_const.h"

namespace dd::bridge {

// Translates ad requests into keyed calls on the facade and keeps no state. The position travels
// as the integer argument, and an event or layout travels as JSON text. Requests without an answer
// go through Do, those with a yes or no through Is, and the counters through GetInt. With the
// in-process proxies, listener callbacks run on the caller's thread before the call returns.
void SdkAd::LoadAd(int position) { Sdk::Do(SdkConst::AD_LOAD_AD, position, false, ""); }
void SdkAd::LoadRewardAd(int position) { Sdk::Do(SdkConst::AD_LOAD_REWARD_AD, position, false, ""); }
void SdkAd::Load2ShowRewardAd(int position, const AdEvent* event) {
  Sdk::Do(SdkConst::AD_LOAD_2_SHOW_REWARD, position, false, Expand::CheckToJson(event));
}
void SdkAd::Load2ShowBanner(int position, const std::string& json) {
  Sdk::Do(SdkConst::AD_LOAD_2_SHOW_BANNER, position, false, json);
}
void SdkAd::Load2ShowNative(int position, const std::string& json) {
  Sdk::Do(SdkConst::AD_LOAD_2_SHOW_NATIVE, position, false, json);
}
// Is carries a request here, not a mere question: calling it can start an ad, so do not use it as
// a test.
bool SdkAd::ShowOrLoadAd(int position, const AdEvent* event) {
  return Sdk::Is(SdkConst::AD_SHOW_OR_LOAD_AD, position, Expand::CheckToJson(event));
}
bool SdkAd::ShowOpenAd(int position, const AdEvent* event) {
  return Sdk::Is(SdkConst::AD_SHOW_OPEN_AD, position, Expand::CheckToJson(event));
}
bool SdkAd::ShowAd(int position, const AdEvent* event) {
  return Sdk::Is(SdkConst::AD_SHOW_AD, position, Expand::CheckToJson(event));
}
bool SdkAd::ShowRewardAd(int position, const AdEvent* event) {
  return Sdk::Is(SdkConst::AD_SHOW_REWARD_AD, position, Expand::CheckToJson(event));
}
// The visibility uses Do's flag, which the other requests leave false.
void SdkAd::SetBannerVisible(int position, bool visible) {
  Sdk::Do(SdkConst::AD_BANNER_VISIBLE, position, visible, "");
}
void SdkAd::SetNativteVisible(int position, bool visible) {
  Sdk::Do(SdkConst::AD_NATIVE_VISIBLE, position, visible, "");
}
void SdkAd::UpdateNativeXyWh(int position, const std::string& json) {
  Sdk::Do(SdkConst::AD_NATIVE_UPDATE_XY_WH, position, false, json);
}
void SdkAd::CloseAd(int position, const std::string& json) { Sdk::Do(SdkConst::AD_CLOSE_AD, position, false, json); }
bool SdkAd::HadCache(int position) { return Sdk::Is(SdkConst::AD_HAD_CACHE, position, ""); }
bool SdkAd::IsNativeAdFillView(int position) { return Sdk::Is(SdkConst::AD_NATIVE_AD_IS_FILL_VIEW, position, ""); }
void SdkAd::AdPageShow(int position, const AdEvent* event) {
  Sdk::Do(SdkConst::AD_AD_PAGE_SHOW, position, false, Expand::CheckToJson(event));
}
void SdkAd::AdPageClick(int position, const AdEvent* event) {
  Sdk::Do(SdkConst::AD_AD_PAGE_CLICK, position, false, Expand::CheckToJson(event));
}
// The 0 only fills the argument: ProxyBase keeps one count for all positions.
int SdkAd::GetFullAdTimes() { return Sdk::GetInt(SdkConst::AD_FULL_AD_TIMES, 0, ""); }
int SdkAd::GetRewardAdTimes() { return Sdk::GetInt(SdkConst::AD_REWARD_AD_TIMES, 0, ""); }

}  // namespace dd::bridge

// The ad requests of the bridge, one facade call each; `position` is the placement's position
// id and travels as the call's int value. A missing ad event is sent as "{}".
#pragma once

#include <functional>
#include <string>

#include "bridge/ad_event.h"

namespace dd::bridge {

// What happened to a placement, as its outcome listeners hear it.
enum class AdType : int { AdShow = 0, AdReward = 1, AdClose = 2, AdFail = 3, AdClick = 4 };

// An outcome listener: the placement's position id and the outcome.
using AdAction = std::function<void(int position, AdType type)>;

class SdkAd {
 public:
  static void LoadAd(int position);
  static void LoadRewardAd(int position);
  static void Load2ShowRewardAd(int position, const AdEvent* event);
  static void Load2ShowBanner(int position, const std::string& json);
  static void Load2ShowNative(int position, const std::string& json);
  static bool ShowOrLoadAd(int position, const AdEvent* event);
  static bool ShowOpenAd(int position, const AdEvent* event);
  static bool ShowAd(int position, const AdEvent* event);
  static bool ShowRewardAd(int position, const AdEvent* event);
  static void SetBannerVisible(int position, bool visible);
  static void SetNativteVisible(int position, bool visible);
  static void UpdateNativeXyWh(int position, const std::string& json);
  static void CloseAd(int position, const std::string& json);
  static bool HadCache(int position);
  static bool IsNativeAdFillView(int position);
  static void AdPageShow(int position, const AdEvent* event);
  static void AdPageClick(int position, const AdEvent* event);
  static int GetFullAdTimes();
  static int GetRewardAdTimes();
};

}  // namespace dd::bridge

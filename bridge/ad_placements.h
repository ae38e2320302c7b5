// The five ad placements: banner, native, rewarded, full-screen and app-open. Each turns its
// operations into the ad requests of SdkAd and puts its name into every ad event it sends.
#pragma once

#include <functional>
#include <string>

#include "bridge/ad_position.h"

namespace dd::bridge {

class BannerAd final : public AdPlacement<BannerAd> {
 public:
  BannerAd(std::string name, int positionId, bool isTop)
      : AdPlacement(std::move(name), positionId), _isTop(isTop) {}

  BannerAd& setMargin(int left, int top, int right, int bottom);
  // Loads when the VIP filters allow.
  bool PreShow();
  bool CheckFilter4Load() override { return CheckVipFilters(); }
  // Showing passes every filter; the first show loads and shows, later ones only show again.
  // Asking for the state it already has only logs.
  void SetVisible(bool visible, AdEvent event = {});
  bool HasVisible() const { return _hasVisible; }

 protected:
  const char* ClassName() const override { return "BannerAd"; }

 private:
  bool _hasLoading = false;
  bool _hasVisible = false;
  bool _isTop;
  int _marginLeft = 0, _marginRight = 0, _marginTop = 0, _marginBottom = 0;
};

class NativeAd final : public AdPlacement<NativeAd> {
 public:
  NativeAd(std::string name, int positionId) : AdPlacement(std::move(name), positionId) {}

  // Keeps the rectangle and sends it when it changed.
  void updateXyWh(int x, int y, int w, int h);
  bool PreShow();
  bool CheckFilter4Load() override { return CheckVipFilters(); }
  void SetVisible(bool visible);
  void Load2Show(AdEvent event = {});
  void CloseAd();
  bool HasVisible() const { return _hasVisible; }
  bool IsFillView();

 protected:
  const char* ClassName() const override { return "NativeAd"; }

 private:
  void updataXyWh();
  bool _hasVisible = false;
  int _x = 0, _y = 0, _w = 0, _h = 0;
  bool _change = true;
};

class RewardAd final : public AdPlacement<RewardAd> {
 public:
  using Action = std::function<void()>;
  RewardAd(std::string name, int positionId) : AdPlacement(std::move(name), positionId) {}

  bool IsCanShow() { return CheckFilter4Show(); }
  // The game showed its entry to the rewarded ad: tell the native side and load.
  void PreShow(AdEvent event = {});
  void LoadRewardAd();
  // Shows a loaded ad; the actions are kept only when the native side shows it.
  void ShowRewardAd(Action rewardAction, Action failAction, AdEvent event = {});
  // Loads and shows; the actions are kept at once, as the answer comes by callback.
  void Load2ShowRewardAd(Action rewardAction, Action failAction, AdEvent event = {});
  int GetRewardAdTimes() { return SdkAd::GetRewardAdTimes(); }

 protected:
  const char* ClassName() const override { return "RewardAd"; }
  void onAdReward() override;
  void onAdFailed() override;

 private:
  bool _hasPerShow = false;
  Action _rewardAction;
  Action _failAction;
};

class FullAd final : public AdPlacement<FullAd> {
 public:
  using Action = std::function<void()>;
  FullAd(std::string name, int positionId) : AdPlacement(std::move(name), positionId) {}

  bool PreShow(AdEvent event = {});
  bool CheckFilter4Load() override { return CheckVipFilters(); }
  bool CheckShow(Action closeAction, AdEvent event = {});
  int GetFullAdTimes() { return SdkAd::GetFullAdTimes(); }

 protected:
  const char* ClassName() const override { return "FullAd"; }
  void onAdClosed() override;

 private:
  Action _closeAction;
};

class OpenAd final : public AdPlacement<OpenAd> {
 public:
  using Action = std::function<void()>;
  OpenAd(std::string name, int positionId) : AdPlacement(std::move(name), positionId) {}

  bool CheckFilter4Load() override { return CheckFilter4Show(); }
  // Loads when every filter passes; only a loaded placement shows.
  bool PreShow();
  bool CheckShow(Action closeAction, AdEvent event = {});

 protected:
  const char* ClassName() const override { return "OpenAd"; }
  void onAdClosed() override;

 private:
  bool _hasLoadOpen = false;
  Action _closeAction;
};

}  // namespace dd::bridge

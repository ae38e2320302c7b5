// The five placements' requests and their outcome handling.
#include "bridge/ad_placements.h"

#include <nlohmann/json.hpp>

#include "bridge/sdk_log.h"

namespace dd::bridge {

namespace {

// Moves an action out before running it, so an action that starts the next show may keep a new one.
void RunOnce(std::function<void()>& action) {
  auto a = std::move(action);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly before the
  // action runs.
  action = nullptr;
  if (a) a();
}

}  // namespace

// ---- Banner ----

BannerAd& BannerAd::setMargin(int left, int top, int right, int bottom) {
  // Only stores the margins; they reach the native layer in the layout that SetVisible sends with
  // the first load.
  _marginLeft = left;
  _marginTop = top;
  _marginRight = right;
  _marginBottom = bottom;
  return *this;
}

bool BannerAd::PreShow() {
  if (!CheckFilter4Load()) return false;
  LoadAd();
  return true;
}

void BannerAd::SetVisible(bool visible, AdEvent event) {
  // A repeated request stops before the filters are asked, which matters because asking a counting
  // filter can change its record.
  if (visible == _hasVisible) {
    SdkLog::Log(LogTag(), "visible:", visible, ",hasVisible:", _hasVisible);
    return;
  }
  if (!visible) {
    SdkLog::Log(LogTag(), "SetBannerVisible: false");
    SdkAd::SetBannerVisible(PositionId, false);
    _hasVisible = false;
    setCanCallBack(false);
    return;
  }
  // A refusal leaves _hasVisible false, so a later call asks again. Hiding never asks the filters.
  if (!CheckFilter4Show()) return;
  _hasVisible = true;
  AdEvent named = Named(std::move(event));
  // The layout and the event go out only with the load. Once _hasLoading is set, showing again
  // just switches visibility, and new margins or a new event are not sent from here.
  if (!_hasLoading) {
    setCanCallBack(true);
    nlohmann::ordered_json layout = {{"isTop", _isTop},
                                     {"marginLeft", _marginLeft},
                                     {"marginRight", _marginRight},
                                     {"marginTop", _marginTop},
                                     {"marginBottom", _marginBottom},
                                     {"event", named.ToJson()}};
    SdkAd::Load2ShowBanner(PositionId, layout.dump());
  }
  _hasLoading = true;
  // Needed for a banner that was loaded earlier, because hiding it switched callbacks off.
  setCanCallBack(true);
  SdkAd::SetBannerVisible(PositionId, true);
}

// ---- Native ----

void NativeAd::updateXyWh(int x, int y, int w, int h) {
  // A change not sent yet (the first rectangle) stays pending.
  _change = _change || x != _x || y != _y || w != _w || h != _h;
  // The comparison above needs the old rectangle, so the fields are overwritten only after it.
  _x = x;
  _y = y;
  _w = w;
  _h = h;
  updataXyWh();
}

// Sends the rectangle only while a change is pending, so calling it again without a change costs
// no native call.
void NativeAd::updataXyWh() {
  if (!_change) return;
  _change = false;
  nlohmann::ordered_json rect = {{"x", _x}, {"y", _y}, {"w", _w}, {"h", _h}};
  SdkAd::UpdateNativeXyWh(PositionId, rect.dump());
}

bool NativeAd::PreShow() {
  if (!CheckFilter4Load()) return false;
  LoadAd();
  return true;
}

void NativeAd::SetVisible(bool visible) {
  if (visible == _hasVisible) {
    SdkLog::Log(LogTag(), "visible:", visible, ",hasVisible:", _hasVisible);
    return;
  }
  if (!visible) {
    SdkLog::Log(LogTag(), "SetNativteVisible: false");
    SdkAd::SetNativteVisible(PositionId, false);
    _hasVisible = false;
    setCanCallBack(false);
    return;
  }
  if (!CheckFilter4Show()) return;
  _hasVisible = true;
  setCanCallBack(true);
  SdkAd::SetNativteVisible(PositionId, true);
  // Covers a rectangle still pending at this point; does nothing if updateXyWh has already sent
  // it.
  updataXyWh();
}

void NativeAd::Load2Show(AdEvent event) {
  AdEvent named = Named(std::move(event));
  // The load request does not wait for the show filters, which SetVisible asks afterwards.
  SdkAd::Load2ShowNative(PositionId, named.ToString());
  SetVisible(true);
}

void NativeAd::CloseAd() { SdkAd::CloseAd(PositionId, ""); }
bool NativeAd::IsFillView() { return SdkAd::IsNativeAdFillView(PositionId); }

// ---- Rewarded ----

void RewardAd::PreShow(AdEvent event) {
  AdEvent named = Named(std::move(event));
  SdkAd::AdPageShow(PositionId, &named);
  // Lets the next show report one page click for this page show; both show methods clear it, so a
  // second show without a new PreShow reports none.
  _hasPerShow = true;
  LoadRewardAd();
}

void RewardAd::LoadRewardAd() { SdkAd::LoadRewardAd(PositionId); }

void RewardAd::ShowRewardAd(Action rewardAction, Action failAction, AdEvent event) {
  AdEvent named = Named(std::move(event));
  if (_hasPerShow) SdkAd::AdPageClick(PositionId, &named);
  _hasPerShow = false;
  setCanCallBack(true);
  if (SdkAd::ShowRewardAd(PositionId, &named)) {
    // The actions are kept only when the show is accepted; otherwise callbacks are switched off
    // again.
    _rewardAction = std::move(rewardAction);
    _failAction = std::move(failAction);
  } else {
    setCanCallBack(false);
  }
}

void RewardAd::Load2ShowRewardAd(Action rewardAction, Action failAction, AdEvent event) {
  AdEvent named = Named(std::move(event));
  if (_hasPerShow) SdkAd::AdPageClick(PositionId, &named);
  _hasPerShow = false;
  // Stored before the request, as no answer is checked here: the outcome comes through onAdReward
  // or onAdFailed.
  _rewardAction = std::move(rewardAction);
  _failAction = std::move(failAction);
  setCanCallBack(true);
  SdkAd::Load2ShowRewardAd(PositionId, &named);
}

void RewardAd::onAdReward() {
  // Dropped first so that only one of the pair runs. Clearing it after RunOnce would wipe the
  // failure action of a new show started by the reward action.
  _failAction = nullptr;
  RunOnce(_rewardAction);
}

void RewardAd::onAdFailed() {
  // Same order as in onAdReward, for the same reason.
  _rewardAction = nullptr;
  RunOnce(_failAction);
}

// ---- Full-screen ----

bool FullAd::PreShow(AdEvent event) {
  AdEvent named = Named(std::move(event));
  // The page show is reported even if the load filter then refuses.
  SdkAd::AdPageShow(PositionId, &named);
  if (!CheckFilter4Load()) return false;
  LoadAd();
  return true;
}

// A filter refusal and a native refusal end the same way: callbacks off, false returned and
// closeAction not kept, so the caller must carry on by itself.
bool FullAd::CheckShow(Action closeAction, AdEvent event) {
  if (CheckFilter4Show()) {
    AdEvent named = Named(std::move(event));
    setCanCallBack(true);
    if (SdkAd::ShowOrLoadAd(PositionId, &named)) {
      _closeAction = std::move(closeAction);
      return true;
    }
  }
  setCanCallBack(false);
  return false;
}

void FullAd::onAdClosed() { RunOnce(_closeAction); }

// ---- App-open ----

bool OpenAd::PreShow() {
  // Asks the show filters already at load time and keeps the answer in _hasLoadOpen. CheckShow
  // relies on that flag instead of asking again, so a counting filter is not advanced twice for
  // one opening.
  if (!CheckFilter4Show()) {
    _hasLoadOpen = false;
    return false;
  }
  _hasLoadOpen = true;
  LoadAd();
  return true;
}

bool OpenAd::CheckShow(Action closeAction, AdEvent event) {
  if (_hasLoadOpen) {
    AdEvent named = Named(std::move(event));
    setCanCallBack(true);
    if (SdkAd::ShowOpenAd(PositionId, &named)) {
      _closeAction = std::move(closeAction);
      return true;
    }
  }
  setCanCallBack(false);
  return false;
}

// RunOnce empties the action, so a second close notice without a new show does nothing.
void OpenAd::onAdClosed() { RunOnce(_closeAction); }

}  // namespace dd::bridge

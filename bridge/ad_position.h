// The base of the ad placements. A placement has a name and a position id, counts its shows per
// day, passes its filters before it loads or shows, and tells its outcome listeners what
// happened.
//
// Native callbacks may come on any thread. The placement's bridge listener only compares the
// position id there, then queues the handling on the main thread; only the queued handling
// looks at the placement's state (whether callbacks are expected, its actions), so a show call
// whose callbacks the in-process proxy fires inside the call is handled after the call has
// returned and its answer has been taken in. The queued handling holds a token of the
// placement, not the placement: one destroyed in the meantime hears nothing.
//
// All operations but the bridge listener run on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/ad_event.h"
#include "bridge/ad_filter.h"
#include "bridge/ibridge.h"
#include "bridge/sdk_ad.h"

namespace dd::bridge {

class AdPosition {
 public:
  static constexpr const char* DailyCountPrefix = "Daily_Count_";

  // Reads the daily count and registers the bridge listener.
  AdPosition(std::string name, int positionId);
  // Takes the bridge listener back.
  virtual ~AdPosition();
  AdPosition(const AdPosition&) = delete;
  AdPosition& operator=(const AdPosition&) = delete;

  const int PositionId;
  const std::string Name;

  // "[" + class name + ",name:" + Name + ",pId:" + PositionId + "]".
  std::string LogTag() const;

  AdPosition& AddAdFilter(std::shared_ptr<IAdFilter> filter);
  const std::vector<std::shared_ptr<IAdFilter>>& AdFilters() const { return _adFilters; }

  // Outcome listeners are told in the order added.
  ListenerId AddAdListener(AdAction action);
  void RemoveAdListener(ListenerId id);

  void setCanCallBack(bool can) { _canCallBack = can; }
  bool canCallBack() const { return _canCallBack; }

  void LoadAd();
  bool HadCache();

  // Loading asks no filter here; the placements narrow it.
  virtual bool CheckFilter4Load() { return true; }
  // Every filter in order; the first refusal stops the walk, so later filters do not count it.
  bool CheckFilter4Show();

  // A show: the daily count goes up (stored), then every filter hears of it.
  void OnFilterShow();
  // A new day: the daily count goes back to 0 (stored), then every filter resets.
  void OnNewDay();
  int dailyCount() const { return _dailyCount; }
  std::string DailyCountKey() const { return _key; }

 protected:
  virtual const char* ClassName() const { return "AdPosition"; }

  virtual void onAdLoaded() {}
  virtual void onAdFailed() {}
  virtual void onAdExpanded() {}
  virtual void onAdCollapsed() {}
  virtual void onAdVideoStarted() {}
  virtual void onAdVideoComplete() {}
  virtual void onAdShow() { OnFilterShow(); }
  virtual void onAdClicked() {}
  virtual void onAdClosed() {}
  virtual void onAdReward() {}

  // Only the VIP filters, in order.
  bool CheckVipFilters();
  // The event with this placement's name under "ext_key1".
  AdEvent Named(AdEvent event) const;

 private:
  struct Token {
    AdPosition* self;
  };

  // The queued handling of one of this placement's callbacks, on the main thread.
  static void Handle(const std::shared_ptr<Token>& token, const std::string& key);
  // Tells every listener; false when the placement went away meanwhile.
  static bool Tell(const std::shared_ptr<Token>& token, AdType type);

  std::string _key;
  std::vector<std::shared_ptr<IAdFilter>> _adFilters;
  std::vector<std::pair<ListenerId, AdAction>> _adActions;
  bool _canCallBack = false;
  int _dailyCount = 0;
  std::shared_ptr<Token> _token;
  std::weak_ptr<IBridge> _bridge;
  ListenerId _onAction;
};

// Every live placement starts a new day. The date manager's new-day event calls this; until it
// exists, game code calls it when the day changes. Main thread.
void OnAdNewDay();

// The placements' common layer: AddAdFilter answers the placement itself, so calls chain.
template <typename Self>
class AdPlacement : public AdPosition {
 public:
  using AdPosition::AdPosition;

  template <typename... Filters>
  Self& AddAdFilter(Filters... filters) {
    (AdPosition::AddAdFilter(std::shared_ptr<IAdFilter>(std::move(filters))), ...);
    return static_cast<Self&>(*this);
  }
};

}  // namespace dd::bridge

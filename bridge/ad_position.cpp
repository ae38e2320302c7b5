// Placement base: records, filters, listeners and the routing of native callbacks.
#include "bridge/ad_position.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

#include "bridge/ad_prefs.h"
#include "bridge/loom.h"
#include "bridge/mgr.h"
#include "bridge/sdk_const.h"
#include "bridge/sdk_log.h"

namespace dd::bridge {

namespace {

// Live placements, for the new-day call. Main thread only.
std::vector<AdPosition*>& Live() {
  // The list is built on first use, inside the first placement's constructor, so a placement with
  // static storage finds it ready and is destroyed before it.
  static std::vector<AdPosition*> live;
  return live;
}

// Compares a callback key with a constant, ignoring case. The sizes must match first, because this
// form of std::equal reads as many characters from name as key has.
bool KeyIs(const std::string& key, std::string_view name) {
  return key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

// Name is declared before _key, so it is already filled when _key is built from it; the parameter
// has been moved from by then. The name "home" gives the key "Daily_Count_home", so two placements
// with one name would share one record.
AdPosition::AdPosition(std::string name, int positionId)
    : PositionId(positionId),
      Name(std::move(name)),
      _key(DailyCountPrefix + Name),
      _token(std::make_shared<Token>(Token{this})) {
  _dailyCount = AdPrefs::Get().GetInt(_key, 0);
  // The listener holds the token weakly, so a listener still known to the bridge does not keep it
  // alive.
  std::weak_ptr<Token> weak = _token;
  const int id = PositionId;
  auto bridge = Mgr::GetBridge();
  // Kept so that the destructor takes the listener back from the same bridge it was added to,
  // without keeping that bridge alive.
  _bridge = bridge;
  // Runs on whatever thread the native side calls from: it reads nothing of the placement.
  _onAction = bridge->addAction(OnAction{[weak, id](const std::string& key, int intValue, const std::string&) {
    if (intValue != id) return;
    Loom::QueueOnMainThread([weak, key] {
      // The lock fails once the token is gone. The check of self covers a token that outlives its
      // placement because a Handle further up the stack still holds it.
      if (auto token = weak.lock(); token && token->self) Handle(token, key);
    });
  }});
  Live().push_back(this);
}

AdPosition::~AdPosition() {
  std::erase(Live(), this);
  if (auto bridge = _bridge.lock()) bridge->removeAction(_onAction);
  // Tells a Tell or Handle still running on this token that the placement is gone.
  _token->self = nullptr;
}

std::string AdPosition::LogTag() const {
  return std::string("[") + ClassName() + ",name:" + Name + ",pId:" + std::to_string(PositionId) + "]";
}

AdPosition& AdPosition::AddAdFilter(std::shared_ptr<IAdFilter> filter) {
  // A null filter is dropped here, which lets the filter walks dereference each entry without a
  // check.
  if (filter) _adFilters.push_back(std::move(filter));
  return *this;
}

ListenerId AdPosition::AddAdListener(AdAction action) {
  ListenerId id = BridgeListeners::NextId();
  _adActions.emplace_back(id, std::move(action));
  return id;
}

void AdPosition::RemoveAdListener(ListenerId id) {
  // Tell walks a copy, so a listener removed during an event may still hear that event, but no
  // later one.
  std::erase_if(_adActions, [id](const auto& e) { return e.first == id; });
}

void AdPosition::LoadAd() { SdkAd::LoadAd(PositionId); }
bool AdPosition::HadCache() { return SdkAd::HadCache(PositionId); }

bool AdPosition::CheckFilter4Show() {
  for (const auto& f : _adFilters)
    if (!f->Filter(*this)) return false;
  return true;
}

bool AdPosition::CheckVipFilters() {
  // A placement without VIP filters passes. Other filters are not asked at all, so one that would
  // refuse a show does not stop a load that uses this check.
  for (const auto& f : _adFilters)
    if (dynamic_cast<AdFilterVip*>(f.get()) && !f->Filter(*this)) return false;
  return true;
}

void AdPosition::OnFilterShow() {
  // Stops at the largest int, as one more step would overflow.
  if (_dailyCount < std::numeric_limits<int>::max()) ++_dailyCount;
  auto& prefs = AdPrefs::Get();
  prefs.SetInt(_key, _dailyCount);
  prefs.Save();
  // The count is raised before this walk, so a filter reading dailyCount() in OnShow sees this
  // show included: 5 after the fifth.
  for (const auto& f : _adFilters) f->OnShow(*this);
}

void AdPosition::OnNewDay() {
  _dailyCount = 0;
  auto& prefs = AdPrefs::Get();
  prefs.SetInt(_key, 0);
  prefs.Save();
  for (const auto& f : _adFilters) f->Reset();
}

AdEvent AdPosition::Named(AdEvent event) const {
  event.Put(AdEvent::ExtKey1, Name);
  return event;
}

bool AdPosition::Tell(const std::shared_ptr<Token>& token, AdType type) {
  // A copy: listeners may add or remove listeners, or drop the placement, while being told.
  auto listeners = token->self->_adActions;
  // Copied up front, since a listener may destroy the placement before the next one is told.
  const int id = token->self->PositionId;
  for (auto& [lid, action] : listeners) {
    if (action) action(id, type);
    // Checked after each listener; once the placement is gone, the remaining listeners are not
    // told and the caller must not touch it.
    if (!token->self) return false;
  }
  return true;
}

void AdPosition::Handle(const std::shared_ptr<Token>& token, const std::string& key) {
  // This reference holds only while token->self is set, which is why each hook that follows a Tell
  // runs only when Tell answers true.
  AdPosition& ad = *token->self;
  // These three keys are handled even when no show is expected, and they reach the hooks only, not
  // the listeners.
  if (KeyIs(key, SdkConst::AD_ON_AD_LOADED)) return ad.onAdLoaded();
  if (KeyIs(key, SdkConst::AD_ON_AD_EXPANDED)) return ad.onAdExpanded();
  if (KeyIs(key, SdkConst::AD_ON_AD_COLLAPSED)) return ad.onAdCollapsed();
  // Everything else belongs to a show this placement started.
  if (!ad._canCallBack) return;
  if (KeyIs(key, SdkConst::AD_ON_AD_FAILED)) {
    // Closed before anyone is told, so a listener or action that starts the next show keeps it open.
    ad._canCallBack = false;
    if (Tell(token, AdType::AdFail)) ad.onAdFailed();
  } else if (KeyIs(key, SdkConst::AD_ON_AD_VIDEO_STARTED)) {
    ad.onAdVideoStarted();
  } else if (KeyIs(key, SdkConst::AD_ON_AD_VIDEO_COMPLETE)) {
    ad.onAdVideoComplete();
  } else if (KeyIs(key, SdkConst::AD_ON_AD_SHOW)) {
    // Listeners come before the hook, so with the base onAdShow they still read the daily count
    // without this show.
    if (Tell(token, AdType::AdShow)) ad.onAdShow();
  } else if (KeyIs(key, SdkConst::AD_ON_AD_CLICKED)) {
    if (Tell(token, AdType::AdClick)) ad.onAdClicked();
  } else if (KeyIs(key, SdkConst::AD_ON_AD_CLOSED)) {
    // Closed before the listeners run, as for a failure. Later show, click or reward keys are
    // ignored until setCanCallBack opens it again.
    ad._canCallBack = false;
    if (Tell(token, AdType::AdClose)) ad.onAdClosed();
  } else if (KeyIs(key, SdkConst::AD_ON_AD_REWARD_VERIFY)) {
    if (Tell(token, AdType::AdReward)) ad.onAdReward();
  }
}

void OnAdNewDay() {
  // Walks a copy, because a filter's Reset may create or destroy placements. Each pointer is
  // looked up in the current list before use, and a placement added meanwhile is not reset in this
  // round.
  auto live = Live();
  for (AdPosition* ad : live)
    if (std::find(Live().begin(), Live().end(), ad) != Live().end()) ad->OnNewDay();
}

}  // namespace dd::bridge

// The player loop: start-up, the frame, running state, presenters and per-frame callbacks.
#include "framework/player.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "framework/data_manager.h"
#include "framework/date_manager.h"
#include "framework/prefs_gateway.h"
#include "framework/util.h"
#include "framework/web_time.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace dd::framework {

namespace {

// Carries a player from start-up through its frames to quitting. CheckInit settles the services,
// creates a lasting scene object whose component forwards frames and application events, then
// loads the presenters and runs their start hooks; until it has been called, Update does nothing.
// Each frame steps timers, callbacks, listeners, presenters and clocks in a fixed order, with the
// data step last. Presenters and per-frame callbacks can be added from inside a pass, because the
// lists being walked are only tidied once the outermost pass has ended.
constexpr std::string_view kTag = "player";

// Live players, newest last; the newest is the current one.
std::vector<SPlayer*>& LivePlayers() {
  // The vector is built before any player finishes its constructor, so it outlives the static
  // process player, whose destructor still erases itself from it.
  static std::vector<SPlayer*> players;
  return players;
}

// The framework's debug lines: while the shell's logging switch is on and the logger takes them.
bool DebugOn() { return Util::IsLog && platform::Logger::Get().MinLevel() <= platform::LogLevel::Debug; }

void LogFailure(std::string_view where, const std::exception& e) {
  platform::Logger::Get().Error(kTag, std::string(where) + " failed: " + e.what());
}

// Runs one step of the frame or of start-up; an error is logged and the rest goes on.
template <typename F>
void Guarded(std::string_view where, F&& f) {
  // Only errors derived from std::exception stop here; anything else thrown leaves the frame or
  // start-up step.
  try {
    f();
  } catch (const std::exception& e) {
    LogFailure(where, e);
  }
}

}  // namespace

// ---- Engine component ---------------------------------------------------------------------------

void SPlayerComponent::Update() {
  // The player's destructor clears `_player`, so a component that outlives its player goes quiet
  // instead of calling into freed memory.
  if (_player != nullptr) _player->Update(world().Time().unscaledDeltaTime);
}

void SPlayerComponent::OnApplicationPause(bool paused) {
  // Going to the background does nothing here.
  if (!paused && _player != nullptr) _player->OnApplicationForeground();
}

void SPlayerComponent::OnApplicationQuit() {
  if (_player != nullptr) _player->OnApplicationQuit();
}

// ---- Listener -----------------------------------------------------------------------------------

void SPlayer::Listener::OnGameInitFinish(ObjKey objKey, Action callback) {
  // A late registration is answered at once, inside this call, and is not stored, so there is
  // nothing to remove for it afterwards.
  if (player_.isGameInitFinish()) {
    if (callback) callback();
    return;
  }
  Add(objKey, EventType::OnGameInitFinish, std::move(callback));
}

// ---- Life ---------------------------------------------------------------------------------------

SPlayer::SPlayer() : data_(std::make_unique<SDataManager>(*this)) {
  // The player's own clock reaches the settings and the flush through this player, which
  // owns it and so outlives every call it makes.
  SDateManager::Services services;
  // The member is read on each call, so a gateway set later through SetPrefs is picked up without
  // rebuilding the clock.
  services.prefs = [this] { return prefs_; };
  services.needFlush = [this] { data_->NeedFlushData(); };
  services.deviceNow = [] { return Util::localTimeStamp(); };
  services.baseOffset = [] { return Util::TimeZone()->BaseOffsetSeconds(); };
  ownDate_ = std::make_unique<SDateManager>(std::move(services));
  date_ = ownDate_.get();
  LivePlayers().push_back(this);
}

SPlayer::~SPlayer() {
  if (SPlayerComponent* c = component_.Get()) c->_player = nullptr;
  std::erase(LivePlayers(), this);
}

SPlayer& SPlayer::instance() {
  // The static player is made only when no other is alive. A player constructed elsewhere is
  // current while it is the newest; when it is destroyed, the one before it takes over again.
  if (LivePlayers().empty()) {
    // The process-wide player, made on first use; it registers itself.
    static SPlayer process;
    (void)process;
  }
  return *LivePlayers().back();
}

void SPlayer::SetDateManager(IDateManager* dateManager) {
  // Null brings back the player's own clock. CheckInit connects only the manager in place at that
  // moment, so a replacement belongs before it.
  date_ = dateManager != nullptr ? dateManager : ownDate_.get();
}

void SPlayer::SetPrefs(PrefsGateway* prefs) {
  prefs_ = prefs;
  // The default store is freed only after `prefs_` points elsewhere, so `prefs_` never names a
  // destroyed gateway.
  if (prefs_ != nullptr) defaultPrefs_.reset();
}

// ---- Presenter passes ---------------------------------------------------------------------------

template <typename F>
void SPlayer::ForEachPresenter(const char* hook, F&& f) {
  // The counter covers nested passes: a hook may start another pass, and only the end of the
  // outermost one merges waiting presenters. Merging earlier could reallocate the vector under the
  // outer loop. PassEnd does the counting in its destructor so that an exception escaping the loop
  // cannot leave the count raised.
  ++presenterPass_;
  struct PassEnd {
    SPlayer* p;
    ~PassEnd() {
      if (--p->presenterPass_ == 0) p->MergePendingPresenters();
    }
  } passEnd{this};
  // The list does not change during a pass: presenters added meanwhile wait.
  for (SPresenter* p : presenters_) {
    try {
      f(*p);
    } catch (const std::exception& e) {
      platform::Logger::Get().Error(kTag, p->LogTag() + "." + hook + " failed: " + e.what());
    }
  }
}

// ---- Start-up -----------------------------------------------------------------------------------

void SPlayer::CheckInit(platform::World& world) {
  if (isInit_) return;
  // Set before the steps run, so a hook that calls CheckInit again returns at once instead of
  // starting a second start-up.
  isInit_ = true;
  if (hooks.nativeGameInit) Guarded("native game init", hooks.nativeGameInit);
  // Phone builds turn off stack traces of plain log lines here; the desktop logger has none.
  if (hooks.keepScreenAwake) Guarded("keep screen awake", hooks.keepScreenAwake);
  world.SetTargetFrameRate(60);
  if (hooks.configureUi) Guarded("UI set-up", hooks.configureUi);
  if (hooks.createMainThreadQueue) Guarded("main-thread queue", hooks.createMainThreadQueue);

  // The clock's settings callback returns `prefs_`, so a store must be in place before the date
  // manager's CheckInit can ask for it.
  if (prefs_ == nullptr) {
    defaultPrefs_ = std::make_unique<StorePrefsGateway>(world.settings());
    prefs_ = defaultPrefs_.get();
  }
  data_->CheckInit();
  if (date_ != nullptr) {
    date_->CheckInit();
    date_->ConnectPlayer([this] { OnNewDay(); }, [this](std::int64_t t) { OnTimeUpdate(t); },
                         [this] { RequestServerTime(); });
  }

  platform::GameObject& obj = world.CreateObject("SPlayer");
  world.DontDestroyOnLoad(obj);
  obj.AddComponent<SPlayerComponent>(this);
  // A handle is kept instead of a pointer because the world owns the component and may destroy it
  // first; the destructor then gets null and skips it.
  component_ = obj.GetComponentHandle<SPlayerComponent>();
  if (hooks.populatePlayerObject) Guarded("player object", [&] { hooks.populatePlayerObject(obj); });

  LoadAllPresenter();
  // Each hook goes over the whole list before the next hook starts, so when OnInit begins, the
  // OnAwake pass over all loaded presenters is over.
  ForEachPresenter("OnAwake", [](SPresenter& p) { p.OnAwake(); });
  ForEachPresenter("OnInit", [](SPresenter& p) { p.OnInit(); });
  ForEachPresenter("OnEnter", [](SPresenter& p) { p.OnEnter(); });
  // Opens the gate for OnSecondTick and OnOfflineTimeTick, which are held back until the start
  // hooks have run.
  isInitAllPresenter_ = true;

  // Asked last, so that even an answer arriving within this call finds the presenters ready and
  // the gate open.
  if (date_ != nullptr) date_->SendGetTimeRequest();
}

void SPlayer::OnGameInitFinish() {
  // The flag goes up before the event, so a callback that registers for the same event during the
  // emission is called directly by the listener.
  isGameInitFinish_ = true;
  listener.EmitEvent(EventType::OnGameInitFinish);
}

void SPlayer::OnEnterMainScene() {
  isEnterMainScene_ = true;
  ForEachPresenter("OnEnterMainScene", [](SPresenter& p) { p.OnEnterMainScene(); });
}

void SPlayer::OnExitMainScene() {
  ForEachPresenter("OnExitMainScene", [](SPresenter& p) { p.OnExitMainScene(); });
}

// ---- Presenters ---------------------------------------------------------------------------------

SPresenter* SPlayer::FindPresenter(std::type_index type) const {
  auto it = presenterByType_.find(type);
  return it == presenterByType_.end() ? nullptr : it->second;
}

SPresenter& SPlayer::AddPresenterPtr(std::unique_ptr<SPresenter> presenter) {
  // typeid on the object gives its most derived class, so two subclasses of one presenter count as
  // different types. The pointer must not be null.
  std::type_index type = typeid(*presenter);
  // The newcomer is destroyed on return and the caller gets the presenter already held, so the
  // reference may not be to the object passed in.
  if (SPresenter* present = FindPresenter(type)) {
    platform::Logger::Get().Warning(kTag, "a second presenter of one type was dropped");
    return *present;
  }
  SPresenter* p = presenter.get();
  ownedPresenters_.push_back(std::move(presenter));
  presenterByType_.emplace(type, p);
  // The listener is collected at once, so RemoveAllListener reaches it even while the presenter
  // waits for a pass to end. FindPresenter sees the waiting presenter too; only the hooks are held
  // back.
  if (ISRemoveAbleContainer* l = p->listener()) presenterListeners_.push_back(l);
  pendingPresenters_.push_back(p);
  if (presenterPass_ == 0) MergePendingPresenters();
  return *p;
}

void SPlayer::MergePendingPresenters() {
  if (pendingPresenters_.empty()) return;
  presenters_.insert(presenters_.end(), pendingPresenters_.begin(), pendingPresenters_.end());
  pendingPresenters_.clear();
  // Higher priority comes first and equal priorities keep the order in which they were added:
  // priorities 0, 5, 0 become 5, then the first 0, then the second 0.
  std::stable_sort(presenters_.begin(), presenters_.end(),
                   [](const SPresenter* a, const SPresenter* b) { return a->Priority() > b->Priority(); });
}

void SPlayer::LoadAllPresenter() {
  if (!catalog_) return;
  TypeRegistry<SPresenter> registry;
  catalog_(registry);
  for (const auto& entry : registry.Entries()) {
    // A presenter added by hand before start-up takes the place of the catalog's entry of that
    // type, which is then not even created.
    if (HasPresenter(entry.type)) continue;
    try {
      AddPresenterPtr(entry.create());
    } catch (const std::exception& e) {
      platform::Logger::Get().Error(kTag, "presenter " + entry.name + " could not be created: " + e.what());
    }
  }
}

// ---- Per-frame callbacks and listeners ----------------------------------------------------------

SPlayer::UpdateId SPlayer::AddUpdate(UpdateCallback callback, UpdateId replace) {
  // The old callback goes even when the new one is empty, so an empty callback with a `replace` id
  // is a plain removal that returns 0. The id 0 stands for no callback.
  if (replace != 0) RemoveUpdate(replace);
  if (!callback) return 0;
  UpdateId id = nextUpdateId_++;
  // Slots live on the heap so that growing the vector during a pass does not move the callback
  // that is running.
  updates_.push_back(std::make_unique<UpdateSlot>(UpdateSlot{id, std::move(callback)}));
  return id;
}

void SPlayer::RemoveUpdate(UpdateId id) {
  if (id == 0) return;
  for (std::size_t i = 0; i < updates_.size(); ++i) {
    UpdateSlot& s = *updates_[i];
    if (s.id != id || s.removed) continue;
    if (updatePass_ > 0) {
      // The callback may be running: it goes when the pass ends.
      s.removed = true;
      updatesRemoved_ = true;
    } else {
      // The slot is taken out of the list before it is destroyed, because destroying a callback
      // can run code that calls AddUpdate or RemoveUpdate.
      std::unique_ptr<UpdateSlot> dropped = std::move(updates_[i]);
      updates_.erase(updates_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
}

void SPlayer::RunUpdateCallbacks() {
  ++updatePass_;
  struct PassEnd {
    SPlayer* p;
    ~PassEnd() {
      if (--p->updatePass_ > 0 || !p->updatesRemoved_) return;
      p->updatesRemoved_ = false;
      // Marked slots are moved here and their null places erased, so the list is whole again
      // before the callbacks are destroyed on leaving the scope.
      std::vector<std::unique_ptr<UpdateSlot>> dropped;
      for (auto& s : p->updates_)
        if (s->removed) dropped.push_back(std::move(s));
      std::erase(p->updates_, nullptr);
    }
  } passEnd{this};
  // Callbacks added during the pass run from the next frame on.
  std::size_t n = updates_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Looked up by index each time, since a callback may grow the vector. The slot itself stays
    // put: during a pass, removal only marks it.
    UpdateSlot* s = updates_[i].get();
    if (s->removed) continue;
    try {
      s->callback();
    } catch (const std::exception& e) {
      LogFailure("per-frame callback", e);
    }
  }
}

void SPlayer::RemoveAllListener(ObjKey objKey) {
  for (ISRemoveAbleContainer* c : presenterListeners_) c->Remove(objKey);
  for (ISRemoveAbleContainer* c : extraContainers_) c->Remove(objKey);
  listener.Remove(objKey);
}

void SPlayer::AddListenerContainer(ISRemoveAbleContainer* container) {
  if (container == nullptr || std::find(extraContainers_.begin(), extraContainers_.end(), container) != extraContainers_.end())
    return;
  // The pointer is not owned. A container must be taken out with RemoveListenerContainer before it
  // dies, or the next RemoveAllListener calls through a dangling pointer.
  extraContainers_.push_back(container);
}

void SPlayer::RemoveListenerContainer(ISRemoveAbleContainer* container) {
  std::erase(extraContainers_, container);
}

// ---- Running state ------------------------------------------------------------------------------

void SPlayer::SetRunning(bool running) {
  isRunning_ = running;
  UpdateRunningState();
}

void SPlayer::AddPauseGame() {
  ++pauseGame_;
  UpdateRunningState();
}

void SPlayer::CostPauseGame() {
  if (pauseGame_ <= 0) {
    // A negative count would make the next pause ineffective.
    platform::Logger::Get().Warning(kTag, "CostPauseGame without a matching AddPauseGame; ignored");
    return;
  }
  --pauseGame_;
  UpdateRunningState();
}

void SPlayer::SetPauseGameOtherTag(bool on) {
  isPauseGameOtherTag_ = on;
  UpdateRunningState();
}

void SPlayer::UpdateRunningState() {
  int state = isRunning() ? 1 : 0;
  // Callers report each change of an input, and only a change of the result is announced: if a
  // first pause turns 1 into 0, a second one computes 0 again and emits nothing.
  if (state == runningState_) return;
  // Stored before emitting, so a listener that changes the state again is compared with the new
  // value and its own change is announced.
  runningState_ = state;
  // No 3-D physics runs in this system, so there is no simulation to tie to the state.
  listener.EmitEvent(EventType::OnRunningChange);
}

// ---- Time ---------------------------------------------------------------------------------------

bool SPlayer::isTimeOk() const { return curTime_ > 0 && date_ != nullptr && date_->requestTimeOk(); }
double SPlayer::totalPlayTime() const { return date_ != nullptr ? date_->playTime() : 0.0; }
double SPlayer::offlineTime() const { return date_ != nullptr ? static_cast<double>(date_->offlineTime()) : 0.0; }
std::int64_t SPlayer::countdownNewDay() const { return date_ != nullptr ? date_->countdownNewDay() : 0; }

void SPlayer::OnTimeUpdate(std::int64_t time) {
  curTime_ = time;
  if (date_ == nullptr || !isInitAllPresenter_) return;
  std::int64_t offline = date_->offlineTime();
  // The limit is exclusive: an offline time of 10 calls nothing, 11 calls the hook with 11.
  if (offline > 10) ForEachPresenter("OnOfflineTimeTick", [offline](SPresenter& p) { p.OnOfflineTimeTick(offline); });
}

void SPlayer::OnNewDay() {
  if (DebugOn()) platform::Logger::Get().Debug(kTag, "Player:on new day:" + std::to_string(curTime_));
  // Presenters come before outside listeners, so a listener reading a presenter sees it after its
  // own new-day handling.
  ForEachPresenter("OnNewDay", [](SPresenter& p) { p.OnNewDay(); });
  listener.EmitEvent(EventType::OnNewDay);
}

void SPlayer::RequestServerTime() {
  if (!useNetworkTime) return;
  // Stays 0 when there is no hook or the hook has no time, and is still passed on, so the date
  // manager gets an answer either way. Milliseconds are cut, not rounded: 1999 becomes 1.
  std::int64_t seconds = 0;
  if (hooks.nativeNetworkTimeMillis) {
    if (std::optional<std::int64_t> ms = hooks.nativeNetworkTimeMillis()) seconds = *ms / 1000;
  }
  ResponseServerTime(seconds);
}

void SPlayer::StartSendTimeRequest() {
  if (webTime_ != nullptr) webTime_->StartSendTimeRequest();
}

void SPlayer::ResponseServerTime(std::int64_t time) {
  if (date_ != nullptr) date_->OnTimeResponse(time);
}

// ---- Frame --------------------------------------------------------------------------------------

void SPlayer::Update(double dt) {
  if (!isInit_) return;
  secondTickInterval_ += dt;
  Guarded("timers", [&] { timer.Update(dt); });
  RunUpdateCallbacks();
  // The guard is around the whole emission, so a throwing listener ends the walk and later
  // OnUpdate listeners miss this frame. Presenters and per-frame callbacks are guarded one by one
  // instead.
  Guarded("OnUpdate listeners", [&] { listener.EmitEvent(EventType::OnUpdate); });
  ForEachPresenter("Update", [dt](SPresenter& p) { p.Update(dt); });
  if (date_ != nullptr) Guarded("date manager", [&] { date_->Update(dt); });
  if (webTime_ != nullptr) Guarded("web time", [&] { webTime_->Update(); });
  if (secondTickInterval_ >= 1.0) {
    // With 0.9 carried over and a frame of 2.5 seconds, the sum 3.4 drops to 2.4 and then to 0.4,
    // giving one tick instead of three.
    secondTickInterval_ -= 1.0;
    // One tick per frame, and no catching up after a stall: the remainder stays below a second.
    if (secondTickInterval_ >= 1.0) secondTickInterval_ = std::fmod(secondTickInterval_, 1.0);
    if (isInitAllPresenter_) ForEachPresenter("OnSecondTick", [](SPresenter& p) { p.OnSecondTick(); });
    Guarded("OnSecondTick listeners", [&] { listener.EmitEvent(EventType::OnSecondTick); });
  }
  Guarded("data options", [&] { data_->Update(dt); });
}

void SPlayer::OnApplicationForeground() {
  data_->SaveAllDataOnFrame();
  if (date_ != nullptr) Guarded("date manager foreground", [&] { date_->EnterForeground(); });
}

void SPlayer::OnApplicationQuit() {
  data_->SaveAllDataNow();
  // No further frame comes to flush what was just written.
  data_->FlushIfNeeded();
}

}  // namespace dd::framework

// The framework's heartbeat: one process-wide player, started once, that owns a persistent
// scene object receiving the per-frame, foreground and quit calls, and from there drives the
// keyed timers, the per-frame callbacks, the presenters, the date manager, the data options
// and a once-per-second tick. It also keeps the global running/paused state and publishes its
// lifecycle events through SPlayer::Listener.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/event_dispatch.h"
#include "framework/presenter.h"
#include "framework/timer.h"
#include "framework/type_registry.h"
#include "platform/handle.h"
#include "platform/scene.h"

namespace dd::framework {

class PrefsGateway;
class SDataManager;
class SDateManager;
class SPlayer;
class SWebTimeRequest;

// The trusted clock the player drives and reads the time from. SDateManager implements it;
// each player owns one, which SPlayer::SetDateManager can replace.
class IDateManager {
 public:
  virtual ~IDateManager() = default;
  // Start-up: load the time record.
  virtual void CheckInit() = 0;
  // Start-up wiring: the player's new-day and time-update callbacks, and the operation that
  // asks for network time.
  virtual void ConnectPlayer(std::function<void()> onNewDay, std::function<void(std::int64_t)> onTimeUpdate,
                             std::function<void()> requestServerTime) = 0;
  virtual void SendGetTimeRequest() = 0;
  // Every frame, with the frame's unscaled duration.
  virtual void Update(double unscaledDt) = 0;
  virtual void EnterForeground() = 0;
  virtual void OnTimeResponse(std::int64_t timeStampSeconds) = 0;
  virtual bool requestTimeOk() const = 0;
  virtual double playTime() const = 0;
  virtual std::int64_t offlineTime() const = 0;
  virtual std::int64_t countdownNewDay() const = 0;
};

// The engine component on the persistent "SPlayer" object: forwards the frame, the return to
// the foreground and the quit to its player.
class SPlayerComponent : public platform::Component {
 public:
  explicit SPlayerComponent(SPlayer* player) : _player(player) {}
  // Back reference; cleared when the player goes first.
  SPlayer* _player;

 protected:
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
};

class SPlayer {
 public:
  enum class EventType : int { OnGameInitFinish = 0, OnSecondTick = 1, OnRunningChange = 2, OnUpdate = 3, OnNewDay = 4 };

  class Listener : public SEventDispatch<EventType> {
   public:
    explicit Listener(const SPlayer& player) : player_(player) {}
    // Runs the callback at once, without registering it, when the game has already finished
    // initialising; otherwise registers it.
    void OnGameInitFinish(ObjKey objKey, Action callback);
    void OnSecondTick(ObjKey objKey, Action callback) { Add(objKey, EventType::OnSecondTick, std::move(callback)); }
    // Listeners read isRunning() themselves.
    void OnRunningChange(ObjKey objKey, Action callback) { Add(objKey, EventType::OnRunningChange, std::move(callback)); }
    void OnUpdate(ObjKey objKey, Action callback) { Add(objKey, EventType::OnUpdate, std::move(callback)); }
    void OnNewDay(ObjKey objKey, Action callback) { Add(objKey, EventType::OnNewDay, std::move(callback)); }

   private:
    const SPlayer& player_;
  };

  // Systems that start-up connects but that live elsewhere. Each is optional.
  struct Hooks {
    // Native facade: told that the game initialises (it picks the bridge and its proxy).
    std::function<void()> nativeGameInit;
    // Native facade: the current network time in milliseconds, when the native layer has one.
    std::function<std::optional<std::int64_t>()> nativeNetworkTimeMillis;
    // Keeps the screen awake (the window front end, where it has a screen saver to hold off).
    std::function<void()> keepScreenAwake;
    // UI toolkit start-up settings: modal layer colour (black, 60 % opacity), text outline,
    // the capture camera.
    std::function<void()> configureUi;
    // Creates the native bridge's main-thread queue.
    std::function<void()> createMainThreadQueue;
    // Adds the other components of the persistent player object: the framework audio
    // component and the web payment client's component.
    std::function<void(platform::GameObject&)> populatePlayerObject;
  };

  using UpdateCallback = std::function<void()>;
  // Subscription handle of a per-frame callback; 0 is none.
  using UpdateId = int;
  // Fills the presenter registry: every presenter class of the program, in start-up order.
  using PresenterCatalog = std::function<void(TypeRegistry<SPresenter>&)>;

  // A player is the current instance from its construction until a newer one exists or it
  // goes (tests make their own); then the newest remaining one is current again.
  SPlayer();
  ~SPlayer();
  SPlayer(const SPlayer&) = delete;
  SPlayer& operator=(const SPlayer&) = delete;

  // The current player; the process-wide one is created on first use.
  static SPlayer& instance();

  // ---- Start-up -------------------------------------------------------------------------------
  // Connections to make before CheckInit.
  void SetPresenterCatalog(PresenterCatalog catalog) { catalog_ = std::move(catalog); }
  // Replaces the clock the player drives; null goes back to the player's own date manager.
  void SetDateManager(IDateManager* dateManager);
  // The date manager this player owns (driven unless SetDateManager replaced it).
  SDateManager& ownDateManager() { return *ownDate_; }
  // The web date request the frame drives, if one is connected; it must outlive the
  // connection. Nothing starts it in this system: the network time comes from the native layer.
  void SetWebTimeRequest(SWebTimeRequest* request) { webTime_ = request; }
  SWebTimeRequest* webTimeRequest() const { return webTime_; }
  // Starts the web date request, when one is connected.
  void StartSendTimeRequest();
  // The settings gateway of the framework's services; without one, CheckInit uses the world's
  // settings store directly.
  void SetPrefs(PrefsGateway* prefs);
  PrefsGateway* Prefs() const { return prefs_; }
  Hooks hooks;

  // One-time start-up; later calls return at once. The world must have a settings store
  // unless a gateway was set.
  void CheckInit(platform::World& world);
  bool isInitValid() const { return isInit_; }
  bool isInitAllPresenter() const { return isInitAllPresenter_; }
  bool isGameInitFinish() const { return isGameInitFinish_; }
  void OnGameInitFinish();

  void OnEnterMainScene();
  // Leaves IsEnterMainScene set.
  void OnExitMainScene();
  bool IsEnterMainScene() const { return isEnterMainScene_; }

  // ---- Presenters -----------------------------------------------------------------------------
  // Adds a presenter, kept in descending priority (registration order among equals). A second
  // presenter of a type already present is dropped and the present one returned.
  template <typename T>
  T& AddPresenter(std::unique_ptr<T> presenter) {
    return static_cast<T&>(AddPresenterPtr(std::move(presenter)));
  }
  // The presenter of exactly type T, created and added when there is none (a presenter added
  // late gets no start-up hooks of its own).
  template <typename T>
  T& GetPresenter() {
    if (SPresenter* p = FindPresenter(typeid(T))) return static_cast<T&>(*p);
    return AddPresenter(std::make_unique<T>());
  }
  bool HasPresenter(std::type_index type) const { return FindPresenter(type) != nullptr; }
  template <typename T>
  bool HasPresenter() const {
    return HasPresenter(typeid(T));
  }
  // The presenters in pass order.
  const std::vector<SPresenter*>& Presenters() const { return presenters_; }

  // ---- Per-frame callbacks and listeners -----------------------------------------------------
  // Adds a per-frame callback and returns its handle. Passing the handle of a live callback
  // replaces it (the new one runs last), so adding again keeps one copy.
  UpdateId AddUpdate(UpdateCallback callback, UpdateId replace = 0);
  void RemoveUpdate(UpdateId id);
  // Detaches an owner from the presenters' dispatchers, the added containers and `listener`.
  void RemoveAllListener(ObjKey objKey);
  // Services outside the presenters whose owners RemoveAllListener also detaches.
  void AddListenerContainer(ISRemoveAbleContainer* container);
  void RemoveListenerContainer(ISRemoveAbleContainer* container);

  // ---- Running state --------------------------------------------------------------------------
  // Running unless the switch is off, the pause count is positive or the second pause switch
  // is on. OnRunningChange is emitted only when this changes.
  bool isRunning() const { return isRunning_ && pauseGame_ < 1 && !isPauseGameOtherTag_; }
  void SetRunning(bool running);
  void AddPauseGame();
  // Never below zero: an unmatched call is ignored with a warning.
  void CostPauseGame();
  int pauseGameCount() const { return pauseGame_; }
  bool isPauseGameOtherTag() const { return isPauseGameOtherTag_; }
  void SetPauseGameOtherTag(bool on);

  // ---- Time -----------------------------------------------------------------------------------
  // The trusted time, Unix seconds, as last reported by the date manager (0 before the first
  // accepted network answer); never the device clock. Rewards and daily resets read this and
  // wait for isTimeOk.
  std::int64_t curTime() const { return curTime_; }
  void SetCurTime(std::int64_t time) { curTime_ = time; }
  bool isTimeOk() const;
  double totalPlayTime() const;
  double offlineTime() const;
  std::int64_t countdownNewDay() const;
  bool useNetworkTime = true;
  // Nothing sets it here; when set, data options take their other key prefix.
  bool IsEmptyPackage = false;

  // Called by the date manager.
  void OnTimeUpdate(std::int64_t time);
  void OnNewDay();
  void RequestServerTime();
  void ResponseServerTime(std::int64_t time);

  // ---- Frame and lifecycle (from SPlayerComponent) --------------------------------------------
  // One frame of `dt` seconds of unscaled time; nothing happens before CheckInit.
  void Update(double dt);
  void OnApplicationForeground();
  void OnApplicationQuit();

  STimer timer;
  Listener listener{*this};
  SDataManager& dataManager() { return *data_; }
  platform::Handle<SPlayerComponent> component() const { return component_; }
  // Seconds carried towards the next second tick.
  double secondTickInterval() const { return secondTickInterval_; }

 private:
  struct UpdateSlot {
    UpdateId id;
    UpdateCallback callback;
    bool removed = false;
  };

  SPresenter& AddPresenterPtr(std::unique_ptr<SPresenter> presenter);
  SPresenter* FindPresenter(std::type_index type) const;
  void LoadAllPresenter();
  // Runs `f` on every presenter in pass order; a presenter that throws is logged and skipped.
  // Presenters added meanwhile join when the outermost pass ends.
  template <typename F>
  void ForEachPresenter(const char* hook, F&& f);
  void MergePendingPresenters();
  void RunUpdateCallbacks();
  void UpdateRunningState();

  bool isInit_ = false;
  bool isGameInitFinish_ = false;
  bool isInitAllPresenter_ = false;
  bool isEnterMainScene_ = false;
  double secondTickInterval_ = 0.0;

  std::int64_t curTime_ = 0;
  int pauseGame_ = 0;
  bool isPauseGameOtherTag_ = false;
  bool isRunning_ = true;
  int runningState_ = 1;

  PresenterCatalog catalog_;
  std::vector<std::unique_ptr<SPresenter>> ownedPresenters_;
  std::vector<SPresenter*> presenters_;
  std::vector<SPresenter*> pendingPresenters_;
  std::unordered_map<std::type_index, SPresenter*> presenterByType_;
  int presenterPass_ = 0;
  std::vector<ISRemoveAbleContainer*> presenterListeners_;
  std::vector<ISRemoveAbleContainer*> extraContainers_;

  std::vector<std::unique_ptr<UpdateSlot>> updates_;
  int nextUpdateId_ = 1;
  int updatePass_ = 0;
  bool updatesRemoved_ = false;

  std::unique_ptr<SDateManager> ownDate_;
  IDateManager* date_ = nullptr;
  SWebTimeRequest* webTime_ = nullptr;
  PrefsGateway* prefs_ = nullptr;
  std::unique_ptr<PrefsGateway> defaultPrefs_;
  std::unique_ptr<SDataManager> data_;
  platform::Handle<SPlayerComponent> component_;
};

// A presenter reached through its class: Instance() is the current player's presenter of
// type T (looked up each time, so it never outlives the player it came from).
template <typename T>
class Presenter : public SPresenter {
 public:
  static T& Instance() { return SPlayer::instance().GetPresenter<T>(); }
};

}  // namespace dd::framework

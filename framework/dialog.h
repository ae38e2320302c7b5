// Pop-up dialogs of the shell on the retained UI toolkit.
//
// A dialog is a component on its own scene object under the UI root. That object carries a
// panel (the dialog's rect, scaled and faded by the show and hide animations) and, as its child,
// the content pane: a component of a UI package. While a dialog is shown a dimming modal layer
// sits right below it and takes every touch that misses the dialog.
//
// SDialogManager keeps the open dialogs, one per dialog class, stops the player loop's running
// state while any is open, publishes open and close events, and releases queued dialog
// openings one at a time once the screen has been free of dialogs for a second of real time.
//
// Life of a dialog: created by the manager -> open (registered, modal layer, show animation,
// touchable once it has finished) -> closed (unregistered, untouchable, hide animation, modal
// layer fading) -> disposed when the hide animation ends. A closed dialog is never reopened:
// the next OpenDialog creates a new instance. Leaving the stage (disposal, or the destruction
// of the UI root) drops the dialog's listener registrations once and calls OnExit.
#pragma once

#include <any>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/event_dispatch.h"
#include "platform/handle.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui/tween.h"
#include "platform/ui/widgets.h"

namespace dd::framework {

class SDialog;
class SDialogManager;
class SNameTree;
class SPlayer;

// Arguments of a dialog opening, read back with SDialog::TryGetArgs.
using DialogArgs = std::vector<std::any>;

// The simple name of a class (no namespaces, no template arguments): the dialog's object name.
std::string SimpleClassName(const std::type_info& type);
std::string SimpleClassName(std::type_index type);

class SDialog : public platform::Component {
 public:
  enum class FixMode : int { Center = 0, Full = 1 };

  SDialog();
  ~SDialog() override;

  // ---- Building and showing -----------------------------------------------------------------
  // Replaces the content with component `resName` of package `pkgName` (loaded first when
  // needed). False, with an error logged, when the component cannot be created.
  bool SetContentWith(const std::string& pkgName, const std::string& resName, FixMode fixMode = FixMode::Center);
  void Open(const DialogArgs& args = {});
  void Close();

  // ---- Buttons --------------------------------------------------------------------------------
  // Wires the click of the button (or clickable panel) at a dotted path below the content pane
  // ("frame.closeButton"). With clickInterval > 0 a click within that many seconds of real time
  // after the last accepted one is ignored. The callback is not called once the dialog is
  // destroyed, so it may capture the dialog. Returns the object, or null (error logged) when
  // there is no clickable object there.
  platform::GameObject* AddButtonClick(const std::string& path, std::function<void()> callback,
                                       double clickInterval = 0.0);
  platform::GameObject* AddButtonClick(platform::GameObject* obj, std::function<void()> callback,
                                       double clickInterval = 0.0);

  // ---- Arguments ------------------------------------------------------------------------------
  // The argument at `index` when it is there and holds a T; an empty slot gives T{}; anything
  // else gives `defaultValue`.
  template <typename T>
  static T TryGetArgs(const DialogArgs& args, int index, T defaultValue) {
    if (index < 0 || static_cast<std::size_t>(index) >= args.size()) {
      platform::Logger::Get().Debug("dialog", "argument " + std::to_string(index) + " missing");
      return defaultValue;
    }
    const std::any& slot = args[static_cast<std::size_t>(index)];
    if (!slot.has_value()) return T{};
    if (const T* v = std::any_cast<T>(&slot)) return *v;
    platform::Logger::Get().Debug("dialog", "argument " + std::to_string(index) + " has another type");
    return defaultValue;
  }

  // ---- State ----------------------------------------------------------------------------------
  bool isOpen() const { return isOpen_; }
  // The content's root object, or null before SetContentWith.
  platform::GameObject* contentPane() const { return contentPane_.Get(); }
  // "ui://Package/Resource" of the content, "" before SetContentWith.
  const std::string& contentUrl() const { return contentUrl_; }
  // The dialog's own widget (its rect, alpha, scale and input flags).
  platform::ui::Panel* widget() const;
  // The modal layer while the dialog is shown, else null.
  platform::GameObject* modalLayer() const { return modalLayer_.Get(); }
  // Named children of the content, rooted at the content pane.
  SNameTree& names();
  // Runs once the dialog closes, after OnClose.
  platform::Signal<>& onClose() { return onClose_; }
  // The class this dialog was registered under by the manager (its own class).
  std::type_index dialogClass() const { return key_; }
  // Free for subclasses.
  std::map<std::string, bool> _preShowed;

  // Localises the texts of new content (installed by the app; by default nothing).
  static inline std::function<void(platform::GameObject& content)> localizeContent;

  // The modal layers are named "DialogModalLayer.<dialog object name>".
  static constexpr const char* kModalLayerName = "DialogModalLayer";
  // Dialogs and their modal layers draw above the game's windows on the same root (and under
  // the top layer of notices), in the order they opened.
  static constexpr int kSortingOrder = 100;
  static constexpr float kShowScale = 0.7f;
  static constexpr float kShowDuration = 0.4f;
  static constexpr float kContentShowDuration = 0.6f;
  static constexpr float kHideScale = 1.2f;
  static constexpr float kModalFadeDuration = 0.2f;

 protected:
  // ---- Overridable steps, with their defaults -------------------------------------------------
  virtual bool useContentAnimation() const { return false; }
  virtual float modalLayerAlpha() const { return 0.7f; }
  virtual void InitData(const DialogArgs& args) { (void)args; }
  // Scale 0.7 -> 1 (out-bounce) and fade in over 0.4 s; content-animated dialogs only wait
  // 0.6 s. Both end in OnShowAnimationFinish.
  virtual void DoShowAnimation();
  // Makes the dialog touchable.
  virtual void OnShowAnimationFinish();
  virtual float closeScaleDur() const { return 0.2f; }
  virtual float closeFadeDur() const { return 0.2f; }
  // Scale to 1.2 (in-circular) and fade out; the fade's end calls OnCloseAnimationFinish.
  virtual void DoHideAnimation();
  virtual void OnClose() {}
  // Builds the content (as a rule one SetContentWith call).
  virtual void OnInit() = 0;
  // Fills the content.
  virtual void OnEnter() = 0;
  // Cleans up when the dialog leaves the stage.
  virtual void OnExit() = 0;
  // Wires the buttons.
  virtual void InitTouchListener() = 0;
  virtual void ShowModelLayer();
  virtual void OnTouchModalLayer() {}
  virtual void RemoveModalLayer();
  // Disposes the dialog unless it is already gone.
  virtual void OnCloseAnimationFinish();

  void OnDestroy() override;

  // The manager that registered the dialog, while it exists.
  SDialogManager* manager() const {
    auto p = manager_.lock();
    return p ? *p : nullptr;
  }

 private:
  friend class SDialogManager;
  void RemovePlayerListener();
  void LeaveStage();
  platform::GameObject* UiRootObject() const;

  // The registering manager's liveness cell: a dialog may outlive its manager (tests, exit).
  std::weak_ptr<SDialogManager*> manager_;
  std::type_index key_{typeid(SDialog)};
  bool isRemovePlayerListener_ = false;
  bool leftStage_ = false;
  bool isOpen_ = false;
  bool everOpened_ = false;
  platform::Handle<platform::GameObject> contentPane_;
  platform::Handle<platform::GameObject> modalLayer_;
  std::string contentUrl_;
  platform::Signal<> onClose_;
  std::unique_ptr<SNameTree> names_;
  // Last accepted click per throttled object; the weak keys never alias a re-created object.
  std::map<std::weak_ptr<platform::GameObject>, double, std::owner_less<>> lastButtonClickTimes_;
};

// The base of the shell's screens.
class LoadingDialog : public SDialog {
 public:
  bool SetContentFullWith(const std::string& pkgName, const std::string& resName) {
    return SetContentWith(pkgName, resName, FixMode::Full);
  }

 protected:
  void OnExit() override {}
};

// The open dialogs, one per class, and the queue of deferred openings.
class SDialogManager {
 public:
  enum class EventType : int { OnDialogOpen = 0, OnDialogClose = 1 };
  using DialogCallback = std::function<void(std::type_index dialogClass)>;

  // Open and close events; callbacks receive the dialog's class.
  class Listener : public ISRemoveAbleContainer {
   public:
    void OnDialogOpen(ObjKey objKey, DialogCallback callback) {
      items.Add(objKey, EventType::OnDialogOpen, std::move(callback));
    }
    void OnDialogClose(ObjKey objKey, DialogCallback callback) {
      items.Add(objKey, EventType::OnDialogClose, std::move(callback));
    }
    void Remove(ObjKey objKey) override { items.Remove(objKey); }
    void Emit(EventType type, std::type_index dialogClass);

    SLockList<EventType, DialogCallback> items;
  };

  // How long the screen must be free of dialogs before a queued opening runs (real time).
  static constexpr double kWaitListDelay = 1.0;

  // A manager is the current one from its construction until a newer one exists or it goes
  // (tests make their own); it ticks through `player`'s per-frame callbacks (default: the
  // current player at construction).
  explicit SDialogManager(SPlayer* player = nullptr);
  ~SDialogManager();
  SDialogManager(const SDialogManager&) = delete;
  SDialogManager& operator=(const SDialogManager&) = delete;

  // The current manager; the process-wide one is created on first use.
  static SDialogManager& instance();
  static Listener& listener();

  // The UI root object dialogs are added to, and the world whose frame time drives the queue.
  void SetRoot(platform::GameObject& uiRootObject);
  platform::GameObject* root() const { return root_.Get(); }
  SPlayer& player() const { return *player_; }

  // Opens the dialog of class T: the open one when there is one (the arguments are then
  // ignored), otherwise a new one. Null, with an error logged, when no UI root is set.
  template <typename T>
  T* OpenDialog(const DialogArgs& args = {}) {
    static_assert(std::is_base_of_v<SDialog, T>);
    if (SDialog* open = Find(typeid(T))) {
      open->Open(args);
      return static_cast<T*>(open);
    }
    platform::GameObject* obj = CreateDialogObject(typeid(T));
    if (obj == nullptr) return nullptr;
    T& dialog = obj->AddComponent<T>();
    Register(typeid(T), dialog);
    dialog.Open(args);
    return &dialog;
  }
  template <typename T>
  T* GetDialog() const {
    return static_cast<T*>(Find(typeid(T)));
  }
  template <typename T>
  bool HasDialog() const {
    return Find(typeid(T)) != nullptr;
  }
  template <typename T>
  void CloseDialog() {
    if (SDialog* d = Find(typeid(T)); d != nullptr && d->isOpen()) d->Close();
  }
  SDialog* GetDialog(std::type_index dialogClass) const { return Find(dialogClass); }

  // Closes every open dialog, over a snapshot.
  void CloseAllDialog();
  // Forgets every dialog and the wait list without closing anything.
  void Clear();

  // Queued openings: each runs once the screen has been free of dialogs for a second; both
  // restart that second.
  void AddDialogToWaitList(std::function<void()> callback);
  // At `index` (clamped to the list).
  void InsertDialogToWaitList(std::function<void()> callback, int index);
  std::size_t waitListCount() const { return waitList_.size(); }
  double emptyDialogDuration() const { return emptyDialogDuration_; }

  bool hasAnyDialog() const { return dialogCount() > 0; }
  int dialogCount() const;

  // One frame of `unscaledDt` seconds of real time (the player loop calls it every frame).
  void Update(double unscaledDt);

  // Called by SDialog only.
  void OnDialogOpen(SDialog& dialog);
  void OnDialogClose(SDialog& dialog);

 private:
  SDialog* Find(std::type_index dialogClass) const;
  platform::GameObject* CreateDialogObject(const std::type_info& dialogClass);
  void Register(std::type_index dialogClass, SDialog& dialog);
  void CheckDialogWaitList();
  void ApplyRunningState();

  SPlayer* player_;
  platform::Handle<platform::GameObject> root_;
  platform::World* world_ = nullptr;
  // Open dialogs by class; entries whose dialog is gone count as absent.
  std::map<std::type_index, platform::Handle<SDialog>> dialogs_;
  std::deque<std::function<void()>> waitList_;
  double emptyDialogDuration_ = 0.0;
  int updateId_ = 0;
  // Read by the per-frame callback, which may outlive the manager inside the player.
  std::shared_ptr<SDialogManager*> alive_;
};

// A dialog class that opens itself: T::OpenDialog(args), T::isShowing(). Built on LoadingDialog,
// so OnExit defaults to nothing.
template <typename T>
class SDialogX : public LoadingDialog {
 public:
  static T* OpenDialog(const DialogArgs& args = {}) { return SDialogManager::instance().OpenDialog<T>(args); }
  static bool isShowing() { return SDialogManager::instance().HasDialog<T>(); }
};

}  // namespace dd::framework

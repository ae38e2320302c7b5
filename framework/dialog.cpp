// Dialogs, their show and hide animations, the modal layer and the dialog manager.
#include "framework/dialog.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "framework/dialog_widgets.h"
#include "framework/load_manager.h"
#include "framework/player.h"
#include "platform/ui/layout.h"
#include "platform/ui/package.h"
#include "platform/ui/placement.h"
#include "platform/ui/ui_root.h"

namespace dd::framework {

namespace ui = platform::ui;
using platform::GameObject;

namespace {

constexpr std::string_view kTag = "dialog";

// Live managers in order of construction; instance() hands out the last one. instance() calls this
// function before it builds its static manager, so the vector is the older static and is destroyed
// later, which lets that manager's destructor still erase itself here.
std::vector<SDialogManager*>& LiveManagers() {
  static std::vector<SDialogManager*> managers;
  return managers;
}

// Every widget at or below `obj` stops taking input.
void MakeUntouchable(GameObject& obj) {
  for (const auto& c : obj.Components())
    if (auto* w = dynamic_cast<ui::Widget*>(c.get())) w->touchable = false;
  for (const auto& child : obj.Children()) MakeUntouchable(*child);
}

// The click signal of a button or a clickable panel.
platform::Signal<>* ClickSignalOf(GameObject& obj) {
  // An object carrying both components gives its button's signal; the panel is only a fallback.
  if (auto* b = obj.GetComponent<ui::Button>()) return &b->onClick;
  if (auto* p = obj.GetComponent<ui::Panel>()) return &p->onClick;
  return nullptr;
}

// Moves `obj` to the end of its parent's children, above its siblings.
void BringToFront(GameObject& obj) {
  GameObject* parent = obj.Parent();
  if (parent == nullptr) return;
  obj.SetParent(nullptr);
  obj.SetParent(parent);
}

}  // namespace

std::string SimpleClassName(const std::type_info& type) { return SimpleClassName(std::type_index(type)); }

// Demangles the type name, then strips template arguments and namespaces. If demangling fails, the
// same cuts are made on the raw name from type_info.
std::string SimpleClassName(std::type_index type) {
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && raw != nullptr) ? raw : type.name();
  // The demangler allocates its result with malloc, so it is released with free, after the text
  // has been copied into name. Freeing null after a failure does nothing.
  std::free(raw);
  // Template arguments go first: "a::Box<b::Item>" becomes "a::Box" and then "Box". Cutting at the
  // last "::" first would find the one inside the brackets and leave "Item>".
  if (auto lt = name.find('<'); lt != std::string::npos) name.erase(lt);
  if (auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
  return name;
}

// ---- SDialog ----------------------------------------------------------------------------------

SDialog::SDialog() = default;
SDialog::~SDialog() = default;

ui::Panel* SDialog::widget() const { return gameObject().GetComponent<ui::Panel>(); }

SNameTree& SDialog::names() {
  if (!names_) names_ = std::make_unique<SNameTree>(contentPane());
  return *names_;
}

// Tries the manager's root, then the nearest ancestor with a UiRoot, then the plain parent. The
// result can be null for a dialog without a parent, so callers check it.
GameObject* SDialog::UiRootObject() const {
  if (SDialogManager* m = manager(); m != nullptr && m->root() != nullptr) return m->root();
  for (GameObject* o = gameObject().Parent(); o != nullptr; o = o->Parent())
    if (o->GetComponent<ui::UiRoot>() != nullptr) return o;
  return gameObject().Parent();
}

// Replaces the dialog's content with a component built from a UI package, loading the package
// first if necessary. The old content is destroyed before the new one is created, so a false
// result leaves the dialog with no content; contentUrl_ still names the failed resource for the
// log messages.
bool SDialog::SetContentWith(const std::string& pkgName, const std::string& resName, FixMode fixMode) {
  if (GameObject* old = contentPane_.Get()) world().Destroy(*old);
  contentPane_.Reset();
  contentUrl_ = "ui://" + pkgName + "/" + resName;

  ui::PackageLibrary& lib = ui::PackageLibrary::Shared();
  if (!lib.IsLoaded(pkgName)) LoadManager::instance().AddUiPackage(pkgName);
  GameObject* content = lib.CreateComponent(world(), pkgName, resName, &gameObject());
  if (content == nullptr) {
    platform::Logger::Get().Error(kTag, gameObject().Name() + ": no content " + contentUrl_);
    return false;
  }
  content->SetName(gameObject().Name());
  contentPane_ = content->GetHandle();

  ui::Panel* self = widget();
  GameObject* rootObj = UiRootObject();
  ui::Rect rootRect{0, 0, ui::UiRoot::kDesignWidth, ui::UiRoot::kDesignHeight};
  if (rootObj != nullptr)
    if (auto* r = rootObj->GetComponent<ui::UiRoot>()) rootRect = {0, 0, r->designSize.x, r->designSize.y};

  ui::Widget* cw = ui::WidgetOf(*content);
  // Content without a widget has no designed size, so the root's size stands in for it.
  ui::Vec2 size{rootRect.w, rootRect.h};
  if (cw != nullptr) {
    // Resolved before the content's rect is replaced by Fill below, since the designed size is
    // lost after that. Outside FixMode::Full it becomes the size of the centred dialog panel.
    ui::Rect designed = ui::ResolveRect(cw->rect, rootRect);
    size = {designed.w, designed.h};
    // The content follows the dialog's rect from now on and lets touches on empty areas through.
    cw->rect = ui::Placement::Fill();
    cw->opaque = false;
  }
  if (self != nullptr) {
    self->rect = fixMode == FixMode::Full ? ui::Placement::Fill()
                                          : ui::Placement::Anchored(ui::AnchorPreset::Center, {0, 0}, size);
    self->rect.pivot = {0.5f, 0.5f};
    // Taps are held off until OnShowAnimationFinish turns this on again.
    self->touchable = false;
    self->opaque = false;
  }

  // Close buttons: the frame's and a direct one.
  for (const char* path : {"frame/closeButton", "closeButton"})
    if (GameObject* b = content->FindChild(path); b != nullptr && b->GetComponent<ui::Button>() != nullptr)
      AddButtonClick(b, [this] { Close(); });

  // Matters when content is replaced: the name tree from the earlier call still exists and has to
  // be given the new pane.
  names().owner(content);
  if (localizeContent) localizeContent(*content);
  return true;
}

// Accepts dots or slashes: "frame.okButton" is looked up as "frame/okButton". Without content, or
// when nothing is found, the overload below gets null, logs the error and returns null.
GameObject* SDialog::AddButtonClick(const std::string& path, std::function<void()> callback, double clickInterval) {
  GameObject* obj = nullptr;
  if (GameObject* content = contentPane()) {
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '.', '/');
    obj = content->FindChild(slashed);
  }
  return AddButtonClick(obj, std::move(callback), clickInterval);
}

GameObject* SDialog::AddButtonClick(GameObject* obj, std::function<void()> callback, double clickInterval) {
  platform::Signal<>* click = obj != nullptr ? ClickSignalOf(*obj) : nullptr;
  if (click == nullptr) {
    platform::Logger::Get().Error(kTag, "Dialog:AddButtonClick could not find a button: " + gameObject().Name() +
                                            ", in: " + contentUrl_);
    return nullptr;
  }
  // The callback runs only while the dialog lives, so it may use the dialog freely.
  platform::Handle<SDialog> self = HandleAs<SDialog>();
  if (clickInterval <= 0.0) {
    click->Add([self, callback = std::move(callback)] {
      if (self.Get() != nullptr) callback();
    });
    return obj;
  }
  std::weak_ptr<GameObject> key = obj->GetHandle().Weak();
  click->Add([self, key, callback = std::move(callback), clickInterval] {
    SDialog* d = self.Get();
    if (d == nullptr) return;
    // Unscaled time keeps the interval running while the game is paused.
    double now = d->world().Time().unscaledTime;
    // The first click on a button passes whatever the time is. With an interval of 0.5, a click at
    // 10.0 runs, one at 10.3 is dropped, and one at 10.6 runs, because a dropped click does not
    // move the stored time.
    auto [it, fresh] = d->lastButtonClickTimes_.try_emplace(key, 0.0);
    if (!fresh && now - it->second < clickInterval) return;
    // Stored before the callback, which may close the dialog or change the map; the iterator must
    // not be used after it.
    it->second = now;
    callback();
  });
  return obj;
}

// Does nothing while the dialog is already open, and the new args are then dropped. Otherwise
// InitData runs first, and only when there are args, so OnInit and OnEnter can rely on the data
// being in place.
void SDialog::Open(const DialogArgs& args) {
  if (isOpen_) return;
  isOpen_ = true;
  everOpened_ = true;
  if (!args.empty()) InitData(args);
  // Comes before the dialog is moved to the front. Both hang under the same root, so in the
  // reverse order the layer would end up after the dialog among the root's children.
  ShowModelLayer();
  if (GameObject* rootObj = UiRootObject(); rootObj != nullptr) {
    if (gameObject().Parent() != rootObj) gameObject().SetParent(rootObj);
    else BringToFront(gameObject());
  }
  if (ui::Panel* w = widget()) w->opaque = false;
  // Listeners hear of the opening before OnInit and OnEnter have run, so they must not expect a
  // finished dialog.
  if (SDialogManager* m = manager()) m->OnDialogOpen(*this);
  OnInit();
  DoShowAnimation();
  OnEnter();
  InitTouchListener();
}

void SDialog::DoShowAnimation() {
  ui::TweenRunner& tw = ui::TweenRunnerOf(gameObject());
  platform::Handle<SDialog> self = HandleAs<SDialog>();
  auto finish = [self] {
    if (SDialog* d = self.Get()) d->OnShowAnimationFinish();
  };
  // Real time: a dialog animates while the game is paused.
  if (useContentAnimation()) {
    // Going from alpha 1 to 1 changes nothing on screen; this tween is only a timer that calls
    // finish after kContentShowDuration.
    ui::TweenSpec spec;
    spec.property = ui::TweenProperty::Alpha;
    spec.from = 1.0f;
    spec.to = 1.0f;
    spec.duration = kContentShowDuration;
    spec.unscaled = true;
    tw.Play(spec, finish);
    return;
  }
  ui::TweenSpec scale;
  scale.property = ui::TweenProperty::Scale;
  scale.from = kShowScale;
  scale.to = 1.0f;
  scale.duration = kShowDuration;
  scale.easing = ui::Easing::OutBounce;
  scale.unscaled = true;
  ui::TweenSpec fade;
  fade.property = ui::TweenProperty::Alpha;
  fade.from = 0.0f;
  fade.to = 1.0f;
  fade.duration = kShowDuration;
  fade.unscaled = true;
  tw.Play(scale);
  // Scale and fade last equally long, so only one of them carries finish; with both,
  // OnShowAnimationFinish would run twice.
  tw.Play(fade, finish);
}

void SDialog::OnShowAnimationFinish() {
  if (!isOpen_) return;  // closed meanwhile: stays untouchable
  if (ui::Panel* w = widget()) w->touchable = true;
}

// Clears isOpen_ first, so a Close called again from a listener or from OnClose returns at once.
// The manager drops the dialog immediately, but the object itself lives on until the hide
// animation ends.
void SDialog::Close() {
  if (!isOpen_) return;
  isOpen_ = false;
  if (SDialogManager* m = manager()) m->OnDialogClose(*this);
  OnClose();
  onClose_.Emit();
  DoHideAnimation();
  // The dialog stays visible while it fades, and its buttons have their own touchable flags, so
  // the whole tree is switched off.
  MakeUntouchable(gameObject());
  RemoveModalLayer();
  RemovePlayerListener();
}

void SDialog::DoHideAnimation() {
  ui::TweenRunner& tw = ui::TweenRunnerOf(gameObject());
  // Stops show tweens that may still be running, which would otherwise work on the same scale and
  // alpha.
  tw.KillAll();
  platform::Handle<SDialog> self = HandleAs<SDialog>();
  ui::TweenSpec scale;
  scale.property = ui::TweenProperty::Scale;
  scale.to = kHideScale;
  scale.duration = closeScaleDur();
  scale.easing = ui::Easing::InCirc;
  scale.unscaled = true;
  ui::TweenSpec fade;
  fade.property = ui::TweenProperty::Alpha;
  fade.to = 0.0f;
  fade.duration = closeFadeDur();
  fade.unscaled = true;
  tw.Play(scale);
  // The end of the fade destroys the dialog, so a scale tween with a longer duration is cut short.
  tw.Play(fade, [self] {
    if (SDialog* d = self.Get()) d->OnCloseAnimationFinish();
  });
}

void SDialog::OnCloseAnimationFinish() {
  if (!gameObject().IsDestroyed()) world().Destroy(gameObject());
}

void SDialog::ShowModelLayer() {
  if (modalLayer_) return;
  GameObject* rootObj = UiRootObject();
  if (rootObj == nullptr) return;
  // One layer per dialog, named after it, so stacked dialogs each dim what lies below them.
  ui::Panel& layer =
      ui::CreateWidget<ui::Panel>(world(), std::string(kModalLayerName) + "." + gameObject().Name(), rootObj);
  layer.rect = ui::Placement::Fill();
  layer.color = ui::Color::Black();
  // Set from the start, while the layer is still fully transparent, so the fade-in leaves no gap
  // for touches to pass.
  layer.modal = true;
  layer.sortingOrder = kSortingOrder;
  layer.alpha = 0.0f;
  platform::Handle<SDialog> self = HandleAs<SDialog>();
  layer.onClick.Add([self] {
    if (SDialog* d = self.Get()) d->OnTouchModalLayer();
  });
  modalLayer_ = layer.gameObject().GetHandle();
  ui::TweenSpec fade;
  fade.property = ui::TweenProperty::Alpha;
  fade.from = 0.0f;
  fade.to = modalLayerAlpha();
  fade.duration = kModalFadeDuration;
  fade.unscaled = true;
  ui::TweenRunnerOf(layer.gameObject()).Play(fade);
}

void SDialog::RemoveModalLayer() {
  GameObject* layer = modalLayer_.Get();
  // Forgetting the layer first makes a second call harmless: LeaveStage calls this again after
  // Close and must not start another fade.
  modalLayer_.Reset();
  if (layer == nullptr) return;
  if (auto* w = layer->GetComponent<ui::Panel>()) {
    // A fading layer no longer blocks the screen.
    w->modal = false;
    w->touchable = false;
  }
  ui::TweenRunner& tw = ui::TweenRunnerOf(*layer);
  tw.KillAll();
  ui::TweenSpec fade;
  fade.property = ui::TweenProperty::Alpha;
  fade.to = 0.0f;
  fade.duration = kModalFadeDuration;
  fade.unscaled = true;
  // The callback holds the layer, not the dialog, since either may be gone before the fade ends.
  // The layer hangs under the root and needs its own destruction.
  platform::Handle<GameObject> h = layer->GetHandle();
  tw.Play(fade, [h] {
    if (GameObject* o = h.Get()) o->GetWorld().Destroy(*o);
  });
}

// Reached from both Close and LeaveStage; the flag lets the work happen once. Listeners are
// registered under this pointer, so they must go before the dialog's memory does.
void SDialog::RemovePlayerListener() {
  if (isRemovePlayerListener_) return;
  isRemovePlayerListener_ = true;
  SDialogManager* m = manager();
  (m != nullptr ? m->player() : SPlayer::instance()).RemoveAllListener(this);
  SDialogManager::listener().Remove(this);
}

// The last step of a dialog's life, run from OnDestroy. After a normal Close mainly OnExit is left
// to do. A dialog destroyed while open is reported to the manager here, but OnClose is not called
// and onClose_ is not emitted.
void SDialog::LeaveStage() {
  if (leftStage_) return;
  leftStage_ = true;
  // Destroyed while open (its UI root went): the manager must not keep it as open.
  if (isOpen_) {
    isOpen_ = false;
    if (SDialogManager* m = manager()) m->OnDialogClose(*this);
  }
  RemovePlayerListener();
  RemoveModalLayer();
  // A dialog that was created but never opened had no OnEnter, so it gets no OnExit.
  if (everOpened_) OnExit();
}

void SDialog::OnDestroy() { LeaveStage(); }

// ---- SDialogManager ---------------------------------------------------------------------------

void SDialogManager::Listener::Emit(EventType type, std::type_index dialogClass) {
  {
    auto walk = items[type];
    while (const DialogCallback* cb = walk.Next()) (*cb)(dialogClass);
  }
  // The block above ends the walk before this call; keep that order.
  items.CheckDelayEvent();
}

SDialogManager::SDialogManager(SPlayer* player)
    : player_(player != nullptr ? player : &SPlayer::instance()), alive_(std::make_shared<SDialogManager*>(this)) {
  LiveManagers().push_back(this);
  // The update callback holds only a weak reference to the cell, so it neither keeps it alive nor
  // follows a dangling pointer. It also does nothing until SetRoot has supplied a world.
  std::weak_ptr<SDialogManager*> alive = alive_;
  updateId_ = player_->AddUpdate([alive] {
    auto p = alive.lock();
    if (!p || *p == nullptr) return;
    SDialogManager& m = **p;
    if (m.world_ != nullptr) m.Update(m.world_->Time().unscaledDeltaTime);
  });
}

// Empties the shared cell, which Register also gave to the dialogs, so that they and the update
// callback can tell that the manager is gone. The callback is not removed from the player here; it
// simply returns from then on.
SDialogManager::~SDialogManager() {
  *alive_ = nullptr;
  std::erase(LiveManagers(), this);
}

// The static manager is built only if no other is alive. A manager constructed later takes over as
// the current one until it is destroyed.
SDialogManager& SDialogManager::instance() {
  if (LiveManagers().empty()) {
    static SDialogManager process;
    (void)process;
  }
  return *LiveManagers().back();
}

SDialogManager::Listener& SDialogManager::listener() {
  static Listener process;
  return process;
}

void SDialogManager::SetRoot(GameObject& uiRootObject) {
  root_ = uiRootObject.GetHandle();
  world_ = &uiRootObject.GetWorld();
}

SDialog* SDialogManager::Find(std::type_index dialogClass) const {
  auto it = dialogs_.find(dialogClass);
  return it == dialogs_.end() ? nullptr : it->second.Get();
}

// Counts living dialogs only, because the map can still hold handles whose dialog is gone.
int SDialogManager::dialogCount() const {
  int n = 0;
  for (const auto& [cls, h] : dialogs_)
    if (h.IsAlive()) ++n;
  return n;
}

GameObject* SDialogManager::CreateDialogObject(const std::type_info& dialogClass) {
  std::string name = SimpleClassName(dialogClass);
  GameObject* rootObj = root_.Get();
  if (rootObj == nullptr) {
    platform::Logger::Get().Error(kTag, "no UI root to open " + name + " on");
    return nullptr;
  }
  GameObject& obj = rootObj->GetWorld().CreateObject(name, rootObj);
  obj.AddComponent<ui::Panel>().sortingOrder = SDialog::kSortingOrder;
  return &obj;
}

// Belongs before Open, which reports to the manager set here. Each class has one entry:
// registering a second dialog of a class replaces the first in the map without closing it.
void SDialogManager::Register(std::type_index dialogClass, SDialog& dialog) {
  dialog.manager_ = alive_;
  dialog.key_ = dialogClass;
  dialogs_[dialogClass] = dialog.HandleAs<SDialog>();
}

void SDialogManager::CloseAllDialog() {
  // Close erases entries from dialogs_ through OnDialogClose, which would break a loop over the
  // map itself. The copies are handles, so a dialog destroyed by an earlier one's callbacks is
  // skipped.
  std::vector<platform::Handle<SDialog>> snapshot;
  for (const auto& [cls, h] : dialogs_) snapshot.push_back(h);
  for (auto& h : snapshot)
    if (SDialog* d = h.Get()) d->Close();
}

// Only forgets the dialogs and the queued callbacks; no dialog is closed or destroyed here.
void SDialogManager::Clear() {
  dialogs_.clear();
  waitList_.clear();
  emptyDialogDuration_ = 0.0;
}

void SDialogManager::AddDialogToWaitList(std::function<void()> callback) {
  // Restarts the wait, so the queue holds until kWaitListDelay has passed without a dialog since
  // the latest addition. An empty callback restarts it too.
  emptyDialogDuration_ = 0.0;
  if (callback) waitList_.push_back(std::move(callback));
}

void SDialogManager::InsertDialogToWaitList(std::function<void()> callback, int index) {
  emptyDialogDuration_ = 0.0;
  if (!callback) return;
  // Out-of-range positions are pulled in: with three entries waiting, -1 inserts at the front and
  // 9 at the end.
  std::size_t at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(waitList_.size())));
  waitList_.insert(waitList_.begin() + static_cast<std::ptrdiff_t>(at), std::move(callback));
}

void SDialogManager::Update(double unscaledDt) {
  if (hasAnyDialog()) {
    emptyDialogDuration_ = 0.0;
    return;
  }
  emptyDialogDuration_ += unscaledDt;
  // Runs at most one entry per frame. If that entry opens no dialog, the elapsed time is kept and
  // the next entry can follow in the next frame; if it opens one, the wait starts over.
  if (emptyDialogDuration_ >= kWaitListDelay && !waitList_.empty()) CheckDialogWaitList();
  if (hasAnyDialog()) emptyDialogDuration_ = 0.0;
}

void SDialogManager::CheckDialogWaitList() {
  if (waitList_.empty()) return;
  // Taken out of the queue before it is called, so the callback may add entries or call Clear
  // without destroying itself while it runs.
  std::function<void()> next = std::move(waitList_.front());
  waitList_.pop_front();
  next();
}

void SDialogManager::ApplyRunningState() { player_->SetRunning(!hasAnyDialog()); }

void SDialogManager::OnDialogOpen(SDialog& dialog) {
  ApplyRunningState();
  if (HideGo* hide = HideGo::Instance()) hide->Hide();
  listener().Emit(EventType::OnDialogOpen, dialog.dialogClass());
}

void SDialogManager::OnDialogClose(SDialog& dialog) {
  // Only this very instance: after Clear() a newer dialog of the class may be registered.
  if (auto it = dialogs_.find(dialog.dialogClass()); it != dialogs_.end()) {
    SDialog* registered = it->second.Get();
    // An entry whose handle no longer resolves is dropped as well, since it cannot belong to a
    // newer living dialog.
    if (registered == &dialog || registered == nullptr) dialogs_.erase(it);
  }
  // Follows the erase, so the map no longer holds the closing dialog when hasAnyDialog is asked.
  // With two dialogs open, closing one leaves the player stopped and HideGo hidden; closing the
  // other brings both back.
  ApplyRunningState();
  if (!hasAnyDialog())
    if (HideGo* hide = HideGo::Instance()) hide->Show();
  listener().Emit(EventType::OnDialogClose, dialog.dialogClass());
}

}  // namespace dd::framework

// Named-child trees, widget helpers, overlay layers, the dialog mask and the hidden objects.
#include "framework/dialog_widgets.h"

#include <charconv>

#include "framework/dialog.h"
#include "platform/frame_time.h"
#include "platform/log.h"
#include "platform/ui/layout.h"
#include "platform/ui/package.h"

namespace dd::framework {

namespace ui = platform::ui;
using platform::GameObject;

// ---- SNameTree --------------------------------------------------------------------------------

SNameTree::SNameTree(GameObject* owner) {
  // A null owner leaves the handle empty, which is the state of a tree for a missing child.
  if (owner != nullptr) owner_ = owner->GetHandle();
}

// Clearing the children destroys their trees, so references taken earlier from this tree's
// operator[] must not be used after this call.
void SNameTree::owner(GameObject* obj) {
  owner_ = obj != nullptr ? obj->GetHandle() : platform::Handle<GameObject>();
  children_.clear();
}

// Searches direct children only and skips those already marked destroyed, so a re-created child is
// found even while its predecessor is still listed. A child's name wins over a list index.
GameObject* SNameTree::LookUp(const std::string& name) const {
  GameObject* o = owner_.Get();
  if (o == nullptr) return nullptr;
  for (const auto& c : o->Children())
    if (!c->IsDestroyed() && c->Name() == name) return c.get();
  if (auto* list = o->GetComponent<ui::List>()) {
    int index = 0;
    const char* end = name.data() + name.size();
    auto [p, ec] = std::from_chars(name.data(), end, index);
    // The whole name must be a number: "12" picks item 12, while "12a" stops early and "" fails to
    // parse, and both give null.
    if (ec == std::errc() && p == end) return list->ItemAt(index);
  }
  return nullptr;
}

// An entry without a live object fails here, so a missing name is searched for again on each
// access.
bool SNameTree::StillValid(const SNameTree& child) const {
  GameObject* c = child.owner_.Get();
  // A missing child may have been created since; a found one may be gone or elsewhere.
  return c != nullptr && c->Parent() == owner_.Get();
}

SNameTree& SNameTree::operator[](const std::string& name) {
  auto it = children_.find(name);
  if (it != children_.end() && StillValid(*it->second)) return *it->second;
  // Only logged: the lookup below then finds nothing and the caller still gets an empty tree to
  // chain on.
  if (owner_.Get() == nullptr) {
    platform::Logger::Get().Error("names", "child lookup without an owner: " + name);
  }
  GameObject* found = LookUp(name);
  // When the search gives the same result as before, the re-rooting is skipped and the deeper
  // cached children survive.
  if (it != children_.end()) {
    // Keep the entry (references to it stay valid); re-root it at what is there now.
    if (it->second->owner_.Get() != found) it->second->owner(found);
    return *it->second;
  }
  auto [ins, _] = children_.emplace(name, std::make_unique<SNameTree>(found));
  return *ins->second;
}

// Returns the object itself, with the panel serving only as the test.
GameObject* SNameTree::asCom() const {
  GameObject* o = owner_.Get();
  return o != nullptr && o->GetComponent<ui::Panel>() != nullptr ? o : nullptr;
}

ui::Widget* SNameTree::widget() const {
  GameObject* o = owner_.Get();
  return o ? ui::WidgetOf(*o) : nullptr;
}

// The first kind found decides. The setter below tests in the same order, so a value written is
// read back from the same widget.
std::string SNameTree::text() const {
  if (auto* t = As<ui::Text>()) return t->GetText();
  if (auto* b = As<ui::Button>()) return b->label;
  if (auto* i = As<ui::TextInput>()) return i->GetText();
  if (auto* g = As<ui::Toggle>()) return g->label;
  return {};
}

void SNameTree::text(const std::string& value) {
  if (auto* t = As<ui::Text>()) t->SetText(value);
  else if (auto* b = As<ui::Button>()) b->label = value;
  else if (auto* i = As<ui::TextInput>()) i->SetText(value);
  else if (auto* g = As<ui::Toggle>()) g->label = value;
}

bool SNameTree::visible() const {
  GameObject* o = owner_.Get();
  return o != nullptr && o->ActiveSelf();
}
void SNameTree::visible(bool value) {
  if (GameObject* o = owner_.Get()) o->SetActive(value);
}
// Also false for a live object that carries no widget.
bool SNameTree::touchable() const {
  ui::Widget* w = widget();
  return w != nullptr && w->touchable;
}
void SNameTree::touchable(bool value) {
  if (ui::Widget* w = widget()) w->touchable = value;
}
bool SNameTree::grayed() const {
  ui::Widget* w = widget();
  return w != nullptr && w->grayed;
}
void SNameTree::grayed(bool value) {
  if (ui::Widget* w = widget()) w->grayed = value;
}
std::string SNameTree::icon() const {
  if (auto* b = As<ui::Button>()) return b->sprite;
  if (auto* i = As<ui::Image>()) return i->sprite;
  return {};
}
void SNameTree::icon(const std::string& value) {
  if (auto* b = As<ui::Button>()) b->sprite = value;
  else if (auto* i = As<ui::Image>()) i->sprite = value;
}

// ---- SWidgetExtend ----------------------------------------------------------------------------

namespace {

// The scale of the space the node's rect position is written in: its nearest widget ancestor's.
float ParentScale(const ui::Widget& node) {
  // Starts at the parent, so the node's own scale is left out, and passes over objects without a
  // widget. A scale that is zero or negative counts as 1, which keeps the divisions by this value
  // in Measure and MoveBy valid.
  for (const GameObject* o = node.gameObject().Parent(); o != nullptr; o = o->Parent())
    if (const ui::Widget* w = ui::WidgetOf(*o)) return w->screenScale > 0 ? w->screenScale : 1.0f;
  return 1.0f;
}

// Ordering by owner rather than by address keeps the keys in place after their objects die, and a
// new button at a reused address gets its own entry.
std::map<std::weak_ptr<GameObject>, double, std::owner_less<>>& ClickTable() {
  static std::map<std::weak_ptr<GameObject>, double, std::owner_less<>> table;
  return table;
}

void PruneClickTable() {
  auto& t = ClickTable();
  for (auto it = t.begin(); it != t.end();) {
    auto p = it->first.lock();
    // An object marked destroyed may still be held somewhere, so an expired pointer is not the
    // only sign that the entry can go. Continuing from erase's result keeps the iteration valid.
    if (!p || p->IsDestroyed()) it = t.erase(it);
    else ++it;
  }
}

}  // namespace

SWidgetExtend::Box SWidgetExtend::Measure(const ui::Widget& n) {
  Box b;
  const ui::Placement& r = n.rect;
  b.sx = r.scale.x;
  b.sy = r.scale.y;
  b.px = r.pivot.x;
  b.py = r.pivot.y;
  // Takes out both the node's scale and the parent's. With a screen width of 300, a scale of 1.5
  // and a parent scale of 2, w is 100 here. A zero scale gives size 0 instead of a division by
  // zero.
  b.w = b.sx != 0 ? n.screenRect.w / (b.sx * ParentScale(n)) : 0.0f;
  b.h = b.sy != 0 ? n.screenRect.h / (b.sy * ParentScale(n)) : 0.0f;
  // The rect's scale is about its pivot, so the pivot point sits at the same fraction on screen.
  b.x = n.screenRect.x + b.px * n.screenRect.w;
  b.y = n.screenRect.y + b.py * n.screenRect.h;
  // Sizes in screen units, so that edges come out on the screen.
  float ps = ParentScale(n);
  // Puts the parent's scale back, so 100 becomes 200 and w * sx is again the 300 seen on screen,
  // which is what EdgeX and EdgeY rely on.
  b.w *= ps;
  b.h *= ps;
  return b;
}

// The offset is in screen units and the position in the parent's: 30 on screen under a parent
// scale of 2 adds 15. Only the rects of this object's own widgets are shifted at once; those of
// its children wait for the next layout.
void SWidgetExtend::MoveBy(ui::Widget& n, float dx, float dy) {
  float ps = ParentScale(n);
  n.rect.position.x += dx / ps;
  n.rect.position.y += dy / ps;
  // Later measurements before the next layout see the move.
  for (const auto& c : n.gameObject().Components())
    if (auto* w = dynamic_cast<ui::Widget*>(c.get())) w->screenRect = w->screenRect.Translated({dx, dy});
}

ui::Vec2 SWidgetExtend::GetLocalCenterXY(const ui::Widget& n) {
  Box b = Measure(n);
  return {EdgeX(b, 0.5f), EdgeY(b, 0.5f)};
}

void SWidgetExtend::SetLocalCenterXY(ui::Widget& n, ui::Vec2 center) { PlaceAnchor(n, 0.5f, 0.5f, center.x, center.y); }

// EdgeX solved for the pivot. With pivot 0, a scaled width of 200 and a wanted centre of 500, the
// pivot belongs at 400. Nothing is moved.
float SWidgetExtend::GetToCenterX(const ui::Widget& n, float tx) {
  Box b = Measure(n);
  return tx - (0.5f - b.px) * b.w * b.sx;
}
float SWidgetExtend::GetToCenterY(const ui::Widget& n, float ty) {
  Box b = Measure(n);
  return ty - (0.5f - b.py) * b.h * b.sy;
}
// With pivot 0.5 and a scaled width of 200, a right edge at 500 needs the pivot at 400.
float SWidgetExtend::GetToRightX(const ui::Widget& n, float tx) {
  Box b = Measure(n);
  return tx - (1.0f - b.px) * b.w * b.sx;
}
float SWidgetExtend::GetToBottomY(const ui::Widget& n, float ty) {
  Box b = Measure(n);
  return ty - (1.0f - b.py) * b.h * b.sy;
}
// The inverse of GetToRightX: a pivot at 400 gives the right edge at 500 for the same node.
float SWidgetExtend::GetFromRightX(const ui::Widget& n, float tx) {
  Box b = Measure(n);
  return tx + (1.0f - b.px) * b.w * b.sx;
}
float SWidgetExtend::GetFromBottomY(const ui::Widget& n, float ty) {
  Box b = Measure(n);
  return ty + (1.0f - b.py) * b.h * b.sy;
}

void SWidgetExtend::SetToCenter(ui::Widget& n, const ui::Widget& target) {
  ui::Vec2 a = GetLocalCenterXY(n);
  ui::Vec2 t = GetLocalCenterXY(target);
  MoveBy(n, t.x - a.x, t.y - a.y);
}

// Moves by the gap between where the anchor is now and where it should be, so the result does not
// depend on the node's pivot.
void SWidgetExtend::PlaceAnchor(ui::Widget& n, float ax, float ay, float tx, float ty) {
  Box b = Measure(n);
  MoveBy(n, tx - EdgeX(b, ax), ty - EdgeY(b, ay));
}

void SWidgetExtend::SetToLeft(ui::Widget& n, float tx) { MoveBy(n, tx - GetLeftX(n), 0.0f); }
void SWidgetExtend::SetToRight(ui::Widget& n, float tx) { MoveBy(n, tx - GetRightX(n), 0.0f); }

// Goes through screen coordinates. A rect at x 100 with width 40 has its middle at 120; for a
// target starting at 60 with scale 2 that is local x 30. The target's own scale is used here, not
// its parent's.
ui::Vec2 SWidgetExtend::ConvertToTargetXY(const ui::Widget& self, const ui::Widget& target, float pivotX,
                                          float pivotY) {
  ui::Vec2 global{self.screenRect.x + pivotX * self.screenRect.w, self.screenRect.y + pivotY * self.screenRect.h};
  float ts = target.screenScale > 0 ? target.screenScale : 1.0f;
  return {(global.x - target.screenRect.x) / ts, (global.y - target.screenRect.y) / ts};
}

// The target comes back even when the controller is missing, so a non-null result does not prove
// that the page changed.
GameObject* SWidgetExtend::ApplyControllerPage(GameObject* target, const std::string& controllerName,
                                               const std::string& pageName) {
  if (target == nullptr) return nullptr;
  if (ui::Controller* c = ui::FindController(*target, controllerName)) c->SetSelectedPage(pageName);
  return target;
}

bool SWidgetExtend::IsControllerPage(const GameObject* target, const std::string& controllerName,
                                     const std::string& pageName) {
  if (target == nullptr) return false;
  ui::Controller* c = ui::FindController(*target, controllerName);
  return c != nullptr && c->SelectedPage() == pageName;
}

GameObject* SWidgetExtend::AddChildWithURL(GameObject& target, const std::string& url) {
  return ui::PackageLibrary::Shared().CreateFromUrl(target.GetWorld(), url, &target);
}

ui::Button* SWidgetExtend::AddButtonClick(ui::Button* btn, std::function<void()> callback, double clickInterval) {
  if (btn == nullptr) {
    platform::Logger::Get().Error("ui", "SWidgetExtend:AddButtonClick Error: no button");
    return nullptr;
  }
  // Without an interval the callback is attached directly and the click table stays untouched.
  if (clickInterval <= 0.0) {
    btn->onClick.Add(std::move(callback));
    return btn;
  }
  // The button stores this closure, so it holds only a weak key and a handle; an owning pointer
  // would make the button keep itself alive.
  std::weak_ptr<GameObject> key = btn->gameObject().GetHandle().Weak();
  platform::Handle<ui::Button> self = btn->HandleAs<ui::Button>();
  btn->onClick.Add([self, key, callback = std::move(callback), clickInterval] {
    ui::Button* b = self.Get();
    if (b == nullptr) return;
    // Entries of buttons that left the stage go first.
    PruneClickTable();
    double now = b->world().Time().unscaledTime;
    // `fresh` lets a button's first click through. The stored 0.0 alone would reject a click at
    // 0.3 s with an interval of 0.5.
    auto [it, fresh] = ClickTable().try_emplace(key, 0.0);
    // With an interval of 0.5 and a click accepted at 10.0, one at 10.3 is ignored and one at 10.5
    // passes. Ignored clicks do not extend the wait.
    if (!fresh && now - it->second < clickInterval) return;
    // Stored before the callback runs, since the callback may destroy the button or prune the
    // table, after which `it` could be invalid.
    it->second = now;
    callback();
  });
  return btn;
}

std::size_t SWidgetExtend::ClickTableSize() {
  // Pruned first, so that only entries of live buttons are counted.
  PruneClickTable();
  return ClickTable().size();
}

// ---- STopUILayer ------------------------------------------------------------------------------

namespace {

ui::Panel& MakeLayerPanel(platform::World& world, const std::string& name, GameObject* parent) {
  ui::Panel& p = ui::CreateWidget<ui::Panel>(world, name, parent);
  p.rect = ui::Placement::Fill();
  p.opaque = false;
  return p;
}

}  // namespace

// Searches the root on each call instead of keeping a pointer, which is why a rebuilt root gets a
// new top layer. An object with the right name but without the component is passed over.
STopUILayer* STopUILayer::instance(GameObject& uiRoot) {
  for (const auto& c : uiRoot.Children())
    if (!c->IsDestroyed() && c->Name() == kObjectName)
      if (auto* top = c->GetComponent<STopUILayer>()) return top;
  ui::Panel& panel = MakeLayerPanel(uiRoot.GetWorld(), kObjectName, &uiRoot);
  panel.sortingOrder = kSortingOrder;
  return &panel.gameObject().AddComponent<STopUILayer>();
}

STopUILayer* STopUILayer::instance() {
  GameObject* root = SDialogManager::instance().root();
  return root != nullptr ? instance(*root) : nullptr;
}

GameObject& STopUILayer::GetLayer(const std::string& name) {
  // An entry whose object is gone falls through to CreateLayer, which overwrites its handle.
  if (auto it = layers_.find(name); it != layers_.end())
    if (GameObject* o = it->second.Get()) return *o;
  return CreateLayer(name);
}

// Makes a new panel on each call and points the name at it; use GetLayer to reuse a layer that
// exists.
GameObject& STopUILayer::CreateLayer(const std::string& name) {
  ui::Panel& p = MakeLayerPanel(world(), name, &gameObject());
  layers_[name] = p.gameObject().GetHandle();
  return p.gameObject();
}

// Creates the layer when it is missing, so an order can be set before the layer's first use.
GameObject& STopUILayer::SetLayerOrder(const std::string& name, int order) {
  GameObject& layer = GetLayer(name);
  if (auto* w = ui::WidgetOf(layer)) w->sortingOrder = order;
  return layer;
}

// ---- DialogMask and HideGo --------------------------------------------------------------------

void DialogMask::Awake() {
  if (auto* img = gameObject().GetComponent<ui::Image>()) {
    image_ = img->HandleAs<ui::Image>();
    // The alpha must be remembered before Apply runs, because Apply sets it to 0 while no dialog
    // is open.
    shownAlpha_ = img->alpha;
  }
  // Sets the starting state, since dialogs opened before this point send no further open event.
  Apply();
  // The class in the event is ignored, as Apply asks the manager again whether any dialog is open.
  // Both registrations use `this` as key, so the single Remove in OnDestroy drops them before the
  // captured pointer goes stale.
  auto apply = [this](std::type_index) { Apply(); };
  SDialogManager::listener().OnDialogOpen(this, apply);
  SDialogManager::listener().OnDialogClose(this, apply);
}

void DialogMask::OnDestroy() { SDialogManager::listener().Remove(this); }

void DialogMask::Apply() {
  // Hidden through its alpha (and input), so that the mask's own object stays active.
  if (ui::Image* img = image_.Get()) {
    bool on = SDialogManager::instance().hasAnyDialog();
    img->alpha = on ? shownAlpha_ : 0.0f;
    img->touchable = on;
  }
}

// Kept as a handle, so Instance() gives null once the component is gone instead of a dangling
// pointer.
void HideGo::Awake() { instance_ = HandleAs<HideGo>(); }

void HideGo::Hide() {
  for (auto& h : objects)
    if (GameObject* o = h.Get()) o->SetActive(false);
}

// Activates each object still alive, including one that was already inactive before Hide.
void HideGo::Show() {
  for (auto& h : objects)
    if (GameObject* o = h.Get()) o->SetActive(true);
}

}  // namespace dd::framework

// Scene objects, components and the world's frame.
#include "platform/scene.h"

#include <algorithm>
#include <typeinfo>

#include "platform/log.h"

namespace dd::platform {

// ---- Component ----

Component::~Component() = default;

// Needs an owner, which GameObject::Attach sets before any hook runs.
World& Component::world() const { return owner_->GetWorld(); }

// Reaching this body shows that the class has no Update of its own. The mark makes
// World::DropUnusedHooks take the component off the update list at the end of the frame, and its
// whole class after that. An override must therefore not call this base version, or its updates
// stop.
void Component::Update() {
  noUpdate_ = true;
  if (owner_ != nullptr) owner_->world_->hooksDropped_ = true;
}

// Works as the base Update does, for the late list; overrides must not call it either.
void Component::LateUpdate() {
  noLateUpdate_ = true;
  if (owner_ != nullptr) owner_->world_->hooksDropped_ = true;
}

// A component not yet attached counts as destroyed. Destroying an ancestor shows up through the
// owner, as MarkDestroyed marks the whole subtree.
bool Component::IsDestroyed() const { return destroyed_ || owner_ == nullptr || owner_->IsDestroyed(); }

// The routine runs to its first wait before this returns. The component's own `enabled` is not
// asked, matching Step, which ticks routines of disabled components too.
RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
  if (IsDestroyed() || !owner_->ActiveInHierarchy()) {
    Logger::Get().Warning("scene", "routine " + name + " not started: object '" +
                                       (owner_ ? owner_->Name() : std::string("?")) + "' is inactive or destroyed");
    return {};
  }
  return routines_->Start(std::move(routine), std::move(name));
}

void Component::StopRoutine(const RoutineHandle& handle) { routines_->Stop(handle); }

void Component::StopAllRoutines() { routines_->StopAll(); }

// ---- GameObject ----

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

// Reads the parent's cached flag, so the parent must be up to date first; the recursion therefore
// goes from the changed object downwards.
void GameObject::RefreshActiveInHierarchy() {
  activeInHierarchy_ = active_ && (parent_ == nullptr || parent_->activeInHierarchy_);
  // Under an inactive child everything is inactive whatever its parent, before and after.
  for (auto& child : children_)
    if (child->active_) child->RefreshActiveInHierarchy();
}

// Only roots are listed as persistent, so a child is judged by the root it hangs under.
bool GameObject::IsPersistent() const {
  const GameObject* root = this;
  while (root->parent_) root = root->parent_;
  for (const auto& p : world_->persistentRoots_)
    if (p.get() == root) return true;
  return false;
}

void GameObject::SetName(std::string name) {
  name_ = std::move(name);
  world_->FindsChanged();
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  world_->FindsChanged();
  // The old state is taken before the change, and the whole subtree's flags are refreshed before
  // any hook runs, so hooks see the final state. Under an inactive parent both states are false
  // and no hook is called.
  bool was = ActiveInHierarchy();
  active_ = active;
  RefreshActiveInHierarchy();
  PropagateActive(was);
}

void GameObject::PropagateActive(bool wasActive) {
  bool now = ActiveInHierarchy();
  if (now == wasActive) return;
  // Copies: hooks may add components or children.
  auto comps = components_;
  // The copy holds shared pointers, so a component stays valid through the loop even if a hook
  // destroys it; the check skips those.
  for (auto& c : comps) {
    if (c->destroyed_) continue;
    if (now) {
      if (!c->started_) world_->listsDirty_ = true;  // it joins the Start list
      world_->Activate(*c);
    } else {
      // Deactivation ends routines for good; activating the object again does not resume them.
      // OnDisable goes to components that are awake and enabled, the same ones that Activate gives
      // OnEnable.
      c->routines_->StopAll();
      if (c->enabled && c->awoken_) c->OnDisable();
    }
  }
  // An active child shared this object's effective state before the change, so the same
  // `wasActive` holds for it.
  auto kids = children_;
  for (auto& child : kids)
    if (child->active_) child->PropagateActive(wasActive);
}

void GameObject::SetParent(GameObject* parent) {
  if (parent == parent_) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // refuse cycles
  // The list erased from below may hold the last other reference; this one keeps the object alive
  // during the move.
  std::shared_ptr<GameObject> self = shared_from_this();
  // The old list has to be chosen while parent_ still names the old parent; afterwards
  // IsPersistent would follow the new one.
  auto& from = parent_ ? parent_->children_ : (IsPersistent() ? world_->persistentRoots_ : world_->sceneRoots_);
  std::erase(from, self);
  // Measured under the old parent and restored at the end: with local x 2 under a parent at 10 the
  // world x is 12, and under a new parent at 5 the local x becomes 7.
  Vec3 world = WorldPosition();
  parent_ = parent;
  // Without a parent the object becomes a scene root, even when it came from a persistent tree.
  if (parent) parent->children_.push_back(self);
  else world_->sceneRoots_.push_back(self);
  RefreshActiveInHierarchy();
  world_->MarkOrderChanged();
  SetWorldPosition(world);
}

// Goes down one level per path part, and finds inactive objects too. For "Arm/Hand" the first
// round takes "Arm" and sets start to 4, the second finds no slash, takes "Hand" and ends. A part
// without a match gives null.
GameObject* GameObject::FindChild(const std::string& path) const {
  const GameObject* cur = this;
  std::size_t start = 0;
  while (cur && start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const GameObject* next = nullptr;
    for (const auto& c : cur->children_)
      if (!c->destroyed_ && c->name_ == part) {
        next = c.get();
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

// Depth first: a match deep under the first child wins over a direct child that comes later.
GameObject* GameObject::FindDescendant(const std::string& name) const {
  for (const auto& c : children_) {
    if (c->destroyed_) continue;
    if (c->name_ == name) return c.get();
    if (GameObject* d = c->FindDescendant(name)) return d;
  }
  return nullptr;
}

// Adds up positions only, walking to the root on each call; parents pass on no rotation or scale.
Vec3 GameObject::WorldPosition() const { return parent_ ? parent_->WorldPosition() + localPosition : localPosition; }

void GameObject::SetWorldPosition(const Vec3& p) { localPosition = parent_ ? p - parent_->WorldPosition() : p; }

// Owner and runner are in place before Activate, because Awake may already start routines. Start
// itself waits for a Step.
void GameObject::Attach(std::shared_ptr<Component> c) {
  c->owner_ = this;
  c->routines_ = std::make_unique<RoutineRunner>(world_->time_, &world_->routinesWoken_);
  components_.push_back(c);
  world_->MarkTreeChanged();
  if (ActiveInHierarchy()) world_->Activate(*c);
}

// Only sets flags; hooks and removal follow in DestroyNow. Components are not marked here, as they
// ask their owner.
void GameObject::MarkDestroyed() {
  destroyed_ = true;
  for (auto& c : children_) c->MarkDestroyed();
}

// ---- World ----

World::World(WorldServices services) : services_(services) {}

World::~World() {
  // Everything goes, persistent objects included, with their destroy hooks.
  for (auto& r : sceneRoots_) r->MarkDestroyed();
  // All trees are marked before the first OnDestroy runs, so a hook already sees every object as
  // destroyed.
  for (auto& r : persistentRoots_) r->MarkDestroyed();
  // A copy, because DestroyNow erases each root from the member list.
  auto roots = sceneRoots_;
  for (auto& r : roots) DestroyNow(*r);
  roots = persistentRoots_;
  for (auto& r : roots) DestroyNow(*r);
  sceneRoots_.clear();
  persistentRoots_.clear();
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
  FindsChanged();
  auto obj = std::make_shared<GameObject>(*this, std::move(name));
  if (parent) {
    obj->parent_ = parent;
    obj->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(obj);
  } else {
    sceneRoots_.push_back(obj);
  }
  return *obj;
}

// During a frame the object is marked at once but stays in memory until Step flushes, which keeps
// the raw pointers of the frame's lists good. Outside a frame it is removed before this returns,
// so the caller's reference may be dangling afterwards.
void World::Destroy(GameObject& obj) {
  if (obj.destroyed_) return;
  obj.MarkDestroyed();
  MarkTreeChanged();
  destroyPending_ = true;
  if (!inFrame_) FlushDestroyed();
}

void World::Destroy(Component& c) {
  if (c.destroyed_) return;
  c.destroyed_ = true;
  MarkTreeChanged();
  destroyPending_ = true;
  if (!inFrame_) FlushDestroyed();
}

void World::DontDestroyOnLoad(GameObject& obj) {
  // Detaching puts the object among the scene roots, where the search below expects it; its former
  // parent stays behind.
  if (obj.parent_) obj.SetParent(nullptr);
  auto self = obj.shared_from_this();
  auto it = std::find(sceneRoots_.begin(), sceneRoots_.end(), self);
  if (it == sceneRoots_.end()) return;  // already persistent
  sceneRoots_.erase(it);
  persistentRoots_.push_back(self);
  MarkOrderChanged();
}

namespace {
GameObject* FindIn(const std::vector<std::shared_ptr<GameObject>>& list, std::string_view name, bool activeOnly) {
  for (const auto& o : list) {
    // An inactive object hides everything under it, so testing each object's own flag on the way
    // down is enough for activeOnly.
    if (o->IsDestroyed() || (activeOnly && !o->ActiveSelf())) continue;
    if (o->Name() == name) return o.get();
    if (GameObject* d = FindIn(o->Children(), name, activeOnly)) return d;
  }
  return nullptr;
}
}  // namespace

// Answers are kept per name, null ones included, so repeated failed lookups are cheap too. An
// entry counts only while its version equals findsVersion_, which spares clearing the map at each
// change. The stored pointer owns nothing and must not be used once the version has moved on.
GameObject* World::CachedFind(std::string_view name, bool activeOnly) const {
  auto& finds = activeOnly ? findsActive_ : findsAny_;
  auto it = finds.find(name);
  if (it != finds.end() && it->second.version == findsVersion_) return it->second.object;
  GameObject* o = FindIn(persistentRoots_, name, activeOnly);
  if (o == nullptr) o = FindIn(sceneRoots_, name, activeOnly);
  if (it != finds.end()) {
    it->second = {o, findsVersion_};
    return o;
  }
  // Names asked for are few; a caller asking for ever new names does not grow the answers
  // without end.
  if (finds.size() >= 512) finds.clear();
  finds.emplace(std::string(name), FoundObject{o, findsVersion_});
  return o;
}

GameObject* World::Find(std::string_view name) const { return CachedFind(name, true); }

GameObject* World::FindAny(std::string_view name) const { return CachedFind(name, false); }

void World::RegisterScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

bool World::LoadScene(const std::string& name) {
  if (!scenes_.count(name)) {
    Logger::Get().Error("scene", "unknown scene '" + name + "'");
    return false;
  }
  // Inside a frame only the name is noted, so the last of several requests wins; Step loads it
  // once the frame is over. True then means accepted, not loaded.
  if (inFrame_) pendingScene_ = name;
  else DoLoadScene(name);
  return true;
}

void World::DoLoadScene(const std::string& name) {
  MarkTreeChanged();
  for (auto& r : sceneRoots_) r->MarkDestroyed();
  auto roots = sceneRoots_;
  for (auto& r : roots) DestroyNow(*r);
  sceneRoots_.clear();
  FlushDestroyed();  // components of persistent objects destroyed meanwhile
  activeScene_ = name;
  ++sceneLoads_;
  // The builder is copied, so registering the same name again while it runs does not replace the
  // function being executed.
  auto builder = scenes_[name];
  building_ = true;
  builder(*this);
  building_ = false;
  // Moved to a local list, because an Awake that loads another scene outside a frame fills the
  // member again while this loop runs.
  auto pending = std::move(pendingActivation_);
  pendingActivation_.clear();
  for (auto& w : pending)
    if (auto c = w.lock(); c && !c->IsDestroyed() && c->owner_->ActiveInHierarchy()) Activate(*c);
}

void World::Activate(Component& c) {
  if (building_) {
    // While a scene is built, every object exists before any of them wakes, so a component
    // may find the others by name in its Awake.
    pendingActivation_.push_back(c.weak_from_this());
    return;
  }
  if (c.destroyed_) return;
  // Awake comes once, even on a disabled component; the flag is set first so that a nested
  // activation does not repeat it. Awake may disable or destroy the component, hence the fresh
  // check before OnEnable.
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  if (c.enabled && !c.destroyed_) c.OnEnable();
}

void World::Collect(std::vector<std::shared_ptr<Component>>& out) const {
  // Depth first, persistent objects first, components in the order they were added.
  std::vector<const GameObject*> stack;
  auto visit = [&](const std::vector<std::shared_ptr<GameObject>>& roots) {
    // Pushed in reverse so that the stack yields the first root first: for roots A and B, B goes
    // in before A and A comes out on top.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
      const GameObject* o = stack.back();
      stack.pop_back();
      if (o->destroyed_ || !o->active_) continue;
      for (const auto& c : o->components_)
        if (!c->destroyed_ && c->enabled) out.push_back(c);
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
  };
  visit(persistentRoots_);
  visit(sceneRoots_);
}

template <typename F>
void World::ForEachActiveComponent(F&& f) {
  // A snapshot with shared ownership; each component is checked again at its turn, as an earlier
  // call may have disabled or destroyed it.
  std::vector<std::shared_ptr<Component>> comps;
  Collect(comps);
  for (auto& c : comps)
    if (!c->IsDestroyed() && c->enabled && c->owner_->ActiveInHierarchy()) f(*c);
}

// Negative scales become 0, so game time can stop but not run backwards.
void World::SetTimeScale(float scale) { time_.timeScale = scale < 0.0f ? 0.0f : scale; }

void World::RebuildPhaseLists() {
  listsDirty_ = false;
  orderChanged_ = false;
  routinesWoken_ = false;
  startList_.clear();
  updateList_.clear();
  lateList_.clear();
  routineList_.clear();
  // The order of Collect: depth first, persistent objects first, components in the order they
  // were added; destroyed objects are left out with everything under them, inactive ones not.
  auto visit = [this](const std::vector<std::shared_ptr<GameObject>>& roots) {
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) walk_.push_back(it->get());
    while (!walk_.empty()) {
      const GameObject* o = walk_.back();
      walk_.pop_back();
      if (o->destroyed_) continue;
      for (const auto& owned : o->components_) {
        Component* c = owned.get();
        if (c->destroyed_) continue;
        // The class table is consulted only when something was learnt since this component last
        // looked.
        if (c->hooklessSeen_ != hooklessFindings_) ApplyHooklessClass(*c);
        if (!c->started_ && o->activeInHierarchy_) startList_.push_back(c);
        // Components that are disabled or on inactive objects are listed too; Step filters them
        // each frame, so toggling them does not by itself need new update lists.
        if (!c->noUpdate_) updateList_.push_back(c);
        if (!c->noLateUpdate_) lateList_.push_back(c);
        const bool holdsRoutines = !c->routines_->Empty();
        // Tells the runner whether it will be ticked, so that RoutineRunner::Start raises the
        // woken flag only when it is off the list.
        c->routines_->SetListed(holdsRoutines);
        if (holdsRoutines) routineList_.push_back(c);
      }
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) walk_.push_back(it->get());
    }
  };
  visit(persistentRoots_);
  visit(sceneRoots_);
}

// Keyed by the exact dynamic class, so a derived class is learnt separately. Bit 1 stands for
// Update, bit 2 for LateUpdate.
void World::ApplyHooklessClass(Component& c) {
  c.hooklessSeen_ = hooklessFindings_;
  auto it = hooklessClasses_.find(&typeid(c));
  if (it == hooklessClasses_.end()) return;
  if (it->second & 1u) c.noUpdate_ = true;
  if (it->second & 2u) c.noLateUpdate_ = true;
}

void World::DropUnusedHooks() {
  hooksDropped_ = false;
  const std::size_t known = hooklessFindings_;
  // Returns true so that it can sit in the erase conditions below. The count rises once per class
  // and hook: 50 components of one class leaving together add 1.
  auto learn = [this](const Component* c, unsigned bit) {
    unsigned& bits = hooklessClasses_[&typeid(*c)];
    if ((bits & bit) == 0) ++hooklessFindings_;
    bits |= bit;
    return true;
  };
  std::erase_if(updateList_, [&](const Component* c) { return c->noUpdate_ && learn(c, 1u); });
  std::erase_if(lateList_, [&](const Component* c) { return c->noLateUpdate_ && learn(c, 2u); });
  // A class newly known: its other components leave the lists at the next rebuild.
  if (hooklessFindings_ != known) listsDirty_ = true;
}

void World::Step(double realSeconds) {
  // From here until the flag is cleared, Destroy and LoadScene only take note, so no listed
  // component is freed in mid-frame.
  inFrame_ = true;
  time_.frameCount += 1;
  time_.unscaledDeltaTime = realSeconds;
  time_.unscaledTime += realSeconds;
  // At a time scale of 0.5 a step of 0.016 s adds 0.008 to game time and 0.016 to unscaled time.
  time_.deltaTime = realSeconds * static_cast<double>(time_.timeScale);
  time_.time += time_.deltaTime;

  // The frame's components are those enabled when it begins, on active objects, in tree order;
  // what a hook adds waits for the next frame, as a hook may add anything.
  if (listsDirty_ || routinesWoken_) RebuildPhaseLists();
  // The frame works on its own lists, because the rebuild after the updates clears and refills the
  // phase lists.
  frameStart_.clear();
  frameUpdate_.clear();
  frameLate_.clear();
  auto live = [](const Component& c) {
    return c.enabled && !c.destroyed_ && !c.owner_->destroyed_ && c.owner_->activeInHierarchy_;
  };
  for (Component* c : startList_)
    if (!c->started_ && live(*c)) frameStart_.push_back(c);
  for (Component* c : updateList_)
    if (live(*c)) frameUpdate_.push_back(c);
  for (Component* c : lateList_)
    if (live(*c)) frameLate_.push_back(c);
  bool anyStarted = false;
  // Liveness is tested again at each call, as an earlier Start may have disabled or destroyed a
  // later component. Those not started stay on startList_ for a later frame.
  for (Component* c : frameStart_)
    if (live(*c) && !c->started_) {
      c->started_ = true;
      anyStarted = true;
      c->Start();
    }
  if (anyStarted) std::erase_if(startList_, [](const Component* c) { return c->started_; });
  // A component started just above gets its first Update in the same frame.
  for (Component* c : frameUpdate_)
    if (live(*c) && c->started_) c->Update();
  // Routines run after the updates; they keep running on disabled components, as they belong
  // to the component, but not on inactive or destroyed objects. Components added by the
  // updates take part. Only a routine started where none was (on a component not on the list
  // already), or a change of the tree order, changes this list: components added or destroyed
  // since it was built hold no routine yet or are skipped below, and one whose routines ended
  // since stays on it, ticking nothing, until the next rebuild.
  if (routinesWoken_ || orderChanged_) RebuildPhaseLists();
  for (std::size_t i = 0; i < routineList_.size(); ++i) {
    Component* c = routineList_[i];
    if (!c->destroyed_ && !c->owner_->destroyed_ && c->owner_->activeInHierarchy_) c->routines_->Tick();
  }
  for (Component* c : frameLate_)
    if (live(*c) && c->started_) c->LateUpdate();
  frameStart_.clear();
  frameUpdate_.clear();
  frameLate_.clear();
  // Waits until the loops are done, since it erases from the phase lists.
  if (hooksDropped_) DropUnusedHooks();

  // Cleared before the flush, so that what OnDestroy hooks destroy is removed without waiting for
  // another frame.
  inFrame_ = false;
  FlushDestroyed();
  if (!pendingScene_.empty()) {
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    DoLoadScene(name);
  }
}

void World::DestroyNow(GameObject& obj) {
  // Holds the object while it is taken out of the list that owns it, so `obj` stays valid to the
  // end.
  std::shared_ptr<GameObject> keep = obj.shared_from_this();
  MarkTreeChanged();
  // Children go first, so their OnDestroy runs while the parent still has its components. The copy
  // is needed because each child erases itself from children_.
  auto kids = obj.children_;
  for (auto& k : kids) DestroyNow(*k);
  auto comps = obj.components_;
  for (auto& c : comps) {
    c->destroyed_ = true;
    c->routines_->StopAll();
    // A component that did not wake gets no OnDestroy.
    if (c->awoken_) c->OnDestroy();
    // The flag lives in the World; someone still holding the component could otherwise have its
    // runner write to it after the World is gone.
    c->routines_->SetWokenFlag(nullptr);
  }
  obj.components_.clear();
  obj.children_.clear();
  if (obj.parent_) std::erase(obj.parent_->children_, keep);
  else {
    std::erase(sceneRoots_, keep);
    std::erase(persistentRoots_, keep);
  }
}

void World::FlushDestroyed() {
  // Repeats as long as hooks ask for more destruction during a pass.
  while (destroyPending_) {
    destroyPending_ = false;
    // Whole objects first, then single components; OnDestroy hooks may destroy more.
    std::vector<std::shared_ptr<GameObject>> doomed;
    // Does not look below a destroyed object, as DestroyNow takes its whole subtree; so each tree
    // is gathered once. The lambda receives itself as `self` to be able to recurse.
    auto find = [&doomed](const std::vector<std::shared_ptr<GameObject>>& list, auto& self) -> void {
      for (const auto& o : list) {
        if (o->destroyed_) doomed.push_back(o);
        else self(o->children_, self);
      }
    };
    find(persistentRoots_, find);
    find(sceneRoots_, find);
    // Gathering and destroying are separate passes, because DestroyNow changes the lists that the
    // search walks.
    for (auto& o : doomed) DestroyNow(*o);

    std::vector<std::shared_ptr<Component>> comps;
    auto findComps = [&comps](const std::vector<std::shared_ptr<GameObject>>& list, auto& self) -> void {
      for (const auto& o : list) {
        for (const auto& c : o->components_)
          if (c->destroyed_) comps.push_back(c);
        self(o->children_, self);
      }
    };
    findComps(persistentRoots_, findComps);
    findComps(sceneRoots_, findComps);
    if (!comps.empty()) MarkTreeChanged();
    // The component leaves its owner last, after its hook, so OnDestroy can still reach the
    // object; `comps` keeps it alive meanwhile.
    for (auto& c : comps) {
      c->routines_->StopAll();
      if (c->awoken_) c->OnDestroy();
      c->routines_->SetWokenFlag(nullptr);
      std::erase(c->owner_->components_, c);
    }
  }
}

void World::SendApplicationPause(bool paused) { ForEachActiveComponent([paused](Component& c) { c.OnApplicationPause(paused); }); }

void World::SendApplicationFocus(bool focused) { ForEachActiveComponent([focused](Component& c) { c.OnApplicationFocus(focused); }); }

void World::SendApplicationQuit() { ForEachActiveComponent([](Component& c) { c.OnApplicationQuit(); }); }

// Counts inactive objects too, and those marked as destroyed but not yet flushed.
std::size_t World::ObjectCount() const {
  std::size_t n = 0;
  auto count = [&n](const std::vector<std::shared_ptr<GameObject>>& list, auto& self) -> void {
    for (const auto& o : list) {
      ++n;
      self(o->children_, self);
    }
  };
  count(persistentRoots_, count);
  count(sceneRoots_, count);
  return n;
}

}  // namespace dd::platform

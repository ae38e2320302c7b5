// The object pool's take and return.
#include "platform/object_pool.h"

#include <algorithm>

#include "platform/log.h"

namespace dd::platform {

namespace {
// A linear search, used only in Release's error path to choose the message; a normal return does
// not pay for it.
bool Holds(const std::vector<Handle<GameObject>>& list, const GameObject& obj) {
  return std::any_of(list.begin(), list.end(), [&obj](const Handle<GameObject>& h) { return h.Get() == &obj; });
}
}  // namespace

ObjectPool::ObjectPool(World& world, GameObject* parent, Factory factory, std::string name,
                       std::size_t defaultCapacity, std::size_t maxSize)
    : world_(&world),
      parent_(parent ? parent->GetHandle() : Handle<GameObject>{}),
      hasParent_(parent != nullptr),
      factory_(std::move(factory)),
      name_(std::move(name)),
      maxSize_(maxSize) {
  kept_.reserve(defaultCapacity);
  taken_.reserve(defaultCapacity);
}

// Erasing shifts the entries, so each survivor's poolSlot_ is renumbered; otherwise Release would
// look in the wrong place.
void ObjectPool::Prune() {
  std::erase_if(kept_, [](const Handle<GameObject>& h) { return !h.IsAlive(); });
  std::erase_if(taken_, [](const Handle<GameObject>& h) { return !h.IsAlive(); });
  for (std::size_t i = 0; i < taken_.size(); ++i) taken_[i]->poolSlot_ = i;
  // The next sweep once the list has doubled: a take or return costs O(1) on average however
  // many objects are out.
  pruneAt_ = std::max<std::size_t>(64, taken_.size() * 2);
}

Handle<GameObject> ObjectPool::Get() {
  // With 50 objects left after a sweep the next comes at max(64, 100) = 100 taken.
  if (taken_.size() >= pruneAt_) Prune();
  Handle<GameObject> obj;
  while (!kept_.empty() && !obj) {
    obj = kept_.back();  // empty when it was destroyed while kept
    kept_.pop_back();
  }
  if (!obj) {
    GameObject* parent = parent_.Get();
    // hasParent_ tells a pool of root objects from one whose parent was destroyed since, as the
    // pointer is null in both cases.
    if (hasParent_ && parent == nullptr) {
      Logger::Get().Error("pool", "pool '" + name_ + "': its parent is gone; nothing to take");
      return {};
    }
    if (!factory_) return {};
    GameObject& made = factory_(*world_, parent);
    ++created_;
    obj = made.GetHandle();
    if (!obj) return {};
  }
  // The slot is recorded before SetActive, so an OnEnable hook that returns the object at once
  // finds it listed as taken.
  obj->poolSlot_ = taken_.size();
  taken_.push_back(obj);
  obj->SetActive(true);
  return obj;
}

void ObjectPool::Release(GameObject& obj) {
  const std::size_t slot = obj.poolSlot_;
  // The slot number alone proves nothing, as another pool may have written it; the entry must
  // point back at this object. kNoSlot is the largest size_t and fails the first test.
  if (slot >= taken_.size() || taken_[slot].Get() != &obj) {
    if (Holds(kept_, obj))
      Logger::Get().Error("pool", "pool '" + name_ + "': object '" + obj.Name() + "' returned twice; ignored");
    else if (!obj.IsDestroyed())
      Logger::Get().Error("pool", "pool '" + name_ + "': object '" + obj.Name() + "' was not taken from it; ignored");
    return;
  }
  // Removal in constant time: from [A, B, C, D], returning B moves D to slot 1, sets its poolSlot_
  // to 1 and leaves [A, D, C].
  Handle<GameObject> h = std::move(taken_[slot]);
  // The last one takes its place.
  if (slot + 1 != taken_.size()) {
    taken_[slot] = std::move(taken_.back());
    if (GameObject* moved = taken_[slot].Get()) moved->poolSlot_ = slot;
  }
  taken_.pop_back();
  obj.poolSlot_ = kNoSlot;
  // With a maximum of 0 nothing is kept and each return destroys the object.
  if (kept_.size() >= maxSize_) {
    world_->Destroy(obj);
    return;
  }
  // Deactivated before it joins kept_, so an OnDisable hook that calls Get cannot be handed this
  // same object.
  obj.SetActive(false);
  kept_.push_back(std::move(h));
}

void ObjectPool::ReleaseAll() {
  // Release reorders the list: return from a copy of it.
  std::vector<Handle<GameObject>> out = taken_;
  // Releasing one object can run hooks that destroy another, so each handle is looked up again at
  // its turn.
  for (const Handle<GameObject>& h : out)
    if (GameObject* o = h.Get()) Release(*o);
  taken_.clear();
}

void ObjectPool::Clear() {
  for (auto& h : kept_)
    if (GameObject* o = h.Get()) world_->Destroy(*o);
  kept_.clear();
}

// Handles of destroyed objects can linger until Get pops them or Prune runs, so the vector's size
// would count too many.
std::size_t ObjectPool::CountInactive() const {
  return static_cast<std::size_t>(std::count_if(kept_.begin(), kept_.end(), [](const auto& h) { return h.IsAlive(); }));
}

std::size_t ObjectPool::CountActive() const {
  return static_cast<std::size_t>(std::count_if(taken_.begin(), taken_.end(), [](const auto& h) { return h.IsAlive(); }));
}

}  // namespace dd::platform

// The object pool's take and return.
#include "platform/object_pool.h"

#include <algorithm>

#include "platform/log.h"

namespace dd::platform {

namespace {
bool Holds(const std::vector<Handle<GameObject>>& list, const GameObject& obj) {
  return std::any_of(list.begin(), list.end(), [&obj](const Handle<GameObject>& h) { return h.Get() == &obj; });
}
}  // namespace

// hasParent_ records whether a parent was given at all, because later a null parent_.Get() alone
// could mean either a root pool or a destroyed parent.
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

// Pooled objects can be destroyed from outside the pool. Dropping their dead handles first keeps
// Get from handing one out and keeps kept_.size() exact for the limit in Release.
void ObjectPool::Prune() {
  std::erase_if(kept_, [](const Handle<GameObject>& h) { return !h.IsAlive(); });
  std::erase_if(taken_, [](const Handle<GameObject>& h) { return !h.IsAlive(); });
}

Handle<GameObject> ObjectPool::Get() {
  Prune();
  Handle<GameObject> obj;
  if (!kept_.empty()) {
    obj = kept_.back();
    kept_.pop_back();
  } else {
    GameObject* parent = parent_.Get();
    if (hasParent_ && parent == nullptr) {
      Logger::Get().Error("pool", "pool '" + name_ + "': its parent is gone; nothing to take");
      return {};
    }
    if (!factory_) return {};
    GameObject& made = factory_(*world_, parent);
    // Counts the factory call even if the object turns out to have no usable handle and Get
    // returns empty.
    ++created_;
    obj = made.GetHandle();
    if (!obj) return {};
  }
  // Recorded as taken before activation, so a Release made during SetActive would already find the
  // object.
  taken_.push_back(obj);
  obj->SetActive(true);
  return obj;
}

void ObjectPool::Release(GameObject& obj) {
  Prune();
  if (Holds(kept_, obj)) {
    Logger::Get().Error("pool", "pool '" + name_ + "': object '" + obj.Name() + "' returned twice; ignored");
    return;
  }
  auto it = std::find_if(taken_.begin(), taken_.end(), [&obj](const Handle<GameObject>& h) { return h.Get() == &obj; });
  if (it == taken_.end()) {
    // An object that has already been destroyed is passed over without an error.
    if (!obj.IsDestroyed())
      Logger::Get().Error("pool", "pool '" + name_ + "': object '" + obj.Name() + "' was not taken from it; ignored");
    return;
  }
  // Copied out first, because erase invalidates the iterator.
  Handle<GameObject> h = *it;
  taken_.erase(it);
  // The limit covers kept objects only, not taken ones. With maxSize_ 2 and two kept, a third
  // return is destroyed; with 0 nothing is ever kept.
  if (kept_.size() >= maxSize_) {
    world_->Destroy(obj);
    return;
  }
  obj.SetActive(false);
  kept_.push_back(h);
}

void ObjectPool::Clear() {
  for (auto& h : kept_)
    if (GameObject* o = h.Get()) world_->Destroy(*o);
  kept_.clear();
}

// Filters by IsAlive because a const method cannot prune, and objects may have died since the last
// Get or Release.
std::size_t ObjectPool::CountInactive() const {
  return static_cast<std::size_t>(std::count_if(kept_.begin(), kept_.end(), [](const auto& h) { return h.IsAlive(); }));
}

std::size_t ObjectPool::CountActive() const {
  return static_cast<std::size_t>(std::count_if(taken_.begin(), taken_.end(), [](const auto& h) { return h.IsAlive(); }));
}

}  // namespace dd::platform

// A pool of scene objects: taken objects are activated, returned ones deactivated and kept for
// the next take, up to a maximum; beyond it they are destroyed. Objects are made on demand by a
// factory, under the pool's parent.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace dd::platform {

class ObjectPool {
 public:
  // Makes one new object under `parent` (which may be null: a root object).
  using Factory = std::function<GameObject&(World& world, GameObject* parent)>;

  static constexpr std::size_t kDefaultCapacity = 10;
  static constexpr std::size_t kDefaultMaxSize = 10000;

  // `name` appears in error logs. `defaultCapacity` only reserves room; nothing is made ahead.
  ObjectPool(World& world, GameObject* parent, Factory factory, std::string name,
             std::size_t defaultCapacity = kDefaultCapacity, std::size_t maxSize = kDefaultMaxSize);
  ~ObjectPool() = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // A kept object (the one returned last), or a new one; active either way. Empty when the
  // pool's parent is gone or the factory made nothing usable.
  Handle<GameObject> Get();
  // Deactivates the object and keeps it, or destroys it when `MaxSize()` objects are kept
  // already. An object that is already back in the pool, or was never taken from it, is
  // reported as an error and left alone.
  void Release(GameObject& obj);

  // Returns every object still out, as Release does for each.
  void ReleaseAll();
  // Destroys every kept object; taken ones stay out.
  void Clear();

  std::size_t CountInactive() const;  // kept, ready for the next take
  std::size_t CountActive() const;    // taken and not returned (and not destroyed)
  std::size_t CountAll() const { return CountInactive() + CountActive(); }
  std::size_t MaxSize() const { return maxSize_; }
  // Objects the factory has made so far.
  std::size_t Created() const { return created_; }

 private:
  // Drops the handles of objects destroyed while kept or taken; amortised over the takes.
  void Prune();
  static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

  World* world_;
  Handle<GameObject> parent_;
  bool hasParent_;
  Factory factory_;
  std::string name_;
  std::size_t maxSize_;
  std::size_t created_ = 0;
  std::vector<Handle<GameObject>> kept_;
  // Taken objects, each knowing its place (GameObject::poolSlot_); order does not matter.
  std::vector<Handle<GameObject>> taken_;
  std::size_t pruneAt_ = 64;
};

}  // namespace dd::platform

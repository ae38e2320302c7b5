// Keyed listener lists and the typed event dispatcher over them.
//
// A listener registers callbacks per event type under an owner key (as a rule the registering
// object's address) and later drops everything it registered, on every type, with one
// Remove(owner). Delivery is safe against adds and removes made by the callbacks themselves:
//  - a node removed during a walk is unlinked at once but freed only when the last walk of the
//    list has ended, so a cursor standing on it can still step on through its kept `next`;
//  - a removed callback is never destroyed while it may be running (its storage lives until
//    the node is freed), so a listener may remove itself from inside its own callback;
//  - each walk holds its type's lock through an RAII guard: a throwing callback cannot leave a
//    type locked;
//  - calls deferred because their type was being walked run only when the outermost walk of
//    the list ends, so a drain can never re-defer the same call forever.
// Main thread only; the locks only guard a list against changes while it is being walked.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dd::framework {

// Owner of registrations; compared by identity.
using ObjKey = const void*;

// A service that can drop everything registered under an owner.
class ISRemoveAbleContainer {
 public:
  virtual ~ISRemoveAbleContainer() = default;
  virtual void Remove(ObjKey objKey) = 0;
};

template <typename TEventType, typename TAction>
class SLockList {
 private:
  struct EventNode {
    EventNode* next = nullptr;
    EventNode* prev = nullptr;
    TEventType eventType{};
    TAction callback{};
    ObjKey objKey = nullptr;
    bool removed = false;
  };

  struct EventLinkList {
    EventNode* head = nullptr;
    EventNode* tail = nullptr;
    int count = 0;
    // Walks of this type in progress (nested walks of one type count separately).
    int lock = 0;
  };

  struct DelayEventNode {
    TEventType eventType;
    std::function<void(const TAction&)> action;
  };

 public:
  SLockList() = default;
  SLockList(const SLockList&) = delete;
  SLockList& operator=(const SLockList&) = delete;

  // A walk over the callbacks of one event type, in registration order. It holds the type's
  // lock from its creation until it reaches the end or is destroyed, whichever comes first.
  // A callback added during the walk is reached in the same walk unless the walk had already
  // handed out the last callback; one removed before it was reached is skipped.
  class Cursor {
   public:
    Cursor(Cursor&& o) noexcept : owner_(o.owner_), list_(o.list_), node_(o.node_), holding_(o.holding_) {
      o.holding_ = false;
    }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    Cursor& operator=(Cursor&&) = delete;
    ~Cursor() { Release(); }

    // The next callback, or null at the end. The pointer stays valid until the walk ends.
    const TAction* Next() {
      while (node_ != nullptr && node_->removed) node_ = node_->next;
      if (node_ == nullptr) {
        Release();
        return nullptr;
      }
      EventNode* n = node_;
      node_ = n->next;
      return &n->callback;
    }

    // Starts the walk again from the head.
    void Reset() {
      if (list_ == nullptr) return;
      if (!holding_) Acquire();
      node_ = list_->head;
    }

   private:
    friend class SLockList;
    Cursor(SLockList& owner, EventLinkList* list) : owner_(&owner), list_(list) {
      if (list_ != nullptr) {
        Acquire();
        node_ = list_->head;
      }
    }
    void Acquire() {
      ++list_->lock;
      ++owner_->walkDepth_;
      holding_ = true;
    }
    void Release() {
      if (!holding_) return;
      holding_ = false;
      --list_->lock;
      owner_->EndWalk();
    }

    SLockList* owner_;
    EventLinkList* list_;
    EventNode* node_ = nullptr;
    bool holding_ = false;
  };

  // Registers `callback` for `eventType` under `objKey`. No duplicate check: the same callback
  // registered twice runs twice. Negative event types and empty callbacks are not registered.
  void Add(ObjKey objKey, TEventType eventType, TAction callback) {
    long long i = Index(eventType);
    if (i < 0 || !Callable(callback)) return;
    while (static_cast<long long>(lists_.size()) <= i) lists_.emplace_back();
    EventLinkList& list = lists_[static_cast<std::size_t>(i)];
    auto node = std::make_unique<EventNode>();
    node->eventType = eventType;
    node->callback = std::move(callback);
    node->objKey = objKey;
    EventNode* n = node.get();
    if (list.tail == nullptr) {
      list.head = list.tail = n;
      list.count = 1;
    } else {
      n->prev = list.tail;
      list.tail->next = n;
      list.tail = n;
      ++list.count;
    }
    items_[objKey].push_back(std::move(node));
  }

  // Removes every registration of `objKey`, on all event types. Unknown owners are ignored.
  void Remove(ObjKey objKey) {
    auto it = items_.find(objKey);
    if (it == items_.end()) return;
    // Take the owner's nodes out first: freeing a callback may run code that registers again.
    std::vector<std::unique_ptr<EventNode>> nodes = std::move(it->second);
    items_.erase(it);
    for (auto& n : nodes) Unlink(*n);
    if (walkDepth_ > 0) {
      for (auto& n : nodes) graveyard_.push_back(std::move(n));
    }
    // Otherwise the nodes (and their callbacks) go when `nodes` leaves scope.
  }

  // A walk over the callbacks of `eventType`; an unknown or negative type walks nothing.
  Cursor operator[](TEventType eventType) {
    long long i = Index(eventType);
    if (i < 0 || i >= static_cast<long long>(lists_.size())) return Cursor(*this, nullptr);
    return Cursor(*this, &lists_[static_cast<std::size_t>(i)]);
  }

  // Applies `action` to each callback of `eventType`, or, while that type is being walked,
  // defers the call until the outermost walk of this list has ended.
  template <typename F>
  void Call(TEventType eventType, F&& action) {
    long long i = Index(eventType);
    if (i < 0 || i >= static_cast<long long>(lists_.size())) return;
    EventLinkList& list = lists_[static_cast<std::size_t>(i)];
    if (list.lock > 0) {
      delayed_.push_back(DelayEventNode{eventType, std::function<void(const TAction&)>(std::forward<F>(action))});
      return;
    }
    {
      Cursor walk(*this, &list);
      while (const TAction* cb = walk.Next()) action(*cb);
    }
    CheckDelayEvent();
  }

  // Runs the deferred calls in the order they were made. Does nothing while a walk of this
  // list is in progress or a drain is already running: the outermost walk drains.
  void CheckDelayEvent() {
    if (walkDepth_ > 0 || draining_ || delayed_.empty()) return;
    struct DrainGuard {
      bool& flag;
      explicit DrainGuard(bool& f) : flag(f) { flag = true; }
      ~DrainGuard() { flag = false; }
    } guard(draining_);
    while (!delayed_.empty()) {
      DelayEventNode d = std::move(delayed_.front());
      delayed_.pop_front();
      Call(d.eventType, d.action);
    }
  }

  // Number of callbacks registered for a type (0 for unknown types).
  int Count(TEventType eventType) const {
    long long i = Index(eventType);
    if (i < 0 || i >= static_cast<long long>(lists_.size())) return 0;
    return lists_[static_cast<std::size_t>(i)].count;
  }
  // Number of per-type lists (the highest type registered so far, plus one).
  std::size_t TypeCount() const { return lists_.size(); }
  bool IsLocked(TEventType eventType) const {
    long long i = Index(eventType);
    return i >= 0 && i < static_cast<long long>(lists_.size()) && lists_[static_cast<std::size_t>(i)].lock > 0;
  }
  // Walks of this list in progress, any type.
  int WalkDepth() const { return walkDepth_; }
  std::size_t DelayedCount() const { return delayed_.size(); }
  bool HasOwner(ObjKey objKey) const { return items_.contains(objKey); }

 private:
  static long long Index(TEventType eventType) {
    if constexpr (std::is_enum_v<TEventType>)
      return static_cast<long long>(static_cast<std::underlying_type_t<TEventType>>(eventType));
    else
      return static_cast<long long>(eventType);
  }

  static bool Callable(const TAction& a) {
    if constexpr (std::is_constructible_v<bool, const TAction&>)
      return static_cast<bool>(a);
    else
      return true;
  }

  void Unlink(EventNode& n) {
    if (n.removed) return;
    EventLinkList& list = lists_[static_cast<std::size_t>(Index(n.eventType))];
    if (n.prev != nullptr) n.prev->next = n.next;
    if (n.next != nullptr) n.next->prev = n.prev;
    if (list.head == &n) list.head = n.next;
    if (list.tail == &n) list.tail = n.prev;
    --list.count;
    // `next` and `prev` stay as they were, so a cursor standing on the node can step onward.
    n.objKey = nullptr;
    n.removed = true;
  }

  void EndWalk() {
    if (--walkDepth_ > 0 || graveyard_.empty()) return;
    // No cursor is left: nothing can reach the removed nodes any more.
    std::vector<std::unique_ptr<EventNode>> dead = std::move(graveyard_);
    graveyard_.clear();
  }

  // Per-type lists; a deque so that growing it never moves a list a cursor points at.
  std::deque<EventLinkList> lists_;
  std::unordered_map<ObjKey, std::vector<std::unique_ptr<EventNode>>> items_;
  std::deque<DelayEventNode> delayed_;
  // Nodes removed while a walk was in progress, freed when the last walk ends.
  std::vector<std::unique_ptr<EventNode>> graveyard_;
  int walkDepth_ = 0;
  bool draining_ = false;
};

// A dispatcher of argument-less events keyed by owner. Services publish through a nested
// `Listener` class derived from it, with one registration method per event.
template <typename TEventType>
class SEventDispatch : public ISRemoveAbleContainer {
 public:
  using Action = std::function<void()>;

  virtual void Add(ObjKey objKey, TEventType eventType, Action callback) {
    items.Add(objKey, eventType, std::move(callback));
  }
  void Remove(ObjKey objKey) override { items.Remove(objKey); }

  // Invokes every callback of the type in registration order. A throwing callback stops the
  // walk and the error reaches the emitter; the type is unlocked all the same. Calls deferred
  // during the walk run once the outermost walk has ended.
  void EmitEvent(TEventType eventType) {
    {
      auto walk = items[eventType];
      while (const Action* cb = walk.Next()) (*cb)();
    }
    items.CheckDelayEvent();
  }

  SLockList<TEventType, Action> items;
};

}  // namespace dd::framework

// Typed events whose subscriptions end with their owner: a scene component, or a token held by
// whatever is not a component. Emitting allocates nothing and tolerates callbacks that subscribe
// or unsubscribe while it runs.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/scene.h"

namespace dd::platform {

// Keeps a token subscription alive; the subscription ends when the last copy is dropped or reset.
class Subscription {
 public:
  Subscription() = default;
  void Reset() { life_.reset(); }
  bool Active() const { return life_ != nullptr; }

 private:
  template <typename... A>
  friend class Event;
  template <typename R>
  friend class OwnedList;
  explicit Subscription(std::shared_ptr<int> life) : life_(std::move(life)) {}
  std::shared_ptr<int> life_;
};

namespace detail {

// Who keeps one entry alive: a component (until it is destroyed) or a subscription token.
struct Keeper {
  std::weak_ptr<Component> owner;
  std::weak_ptr<int> token;
  bool byOwner = false;

  bool Alive() const {
    if (byOwner) {
      auto c = owner.lock();
      return c && !c->IsDestroyed();
    }
    return !token.expired();
  }
};

inline Keeper KeeperOf(Component& owner) {
  Keeper k;
  k.owner = owner.weak_from_this();
  k.byOwner = true;
  return k;
}

}  // namespace detail

// A list of entries kept alive by their owners, walked in the order they were added. Entries
// live on the heap so that an entry added while the list is walked never moves one in use.
template <typename Entry>
class OwnedList {
 public:
  void Add(Component& owner, Entry entry) { Push(detail::KeeperOf(owner), std::move(entry)); }
  [[nodiscard]] Subscription Add(Entry entry) {
    auto life = std::make_shared<int>(0);
    detail::Keeper k;
    k.token = life;
    Push(std::move(k), std::move(entry));
    return Subscription(std::move(life));
  }
  // Entries whose owner is still alive.
  std::size_t Size() const {
    std::size_t n = 0;
    for (const auto& s : slots_)
      if (s->keeper.Alive()) ++n;
    return n;
  }
  void Clear() {
    if (walking_ > 0) {
      for (auto& s : slots_) s->keeper = {};
      dirty_ = true;
    } else {
      slots_.clear();
    }
  }

  // Calls `f(entry)` for each live entry that was there when the walk began. Dead entries are
  // dropped after the outermost walk.
  template <typename F>
  void Walk(F&& f) {
    ++walking_;
    const std::size_t n = slots_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Slot& s = *slots_[i];
      if (s.keeper.Alive()) {
        f(s.entry);
      } else {
        dirty_ = true;
      }
    }
    if (--walking_ == 0 && dirty_) Compact();
  }
  template <typename F>
  void Walk(F&& f) const {
    for (const auto& s : slots_)
      if (s->keeper.Alive()) f(s->entry);
  }

 private:
  struct Slot {
    detail::Keeper keeper;
    Entry entry;
  };
  void Push(detail::Keeper k, Entry entry) {
    slots_.push_back(std::make_unique<Slot>(Slot{std::move(k), std::move(entry)}));
  }
  void Compact() {
    std::erase_if(slots_, [](const std::unique_ptr<Slot>& s) { return !s->keeper.Alive(); });
    dirty_ = false;
  }
  std::vector<std::unique_ptr<Slot>> slots_;
  int walking_ = 0;
  bool dirty_ = false;
};

template <typename... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  // Calls `cb` on every emit for as long as `owner` lives.
  void Subscribe(Component& owner, Callback cb) { list_.Add(owner, std::move(cb)); }
  // Calls `cb` on every emit until the returned token is dropped.
  [[nodiscard]] Subscription Subscribe(Callback cb) { return list_.Add(std::move(cb)); }

  // Calls the live subscribers in the order they subscribed. Subscribers added during the emit
  // hear the next one.
  void Emit(Args... args) {
    list_.Walk([&](Callback& cb) { cb(args...); });
  }
  std::size_t Subscribers() const { return list_.Size(); }
  void Clear() { list_.Clear(); }

 private:
  OwnedList<Callback> list_;
};

// One answer to a question the core asks of a system above it (the hiring odds of a fame
// level, say): the newest live provider answers; without one the caller's fallback stands.
template <typename Sig>
class Query;

template <typename R, typename... Args>
class Query<R(Args...)> {
 public:
  using Answer = std::function<R(Args...)>;

  void Provide(Component& owner, Answer a) { list_.Add(owner, std::move(a)); }
  [[nodiscard]] Subscription Provide(Answer a) { return list_.Add(std::move(a)); }

  bool Answered() const { return list_.Size() > 0; }
  R Ask(R fallback, Args... args) const {
    const Answer* last = nullptr;
    list_.Walk([&](const Answer& a) { last = &a; });
    return last ? (*last)(args...) : std::move(fallback);
  }

 private:
  OwnedList<Answer> list_;
};

}  // namespace dd::platform

// Keyed timer list.
#include "framework/timer.h"

#include <cmath>
#include <utility>

#include "platform/log.h"

namespace dd::framework {

void STimer::Chain::Push(TimerNode* n) {
  n->chain = nullptr;
  if (tail == nullptr) {
    head = tail = n;
  } else {
    tail->chain = n;
    tail = n;
  }
}

STimer::TimerNode* STimer::Chain::Take() {
  TimerNode* n = head;
  if (n == nullptr) return nullptr;
  head = n->chain;
  if (head == nullptr) tail = nullptr;
  n->chain = nullptr;
  return n;
}

STimer::~STimer() {
  for (TimerNode* n = head_; n != nullptr;) {
    TimerNode* next = n->next;
    delete n;
    n = next;
  }
  for (Chain* c : {&delayAdd_, &graveyard_, &free_})
    while (TimerNode* n = c->Take()) delete n;
}

STimer::TimerNode* STimer::Find(std::string_view key) const {
  if (key.empty()) return nullptr;
  auto it = timers_.find(key);
  if (it == timers_.end() || it->second->disposed) return nullptr;
  return it->second;
}

STimer::TimerNode* STimer::Alloc() {
  TimerNode* n = free_.Take();
  if (n == nullptr) return new TimerNode();
  *n = TimerNode{};
  return n;
}

void STimer::Recycle(TimerNode* n) {
  n->next = n->prev = nullptr;
  n->listener = nullptr;
  n->key.clear();
  free_.Push(n);
}

void STimer::Append(TimerNode* n) {
  n->next = nullptr;
  n->prev = tail_;
  if (tail_ != nullptr) tail_->next = n; else head_ = n;
  tail_ = n;
  n->linked = true;
  ++count_;
}

void STimer::Unlink(TimerNode* n) {
  if (n->prev != nullptr) n->prev->next = n->next;
  if (n->next != nullptr) n->next->prev = n->prev;
  if (head_ == n) head_ = n->next;
  if (tail_ == n) tail_ = n->prev;
  n->linked = false;
  --count_;
}

void STimer::RemoveNode(TimerNode* n) {
  if (n->disposed) return;
  n->tagToAdd = false;
  if (!n->key.empty()) {
    auto it = timers_.find(n->key);
    if (it != timers_.end() && it->second == n) timers_.erase(it);
  }
  // Destroy the callback last: its captures may run code that touches this list.
  Callback dropped = std::move(n->listener);
  n->listener = nullptr;
  n->disposed = true;
  ++n->generation;
  if (n->linked) {
    Unlink(n);
    // During a pass the walker may stand on the node and still reads its links; it is
    // recycled when the pass ends.
    if (isLocked_) graveyard_.Push(n); else Recycle(n);
  }
  // A node still waiting on the delayed-add list stays there and is dropped when the pass ends.
}

void STimer::SetTimer(double interval, Callback callback, std::string_view key, int runCount) {
  TimerNode* n = Find(key);
  if (n == nullptr) {
    n = Alloc();
    n->key = std::string(key);
    if (!key.empty()) timers_.insert_or_assign(std::string(key), n);
    if (isLocked_) {
      n->tagToAdd = true;
      delayAdd_.Push(n);
    } else {
      Append(n);
    }
  }
  Callback old = std::move(n->listener);
  n->listener = std::move(callback);
  n->disposed = false;
  n->interval = interval;
  n->runIndex = 0;
  n->runCount = runCount;
  n->passTime = 0;
  ++n->generation;
}

void STimer::RemoveTimer(std::string_view key) {
  if (TimerNode* n = Find(key)) RemoveNode(n);
}

void STimer::PauseTimerByKey(std::string_view key) {
  if (TimerNode* n = Find(key)) n->running = false;
}

void STimer::ResumeTimerByKey(std::string_view key) {
  if (TimerNode* n = Find(key)) n->running = true;
}

bool STimer::HasTimer(std::string_view key) const { return Find(key) != nullptr; }

void STimer::ReClock(std::string_view key) {
  if (TimerNode* n = Find(key)) n->passTime = 0;
}

void STimer::SetInterval(std::string_view key, double interval) {
  if (TimerNode* n = Find(key)) n->interval = interval;
}

void STimer::SetPassTime(std::string_view key, double passTime) {
  if (TimerNode* n = Find(key)) n->passTime = passTime;
}

double STimer::GetPassTime(std::string_view key) const {
  const TimerNode* n = Find(key);
  return n ? n->passTime : 0.0;
}

double STimer::GetLeftTime(std::string_view key) const {
  const TimerNode* n = Find(key);
  return n ? n->interval - n->passTime : 0.0;
}

int STimer::GetRunIndex(std::string_view key) const {
  const TimerNode* n = Find(key);
  return n ? n->runIndex : 0;
}

void STimer::CallTimer(std::string_view key) {
  if (TimerNode* n = Find(key)) n->passTime = n->interval;
}

void STimer::Step(TimerNode* n, double delta) {
  if (!n->running || n->disposed) return;
  double before = n->passTime;
  n->passTime += delta;
  if (n->passTime < n->interval) return;
  if (n->interval <= 0) {
    if (before <= 0) return;
  } else {
    n->passTime -= n->interval;
    // Fire once and keep only the phase: a long stall does not fire the timer again on every
    // following update until it has caught up.
    if (n->passTime >= n->interval) n->passTime = std::fmod(n->passTime, n->interval);
  }
  ++n->runIndex;
  bool last = n->runCount >= 1 && n->runIndex >= n->runCount;
  // The callback runs from a local: it may set its own key again (replacing the callback) or
  // remove its own timer while it runs.
  Callback cb = std::move(n->listener);
  n->listener = nullptr;
  if (last) RemoveNode(n);
  unsigned generation = n->generation;
  struct Restore {
    TimerNode* n;
    Callback& cb;
    unsigned generation;
    ~Restore() {
      if (!n->disposed && n->generation == generation) n->listener = std::move(cb);
    }
  } restore{n, cb, generation};
  if (cb) cb();
}

void STimer::Update(double delta) {
  if (isLocked_) {
    platform::Logger::Get().Warning("timer", "STimer.Update called from inside a timer callback; ignored");
    return;
  }
  if (count_ < 1) return;
  isLocked_ = true;
  struct PassEnd {
    STimer* t;
    ~PassEnd() { t->FinishPass(); }
  } passEnd{this};
  for (TimerNode* n = head_; n != nullptr;) {
    Step(n, delta);
    TimerNode* next = n->next;
    if (n->disposed) n->next = n->prev = nullptr;
    n = next;
  }
}

void STimer::FinishPass() {
  isLocked_ = false;
  while (TimerNode* n = graveyard_.Take()) Recycle(n);
  while (TimerNode* n = delayAdd_.Take()) {
    if (!n->disposed && n->tagToAdd) {
      n->tagToAdd = false;
      Append(n);
    } else {
      Recycle(n);
    }
  }
}

void STimer::Clear() {
  // Detach everything first: a dropped callback's captures may set new timers as they go.
  TimerNode* n = head_;
  head_ = tail_ = nullptr;
  count_ = 0;
  timers_.clear();
  // Timers set earlier in this pass go too; otherwise they would be linked, without a key,
  // after the list was cleared.
  for (TimerNode* d = delayAdd_.head; d != nullptr; d = d->chain) {
    d->disposed = true;
    d->tagToAdd = false;
    ++d->generation;
  }
  while (n != nullptr) {
    TimerNode* next = n->next;
    Callback dropped = std::move(n->listener);
    n->listener = nullptr;
    n->disposed = true;
    n->linked = false;
    ++n->generation;
    // Cleared links also end a pass that is walking the list.
    n->next = n->prev = nullptr;
    if (isLocked_) graveyard_.Push(n); else Recycle(n);
    n = next;
  }
}

}  // namespace dd::framework

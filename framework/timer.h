// The framework's keyed timer list: interval timers with an optional key and run count,
// stepped by the player loop on unscaled frame time.
//
// Timers live in an intrusive doubly linked list in the order they were added, so a removal
// during an update pass costs O(1); nodes are recycled, so the steady state allocates nothing.
// Timers set while a pass is walking the list wait on a delayed-add list and are linked when
// the pass ends; they are not stepped in that pass.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace dd::framework {

class STimer {
 public:
  using Callback = std::function<void()>;

  STimer() = default;
  ~STimer();
  STimer(const STimer&) = delete;
  STimer& operator=(const STimer&) = delete;

  // Starts a timer that fires every `interval` seconds, `runCount` times (0 or less: without
  // end). With a key already in use, the running timer is reused: it keeps its place in the list
  // and its paused state, and takes the new interval, callback and count with its elapsed time
  // and run index reset. An empty key makes an anonymous timer, which only its run count or
  // Clear() ends. A timer of interval 0 or less does not fire on the first update after it was
  // set or re-clocked, and fires on every update after that.
  void SetTimer(double interval, Callback callback, std::string_view key = {}, int runCount = 0);
  void RemoveTimer(std::string_view key);
  void PauseTimerByKey(std::string_view key);
  void ResumeTimerByKey(std::string_view key);
  // Whether a live timer has this key (also one set during a pass and not yet linked).
  bool HasTimer(std::string_view key) const;

  // Elapsed time back to 0.
  void ReClock(std::string_view key);
  void SetInterval(std::string_view key, double interval);
  void SetPassTime(std::string_view key, double passTime);
  // Elapsed time, interval minus elapsed time, and firings so far; 0 for unknown keys.
  double GetPassTime(std::string_view key) const;
  double GetLeftTime(std::string_view key) const;
  int GetRunIndex(std::string_view key) const;
  // Makes the timer due, so it fires at the next update.
  void CallTimer(std::string_view key);

  // Steps every running timer by `delta` seconds. A timer fires at most once per update; after
  // a long stall the carried remainder is kept below one interval, so the timer does not fire
  // again on each following update to catch up. A timer's last run removes it before its
  // callback runs. Calling Update from inside a timer callback does nothing.
  void Update(double delta);
  // Removes every timer, also those set during the current pass and not yet linked.
  void Clear();
  // Timers linked into the list.
  int Count() const { return count_; }

 private:
  struct TimerNode {
    TimerNode* next = nullptr;
    TimerNode* prev = nullptr;
    double interval = 0;
    double passTime = 0;
    std::string key;
    int runIndex = 0;
    int runCount = 0;
    Callback listener;
    bool disposed = false;
    bool running = true;
    bool tagToAdd = false;
    bool linked = false;
    // Changes whenever the node is set again or removed, so a callback that re-set its own
    // timer while running keeps the new callback.
    unsigned generation = 0;
    // Chain of the delayed-add list, the graveyard or the free list.
    TimerNode* chain = nullptr;
  };
  struct Chain {
    TimerNode* head = nullptr;
    TimerNode* tail = nullptr;
    void Push(TimerNode* n);
    TimerNode* Take();
  };

  TimerNode* Find(std::string_view key) const;
  TimerNode* Alloc();
  void Recycle(TimerNode* n);
  void Append(TimerNode* n);
  void Unlink(TimerNode* n);
  void RemoveNode(TimerNode* n);
  void Step(TimerNode* n, double delta);
  void FinishPass();

  bool isLocked_ = false;
  TimerNode* head_ = nullptr;
  TimerNode* tail_ = nullptr;
  std::map<std::string, TimerNode*, std::less<>> timers_;
  Chain delayAdd_;
  // Nodes removed during a pass: the walker may still step through them.
  Chain graveyard_;
  Chain free_;
  int count_ = 0;
};

}  // namespace dd::framework

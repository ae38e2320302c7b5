// Cooperative routines as C++20 coroutines: a routine runs a few steps per frame and waits in
// between, on game time, real time, the next frame, a condition or another routine.
//
// Rules for writing routines (they keep clear of known coroutine faults in g++ 12):
//  - take parameters by value, never by reference: a reference dangles after the first wait;
//  - never make a capturing lambda itself a coroutine: write a member or free function;
//  - keep co_await expressions simple: `co_await WaitForSeconds(1.0);`.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_time.h"

namespace dd::platform {

class RoutineRunner;

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind : int { NextFrame, GameTime, RealTime, Condition, Routine };
  Kind kind = Kind::NextFrame;
  double until = 0.0;                // GameTime / RealTime: the time to reach
  std::function<bool()> condition;   // Condition: resume once it is true
  std::function<bool()> routineDone; // Routine: resume once the other routine has ended
  std::int64_t frame = 0;            // the frame in which the wait began
};

// The coroutine type. Routines start suspended; RoutineRunner::Start runs them to their first
// wait at once, as a call would, and then once per frame until they end.
class Routine {
 public:
  struct promise_type {
    RoutineRunner* runner = nullptr;
    RoutineWait wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : h_(other.h_) { other.h_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(h_); }
  bool Done() const { return !h_ || h_.done(); }

 private:
  friend class RoutineRunner;
  explicit Routine(Handle h) : h_(h) {}
  Handle h_{};
};

// A started routine, by handle. It knows when the routine has ended or was stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }

 private:
  friend class RoutineRunner;
  struct Entry;
  explicit RoutineHandle(std::weak_ptr<Entry> e) : entry_(std::move(e)) {}
  std::weak_ptr<Entry> entry_;
};

// Where a routine reads the current frame's times from.
const FrameTime& CurrentRoutineTime(const Routine::Handle& h);

// Awaitables. Each writes its wait into the routine and suspends it.
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

// Waits `seconds` of game time: scaled by the time scale, stopped while it is 0.
struct WaitForSeconds : WaitBase {
  explicit WaitForSeconds(double s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const;
  double seconds;
};

// Waits `seconds` of real time, whatever the time scale.
struct WaitForSecondsRealtime : WaitBase {
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const;
  double seconds;
};

// Waits until the next frame.
struct NextFrame : WaitBase {
  void await_suspend(Routine::Handle h) const;
};

// Waits until the condition holds; it is checked once per frame, from the next frame on.
struct WaitUntil : WaitBase {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  void await_suspend(Routine::Handle h);
  std::function<bool()> condition;
};

// Waits until another routine has ended (or was stopped).
struct WaitForRoutine : WaitBase {
  explicit WaitForRoutine(RoutineHandle r) : routine(std::move(r)) {}
  void await_suspend(Routine::Handle h) const;
  RoutineHandle routine;
};

// Runs the routines of one owner. Owned by a component: its routines die with it.
class RoutineRunner {
 public:
  explicit RoutineRunner(const FrameTime& time) : time_(&time) {}
  // `woken` is set whenever the runner gets a routine while it holds none (the world then
  // knows to tick it); null for none.
  RoutineRunner(const FrameTime& time, bool* woken) : time_(&time), woken_(woken) {}
  ~RoutineRunner();
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;

  // Runs the routine to its first wait and keeps it. `name` appears in error logs.
  RoutineHandle Start(Routine routine, std::string name = {});
  // Stops a routine; a routine may stop itself (it ends at its next wait).
  void Stop(const RoutineHandle& handle);
  void StopAll();

  // Resumes every routine whose wait is over. Called once per frame.
  void Tick();

  std::size_t Count() const;
  // True while the runner holds no routine at all (not even a stopped one not yet removed).
  bool Empty() const { return entries_.empty(); }
  const FrameTime& Time() const { return *time_; }
  void SetWokenFlag(bool* woken) { woken_ = woken; }
  // Set by the world as it makes its list of runners to tick: whether this one is on it.
  void SetListed(bool listed) { listed_ = listed; }

 private:
  void Resume(RoutineHandle::Entry& e);
  void Reap();
  bool WaitOver(const RoutineHandle::Entry& e) const;

  const FrameTime* time_;
  bool* woken_ = nullptr;
  bool listed_ = false;
  std::vector<std::shared_ptr<RoutineHandle::Entry>> entries_;
  int ticking_ = 0;
  // Whether an entry may have ended (stopped, finished or failed) since the last reap.
  bool ended_ = false;
};

}  // namespace dd::platform

// The queues and the worker pool live for the process, apart from the component, so that an
// action queued before the component exists (or from a thread) is kept until a frame runs it.
#include "bridge/loom.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/warm_pool.h"

namespace dd::bridge {

namespace {

// Moves work between threads: queued actions run on the main thread in Update, and background jobs
// run on a worker pool. Both share one function-local LoomState, which does not depend on a Loom
// component existing. Initialize adds the component, Awake publishes it with its thread and game
// time, Update drains the queues, and OnDestroy withdraws it. Callables run with no queue lock
// held, so they may queue more work.
struct Delayed {
  double time;
  std::function<void()> action;
};

void RunLogged(const std::function<void()>& f, const char* what) {
  // An exception leaving a worker thread would end the process, and one leaving Update would lose
  // the rest of a batch already taken off its queue.
  try {
    f();
  } catch (const std::exception& e) {
    platform::Logger::Get().Error("Loom", std::string(what) + " failed: " + e.what());
  } catch (...) {
    platform::Logger::Get().Error("Loom", std::string(what) + " failed with an unknown error");
  }
}

// The background workers, counting how many jobs run at once.
struct WorkerPool {
  WorkerPool()
      : pool(Loom::MaxThreads, [this](const std::function<void()>& job) {
          const int now = running.fetch_add(1) + 1;
          int seen = peak.load();
          while (now > seen && !peak.compare_exchange_weak(seen, now)) {
          }
          RunLogged(job, "background job");
          running.fetch_sub(1);
        }) {}

  void Submit(std::function<void()> job) { pool.Submit(std::move(job)); }

  std::atomic<int> running{0};
  std::atomic<int> peak{0};
  // Last: its workers stop (and finish their jobs) before the counters go.
  platform::WarmPool pool;
};

struct LoomState {
  std::mutex actionsMutex;
  std::vector<std::function<void()>> actions;
  std::mutex delayedMutex;
  std::vector<Delayed> delayed;
  // Game time of the frame being run, as the main thread last saw it.
  std::atomic<double> gameTime{0.0};
  std::atomic<Loom*> current{nullptr};
  std::atomic<std::thread::id> mainThread{};
  std::mutex initMutex;
  std::vector<platform::World*> initialised;
  // Declared last so it is destroyed first: its destructor waits for remaining jobs, which may
  // still use the queues and mutexes above.
  WorkerPool pool;
};

LoomState& State() {
  static LoomState s;
  return s;
}

}  // namespace

Loom* Loom::Current() { return State().current.load(); }

void Loom::Initialize(platform::World& world) {
  auto& s = State();
  std::lock_guard lock(s.initMutex);
  // Only a current Loom of this same world counts; a different world gets its own.
  if (Current() && &Current()->world() == &world) return;
  auto& obj = world.CreateObject("Loom");
  obj.AddComponent<Loom>();
  world.DontDestroyOnLoad(obj);
}

void Loom::QueueOnMainThread(std::function<void()> action, double time) {
  if (!action) return;
  auto& s = State();
  if (time <= 0.0) {
    std::lock_guard lock(s.actionsMutex);
    s.actions.push_back(std::move(action));
    return;
  }
  double now = s.gameTime.load();
  // In a frame on the main thread the world's clock is read directly; otherwise the last stored
  // time serves. With 10.0 stored and a delay of 2.5, the action is due at 12.5.
  if (Loom* loom = Current(); loom && loom->world().InFrame() && std::this_thread::get_id() == s.mainThread.load())
    now = loom->world().Time().time;
  std::lock_guard lock(s.delayedMutex);
  s.delayed.push_back(Delayed{now + time, std::move(action)});
}

void Loom::RunAsync(std::function<void()> job) {
  if (!job) return;
  State().pool.Submit(std::move(job));
}

int Loom::RunningJobs() { return State().pool.running.load(); }
int Loom::PeakRunningJobs() { return State().pool.peak.load(); }

std::size_t Loom::PendingActions() {
  auto& s = State();
  std::size_t n = 0;
  {
    std::lock_guard lock(s.actionsMutex);
    n += s.actions.size();
  }
  std::lock_guard lock(s.delayedMutex);
  return n + s.delayed.size();
}

void Loom::Awake() {
  State().current.store(this);
  State().mainThread.store(std::this_thread::get_id());
  State().gameTime.store(world().Time().time);
}

void Loom::OnDestroy() {
  // Clears the pointer only if it still names this instance, so a newer Loom that has taken over
  // stays current.
  Loom* self = this;
  State().current.compare_exchange_strong(self, nullptr);
}

void Loom::Update() {
  auto& s = State();
  double now = world().Time().time;
  s.gameTime.store(now);

  std::vector<std::function<void()>> current;
  {
    std::lock_guard lock(s.actionsMutex);
    // Swapping leaves an empty list behind, so an action that queues itself again runs next frame
    // instead of looping in this one.
    current.swap(s.actions);
  }
  for (auto& a : current) RunLogged(a, "queued action");

  std::vector<Delayed> due;
  {
    std::lock_guard lock(s.delayedMutex);
    // Due actions run in queue order, not by due time. At 5.0, times 7, 4, 5, 3 keep 7 and run 4,
    // 5, 3.
    auto split = std::stable_partition(s.delayed.begin(), s.delayed.end(),
                                       [now](const Delayed& d) { return d.time > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(s.delayed.end()));
    s.delayed.erase(split, s.delayed.end());
  }
  for (auto& d : due) RunLogged(d.action, "delayed action");
}

}  // namespace dd::bridge

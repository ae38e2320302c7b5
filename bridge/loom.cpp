// The queues and the worker pool live for the process, apart from the component, so that an
// action queued before the component exists (or from a thread) is kept until a frame runs it.
#include "bridge/loom.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/log.h"

namespace dd::bridge {

namespace {

struct Delayed {
  double time;
  std::function<void()> action;
};

void RunLogged(const std::function<void()>& f, const char* what) {
  try {
    f();
  } catch (const std::exception& e) {
    platform::Logger::Get().Error("Loom", std::string(what) + " failed: " + e.what());
  } catch (...) {
    platform::Logger::Get().Error("Loom", std::string(what) + " failed with an unknown error");
  }
}

// A fixed pool: MaxThreads workers started on first use, fed from one queue. A new job wakes
// the worker that went idle last: its thread (and its core) is still warm, where waking the
// longest-idle one costs a cold wake-up on every request of a sequence.
class WorkerPool {
 public:
  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      // Under the lock: an idle worker cannot leave its wait (and its slot) before this.
      for (Idle* idle : idle_) idle->wake.notify_one();
      idle_.clear();
    }
    for (auto& t : workers_) t.join();
  }

  void Submit(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (workers_.empty())
      for (int i = 0; i < Loom::MaxThreads; ++i) workers_.emplace_back([this] { Work(); });
    jobs_.push_back(std::move(job));
    if (!idle_.empty()) {
      Idle* last = idle_.back();
      idle_.pop_back();
      last->woken = true;
      last->wake.notify_one();
    }
  }

  std::atomic<int> running{0};
  std::atomic<int> peak{0};

 private:
  // A worker waiting for a job, on its own condition.
  struct Idle {
    std::condition_variable wake;
    bool woken = false;
  };

  void Work() {
    Idle me;
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        while (!stopping_ && jobs_.empty()) {
          me.woken = false;
          idle_.push_back(&me);
          me.wake.wait(lock, [&] { return me.woken || stopping_; });
        }
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      int now = running.fetch_add(1) + 1;
      int seen = peak.load();
      while (now > seen && !peak.compare_exchange_weak(seen, now)) {
      }
      RunLogged(job, "background job");
      running.fetch_sub(1);
    }
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  // Idle workers, the one that went idle last at the back.
  std::vector<Idle*> idle_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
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
    current.swap(s.actions);
  }
  for (auto& a : current) RunLogged(a, "queued action");

  std::vector<Delayed> due;
  {
    std::lock_guard lock(s.delayedMutex);
    auto split = std::stable_partition(s.delayed.begin(), s.delayed.end(),
                                       [now](const Delayed& d) { return d.time > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(s.delayed.end()));
    s.delayed.erase(split, s.delayed.end());
  }
  for (auto& d : due) RunLogged(d.action, "delayed action");
}

}  // namespace dd::bridge

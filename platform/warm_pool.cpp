// The warm worker pool.
#include "platform/warm_pool.h"

namespace dd::platform {

// Jobs enter one queue under the mutex; each worker takes the front job, runs it outside the lock,
// and sleeps on its own condition when the queue is empty. Submit wakes the worker at the back of
// idle_, and Stop joins the workers after the queue has drained.
WarmPool::WarmPool(unsigned threads, std::function<void(const Job&)> run)
    : threads_(threads == 0 ? 1 : threads), run_(std::move(run)) {}

WarmPool::~WarmPool() { Stop(); }

void WarmPool::Submit(Job job) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  if (workers_.empty())
    for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
  jobs_.push_back(std::move(job));
  if (idle_.empty()) return;
  Idle* last = idle_.back();
  idle_.pop_back();
  last->woken = true;
  last->wake.notify_one();
}

void WarmPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && workers_.empty()) return;
    stopping_ = true;
    // Under the lock: an idle worker cannot leave its wait (and its slot) before this.
    for (Idle* idle : idle_) idle->wake.notify_one();
    idle_.clear();
  }
  for (auto& t : workers_) t.join();
  std::lock_guard lock(mutex_);
  workers_.clear();
}

void WarmPool::Work() {
  Idle me;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      // A busy worker may take the job before the woken one gets the lock; the woken one then
      // lists itself as idle again.
      while (!stopping_ && jobs_.empty()) {
        me.woken = false;
        idle_.push_back(&me);
        me.wake.wait(lock, [&] { return me.woken || stopping_; });
      }
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (run_) run_(job);
    else job();
  }
}

}  // namespace dd::platform

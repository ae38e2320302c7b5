// The server's pool of warm worker threads.
#include "services/task_queue.h"

namespace dd::services {

WarmThreadPool::WarmThreadPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

WarmThreadPool::~WarmThreadPool() { shutdown(); }

void WarmThreadPool::enqueue(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  if (idle_.empty()) return;
  Idle* last = idle_.back();
  idle_.pop_back();
  last->woken = true;
  last->wake.notify_one();
}

void WarmThreadPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && workers_.empty()) return;
    stopping_ = true;
    // Under the lock: an idle worker cannot leave its wait (and its slot) before this.
    for (Idle* idle : idle_) idle->wake.notify_one();
    idle_.clear();
  }
  for (auto& t : workers_) t.join();
  workers_.clear();
}

void WarmThreadPool::Work() {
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
    job();
  }
}

}  // namespace dd::services

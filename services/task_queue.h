// The server's worker threads: a fixed pool fed from one queue, where a new connection wakes
// the worker that went idle last (its thread and core are still warm) rather than the one idle
// longest. A client's sequence of requests then meets a warm worker each time.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dd::services {

class WarmThreadPool : public httplib::TaskQueue {
 public:
  explicit WarmThreadPool(unsigned threads);
  ~WarmThreadPool() override;
  WarmThreadPool(const WarmThreadPool&) = delete;
  WarmThreadPool& operator=(const WarmThreadPool&) = delete;

  void enqueue(std::function<void()> job) override;
  // Runs the queued jobs, then stops the workers.
  void shutdown() override;

 private:
  // A worker waiting for a job, on its own condition.
  struct Idle {
    std::condition_variable wake;
    bool woken = false;
  };
  void Work();

  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  std::vector<Idle*> idle_;  // the one that went idle last at the back
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

}  // namespace dd::services

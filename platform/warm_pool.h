// A fixed pool of worker threads fed from one queue, where a new job wakes the worker that went
// idle last: its thread (and its core) is still warm, where waking the longest-idle one costs a
// cold wake-up on every job of a sequence (a poll every few seconds, a client's requests).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dd::platform {

class WarmPool {
 public:
  using Job = std::function<void()>;
  // `threads` workers, started with the first job. `run` runs each job on its worker (to count
  // or log around it); by default the job is simply called.
  explicit WarmPool(unsigned threads, std::function<void(const Job&)> run = {});
  // Stop().
  ~WarmPool();
  WarmPool(const WarmPool&) = delete;
  WarmPool& operator=(const WarmPool&) = delete;

  void Submit(Job job);
  // Runs the jobs still queued, then stops and joins the workers; later jobs are dropped.
  void Stop();

 private:
  // A worker waiting for a job, on its own condition.
  struct Idle {
    std::condition_variable wake;
    bool woken = false;
  };
  void Work();

  const unsigned threads_;
  const std::function<void(const Job&)> run_;
  std::mutex mutex_;
  std::deque<Job> jobs_;
  std::vector<Idle*> idle_;  // the one that went idle last at the back
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

}  // namespace dd::platform

// The server's worker threads: a fixed pool fed from one queue, where a new connection wakes
// the worker that went idle last (its thread and core are still warm) rather than the one idle
// longest. A client's sequence of requests then meets a warm worker each time.
#pragma once

#include <httplib.h>

#include <functional>

#include "platform/warm_pool.h"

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
  platform::WarmPool pool_;
};

}  // namespace dd::services

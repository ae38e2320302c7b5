// The server's pool of warm worker threads.
#include "services/task_queue.h"

namespace dd::services {

WarmThreadPool::WarmThreadPool(unsigned threads) : pool_(threads) {}

WarmThreadPool::~WarmThreadPool() { shutdown(); }

void WarmThreadPool::enqueue(std::function<void()> job) { pool_.Submit(std::move(job)); }

void WarmThreadPool::shutdown() { pool_.Stop(); }

}  // namespace dd::services

// The vault's worker thread and the in-memory store.
#include "account/secret_store.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "bridge/loom.h"

namespace dd::account {

// Runs secret store operations one after another on a worker thread. A vault call packs the
// current store and copies of its arguments into a job, and a lookup's result travels back through
// the main thread's queue. Each job shares ownership of its store, so replacing the store cannot
// free it under a waiting job.
struct MemorySecretStore::State {
  std::mutex mutex;
  std::map<std::string, std::string> secrets;
};

MemorySecretStore::MemorySecretStore() : state_(std::make_shared<State>()) {}

bool MemorySecretStore::Store(const std::string& key, const std::string& secret) {
  std::lock_guard lock(state_->mutex);
  state_->secrets[key] = secret;
  return true;
}

std::optional<std::string> MemorySecretStore::Lookup(const std::string& key) {
  std::lock_guard lock(state_->mutex);
  auto it = state_->secrets.find(key);
  if (it == state_->secrets.end()) return std::nullopt;
  return it->second;
}

bool MemorySecretStore::Erase(const std::string& key) {
  std::lock_guard lock(state_->mutex);
  state_->secrets.erase(key);
  return true;
}

namespace {

// One worker thread that runs jobs in order; it lives for the process and is never joined:
// a job may block for as long as the desktop's unlock prompt stays open, and a quit must not
// wait for the player to answer it.
class Worker {
 public:
  Worker() : thread_([this] { Run(); }) { thread_.detach(); }

  void Post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    cv_.notify_all();
  }

  void Flush() {
    std::unique_lock lock(mutex_);
    // The queue is already empty while the last job runs, so busy_ must be checked as well.
    // Calling this from inside a job would wait for ever.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      cv_.wait(lock, [this] { return !jobs_.empty(); });
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      job();
      lock.lock();
      busy_ = false;
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  std::thread thread_;
};

Worker& TheWorker() {
  // Never destroyed (see Worker); reachable for the whole process.
  static Worker* worker = new Worker;
  return *worker;
}

std::mutex gStoreMutex;
std::shared_ptr<ISecretStore> gStore = std::make_shared<NullSecretStore>();

std::shared_ptr<ISecretStore> StoreNow() {
  std::lock_guard lock(gStoreMutex);
  return gStore;
}

}  // namespace

void SecretVault::Install(std::shared_ptr<ISecretStore> store) {
  // Lets operations already queued finish against the old store before the swap.
  Flush();
  std::lock_guard lock(gStoreMutex);
  gStore = store ? std::move(store) : std::make_shared<NullSecretStore>();
}

std::shared_ptr<ISecretStore> SecretVault::Current() { return StoreNow(); }

namespace {
void Answer(std::function<void(bool)> done, bool ok) {
  if (done) bridge::Loom::QueueOnMainThread([done = std::move(done), ok] { done(ok); });
}
}  // namespace

void SecretVault::Store(const std::string& key, const std::string& secret, std::function<void(bool)> done) {
  TheWorker().Post([store = StoreNow(), key, secret, done = std::move(done)]() mutable {
    Answer(std::move(done), store->Store(key, secret));
  });
}

void SecretVault::Erase(const std::string& key, std::function<void(bool)> done) {
  TheWorker().Post([store = StoreNow(), key, done = std::move(done)]() mutable {
    Answer(std::move(done), store->Erase(key));
  });
}

bool SecretVault::Keeps() { return StoreNow()->Keeps(); }

void SecretVault::Lookup(const std::string& key, std::function<void(std::optional<std::string>)> done) {
  TheWorker().Post([store = StoreNow(), key, done = std::move(done)]() mutable {
    auto secret = store->Lookup(key);
    // Flush waits until the result is queued, not until `done` has run on the main thread. `done`
    // must be callable, as it is not checked.
    bridge::Loom::QueueOnMainThread([done = std::move(done), secret = std::move(secret)] { done(secret); });
  });
}

void SecretVault::Flush() { TheWorker().Flush(); }

}  // namespace dd::account

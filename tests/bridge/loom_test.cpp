// The main-thread queue and the worker pool.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "tests/bridge/bridge_support.h"

using namespace dd::bridge;
using namespace dd::bridge::testing;
using dd::platform::LogCapture;

namespace {

// A gate that jobs wait at until the test opens it, one job or all at once.
class Gate {
 public:
  // Counts the caller as waiting, then blocks until there is a ticket or the gate is open. A
  // ticket is spent only while the gate is closed. Both count changes are announced because the
  // test thread waits on the same condition variable.
  void Pass() {
    std::unique_lock lock(m_);
    ++waiting_;
    cv_.notify_all();
    cv_.wait(lock, [this] { return tickets_ > 0 || open_; });
    if (!open_) --tickets_;
    --waiting_;
    ++passed_;
    cv_.notify_all();
  }
  void LetOneThrough() {
    std::lock_guard lock(m_);
    ++tickets_;
    // Wakes everyone, since jobs and the test thread share one condition variable and a single
    // wake-up could reach a thread that cannot use the ticket.
    cv_.notify_all();
  }
  void Open() {
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  // Waits (bounded) until `n` jobs are waiting at the gate.
  bool WaitForWaiting(int n) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return waiting_ >= n; });
  }
  // The passed count only grows, so this cannot miss a job that went through before the call.
  bool WaitForPassed(int n) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return passed_ >= n; });
  }
  int Waiting() {
    std::lock_guard lock(m_);
    return waiting_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int waiting_ = 0, passed_ = 0, tickets_ = 0;
  bool open_ = false;
};

}  // namespace

TEST(Loom, QueuedActionsRunOnTheNextFrameInOrderAndMayQueueMore) {
  HeadlessWorld w;
  std::vector<int> ran;
  Loom::QueueOnMainThread([&] {
    ran.push_back(1);
    // Queued while the batch is running, so it belongs to the next frame: the first frame gives 1,
    // 2 and the second adds 3.
    Loom::QueueOnMainThread([&] { ran.push_back(3); });
  });
  Loom::QueueOnMainThread([&] { ran.push_back(2); });
  EXPECT_TRUE(ran.empty());
  w.loop.RunFrames(1);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  w.loop.RunFrames(1);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(Loom, AFailingActionIsLoggedAndTheRestOfTheBatchRuns) {
  HeadlessWorld w;
  LogCapture log;
  bool after = false;
  Loom::QueueOnMainThread([] { throw std::runtime_error("boom"); });
  Loom::QueueOnMainThread([&] { after = true; });
  w.loop.RunFrames(1);
  EXPECT_TRUE(after);
  EXPECT_TRUE(log.Contains("queued action failed: boom"));
}

TEST(Loom, DelayedActionRunsOnTheFirstFrameAtItsDueGameTime) {
  HeadlessWorld w;
  w.loop.RunFrames(3);
  double queuedAt = w.world.Time().time;
  double ranAt = -1;
  Loom::QueueOnMainThread([&] { ranAt = w.world.Time().time; }, 0.5);
  // At 60 frames a second, 29 frames make about 0.483 s, short of the 0.5 s delay; the two frames
  // after that reach about 0.517 s.
  w.loop.RunFrames(29);  // 29/60 s later: not yet
  EXPECT_LT(ranAt, 0);
  w.loop.RunFrames(2);
  ASSERT_GE(ranAt, 0);
  EXPECT_GE(ranAt + 1e-9, queuedAt + 0.5);
  // Allows one and a half frames past the due time, so running on the frame after the first due
  // one still passes but anything later fails.
  EXPECT_LT(ranAt, queuedAt + 0.5 + 1.5 / 60);

  // Game time stops while the time scale is 0, and so does the delay.
  ranAt = -1;
  Loom::QueueOnMainThread([&] { ranAt = 1; }, 0.1);
  w.world.SetTimeScale(0.0f);
  w.loop.RunFrames(60);
  EXPECT_LT(ranAt, 0);
  w.world.SetTimeScale(1.0f);
  // The delay of 0.1 s is six frames; eight leave room for rounding.
  w.loop.RunFrames(8);
  EXPECT_EQ(ranAt, 1);
}

TEST(Loom, JobsRunOffTheMainThreadAndDeliverOnIt) {
  HeadlessWorld w;
  auto main = std::this_thread::get_id();
  // Atomic because the worker writes it. The other two variables are touched only on the main
  // thread, inside the queued action and the checks.
  std::atomic<bool> jobOnWorker{false};
  std::thread::id deliveredOn;
  bool delivered = false;
  Loom::RunAsync([&] {
    jobOnWorker = std::this_thread::get_id() != main;
    Loom::QueueOnMainThread([&] {
      deliveredOn = std::this_thread::get_id();
      delivered = true;
    });
  });
  ASSERT_TRUE(w.StepUntil([&] { return delivered; }));
  EXPECT_TRUE(jobOnWorker);
  EXPECT_EQ(deliveredOn, main);
}

TEST(Loom, AtMostEightJobsRunAndTheNinthWaitsForAFreeWorker) {
  Gate gate;
  std::atomic<int> started{0};
  // Twelve jobs fill the eight workers and leave four in line, so a freed worker has something to
  // take.
  for (int i = 0; i < 12; ++i)
    Loom::RunAsync([&] {
      started.fetch_add(1);
      gate.Pass();
    });
  ASSERT_TRUE(gate.WaitForWaiting(Loom::MaxThreads));
  // Give a ninth worker, if there were one, time to pick a job up.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(started.load(), Loom::MaxThreads);
  EXPECT_EQ(Loom::RunningJobs(), Loom::MaxThreads);

  gate.LetOneThrough();
  ASSERT_TRUE(gate.WaitForPassed(1));
  // Has to follow the wait for the passed job. Before the ticket is used eight jobs are still
  // waiting, so this check alone would succeed at once without a ninth job having started.
  ASSERT_TRUE(gate.WaitForWaiting(Loom::MaxThreads));
  EXPECT_EQ(started.load(), Loom::MaxThreads + 1);

  gate.Open();
  ASSERT_TRUE(gate.WaitForPassed(12));
  EXPECT_LE(Loom::PeakRunningJobs(), Loom::MaxThreads);
}

TEST(Loom, AFailingJobIsLoggedAndTheCountStaysRight) {
  LogCapture log;
  std::atomic<bool> nextRan{false};
  Loom::RunAsync([] { throw std::runtime_error("job broke"); });
  Loom::RunAsync([&] { nextRan = true; });
  // The jobs offer nothing to wait on, so the test polls each millisecond, for about twenty
  // seconds at most.
  for (int i = 0; i < 20000 && !(nextRan && log.Contains("background job failed: job broke")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(log.Contains("background job failed: job broke"));
  EXPECT_TRUE(nextRan);
  // A job's effect can be seen before its worker has lowered the running count, so the count needs
  // a wait of its own.
  for (int i = 0; i < 20000 && Loom::RunningJobs() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(Loom::RunningJobs(), 0);
}

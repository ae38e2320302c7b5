// The main-thread queue. Any thread may queue an action; the Loom component runs the queued
// actions on the main thread in its Update, once per frame, and the delayed ones on the first
// frame whose game time has reached their due time. Background jobs run on a fixed pool of at
// most MaxThreads workers; a job that has to touch game state queues that part back here.
//
// A failing action or job is logged and does not stop the others.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/scene.h"

namespace dd::bridge {

class Loom : public platform::Component {
 public:
  static constexpr int MaxThreads = 8;

  // The running instance, or null before Initialize (queued actions wait for it).
  static Loom* Current();
  // Creates the persistent scene object "Loom" with the queue component, once per world.
  static void Initialize(platform::World& world);

  // Runs the action on the main thread: on the next frame, or, with a time above 0, on the
  // first frame at least `time` seconds of game time from now.
  static void QueueOnMainThread(std::function<void()> action, double time = 0.0);

  // Runs the job on a worker of the pool; never blocks the caller. Jobs beyond MaxThreads
  // running ones wait in the pool's queue.
  static void RunAsync(std::function<void()> job);

  // Jobs running right now, and the most that ran at once since the process started.
  static int RunningJobs();
  static int PeakRunningJobs();
  // Actions waiting for a frame (immediate and delayed).
  static std::size_t PendingActions();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

}  // namespace dd::bridge

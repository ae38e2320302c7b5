// Routine waits against the frame clock: game time, real time, next frame, conditions, stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"

using namespace dd::platform;

namespace {

// Runs coroutines on a Recorder component and checks the exact frame in which they resume. A test
// starts a routine, advances the loop by a counted number of 1/60 s steps, and reads the ticks or
// log the routine left behind. The loop refers to world, so world is declared first and destroyed
// last of the two.
struct Fixture : ::testing::Test {
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  FrameLoop loop{world};
};

class Recorder : public Component {
 public:
  std::vector<std::string> log;
  int ticks = 0;
};

// Waits before counting, so the first tick comes after a full interval. The loop has no exit of
// its own: the routine ends when it is stopped or its owner goes.
Routine CountGameSeconds(Recorder* r, double every) {
  while (true) {
    co_await WaitForSeconds(every);
    r->ticks++;
  }
}

Routine CountRealSeconds(Recorder* r) {
  while (true) {
    co_await WaitForSecondsRealtime(1.0);
    r->ticks++;
  }
}

// Passes through three kinds of wait in turn. The condition reads ticks through the recorder
// pointer, so a test releases it by setting ticks to 3.
Routine Steps(Recorder* r) {
  r->log.push_back("start");
  co_await NextFrame();
  r->log.push_back("frame");
  co_await WaitUntil([r] { return r->ticks >= 3; });
  r->log.push_back("condition");
  co_await WaitForSeconds(0.5);
  r->log.push_back("done");
}

Routine Fails(Recorder* r) {
  co_await NextFrame();
  r->log.push_back("before throw");
  throw std::runtime_error("boom");
}

Routine Child(Recorder* r) {
  co_await WaitForSeconds(0.25);
  r->log.push_back("child");
}

// StartRoutine runs the child up to its first wait before returning, so the parent begins waiting
// on a routine that is already under way.
Routine Parent(Recorder* r) {
  RoutineHandle child = r->StartRoutine(Child(r));
  co_await WaitForRoutine(child);
  r->log.push_back("parent");
}

// Takes a pointer because the handle does not exist until StartRoutine returns. The first wait
// gives the caller time to store it before it is read here.
Routine StopsItself(Recorder* r, RoutineHandle* self) {
  co_await NextFrame();
  // Stopping does not cut the running code short: the body goes on to its next co_await and is not
  // resumed from there.
  r->StopRoutine(*self);
  r->log.push_back("after stop");
  co_await NextFrame();
  r->log.push_back("never");
}

}  // namespace

TEST_F(Fixture, GameTimeWaitFollowsTheTimeScale) {
  auto& rec = world.CreateObject("r").AddComponent<Recorder>();
  rec.StartRoutine(CountGameSeconds(&rec, 1.0));
  loop.RunFrames(59);
  EXPECT_EQ(rec.ticks, 0);
  loop.RunFrames(1);
  EXPECT_EQ(rec.ticks, 1) << "60 steps of 1/60 s make one second";

  world.SetTimeScale(0.0f);
  loop.RunFrames(600);
  EXPECT_EQ(rec.ticks, 1) << "a paused game does not count";

  world.SetTimeScale(2.0f);
  // 60 steps at double speed are two game seconds, which adds two ticks to the one already
  // counted.
  loop.RunFrames(60);
  EXPECT_EQ(rec.ticks, 3) << "double speed counts two seconds per real second";
}

TEST_F(Fixture, RealTimeWaitIgnoresTheTimeScale) {
  auto& rec = world.CreateObject("r").AddComponent<Recorder>();
  rec.StartRoutine(CountRealSeconds(&rec));
  world.SetTimeScale(0.0f);
  // 120 steps are two real seconds, counted although game time stands still.
  loop.RunFrames(120);
  EXPECT_EQ(rec.ticks, 2);
  world.SetTimeScale(3.0f);
  loop.RunFrames(60);
  EXPECT_EQ(rec.ticks, 3);
}

TEST_F(Fixture, RunsToFirstWaitAtOnceThenFrameByFrame) {
  auto& rec = world.CreateObject("r").AddComponent<Recorder>();
  RoutineHandle h = rec.StartRoutine(Steps(&rec));
  EXPECT_EQ(rec.log, std::vector<std::string>{"start"});
  loop.RunFrames(1);
  EXPECT_EQ(rec.log.back(), "frame");
  loop.RunFrames(5);
  EXPECT_EQ(rec.log.back(), "frame") << "condition not yet true";
  rec.ticks = 3;
  loop.RunFrames(1);
  EXPECT_EQ(rec.log.back(), "condition");
  // Half a second is 30 steps, so after 29 the routine must still be waiting.
  loop.RunFrames(29);
  EXPECT_TRUE(h.IsRunning());
  loop.RunFrames(1);
  EXPECT_EQ(rec.log.back(), "done");
  EXPECT_FALSE(h.IsRunning());
  // A finished routine is also dropped from its owner's list, not merely marked as ended.
  EXPECT_EQ(rec.Routines().Count(), 0u);
}

TEST_F(Fixture, WaitForRoutineResumesWhenTheOtherEnds) {
  auto& rec = world.CreateObject("r").AddComponent<Recorder>();
  rec.StartRoutine(Parent(&rec));
  // 0.25 s is 15 steps, so the child ends in this last frame; the parent notices in the following
  // one.
  loop.RunFrames(15);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"child"}));
  loop.RunFrames(1);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"child", "parent"}));
}

TEST_F(Fixture, StopByHandleAndSelfStop) {
  auto& rec = world.CreateObject("r").AddComponent<Recorder>();
  RoutineHandle counting = rec.StartRoutine(CountGameSeconds(&rec, 0.1));
  // 0.1 s is 6 steps, so 12 steps give two ticks.
  loop.RunFrames(12);
  EXPECT_EQ(rec.ticks, 2);
  rec.StopRoutine(counting);
  EXPECT_FALSE(counting.IsRunning());
  loop.RunFrames(60);
  EXPECT_EQ(rec.ticks, 2);

  RoutineHandle self;
  self = rec.StartRoutine(StopsItself(&rec, &self));
  loop.RunFrames(5);
  EXPECT_EQ(rec.log, std::vector<std::string>{"after stop"});
  EXPECT_FALSE(self.IsRunning());
}

TEST_F(Fixture, RoutinesDieWithTheirOwnerAndStopWhenDeactivated) {
  auto& obj = world.CreateObject("r");
  auto& rec = obj.AddComponent<Recorder>();
  // The handle outlives both the stop and the component, and can still be asked whether the
  // routine runs.
  RoutineHandle h = rec.StartRoutine(CountGameSeconds(&rec, 1.0));
  obj.SetActive(false);
  EXPECT_FALSE(h.IsRunning()) << "deactivating the object stops its routines";
  EXPECT_FALSE(rec.StartRoutine(CountGameSeconds(&rec, 1.0)).IsRunning()) << "inactive objects start none";
  obj.SetActive(true);
  h = rec.StartRoutine(CountGameSeconds(&rec, 1.0));
  EXPECT_TRUE(h.IsRunning());
  world.Destroy(obj);
  EXPECT_FALSE(h.IsRunning());
  loop.RunFrames(120);  // nothing left to resume: sanitizers catch a resumed dead frame
}

TEST_F(Fixture, AFailingRoutineIsLoggedAndEnds) {
  auto& rec = world.CreateObject("r").AddComponent<Recorder>();
  RoutineHandle h = rec.StartRoutine(Fails(&rec), "Fails");
  // The exception does not leave RunFrames: the loop finishes its three frames and the test goes
  // on.
  loop.RunFrames(3);
  EXPECT_EQ(rec.log, std::vector<std::string>{"before throw"});
  EXPECT_FALSE(h.IsRunning());
}

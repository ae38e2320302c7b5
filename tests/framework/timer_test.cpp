// The keyed timer list: firing, run counts, key reuse, changes during a pass, stalls.
#include "framework/timer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace dd::framework {
namespace {

// Steps an STimer by hand with chosen frame lengths and reads what fired, and in which order, from
// a shared log. Note builds callbacks that append a fixed text to that log, and Run repeats equal
// updates. Callbacks that set, remove or clear timers are run from inside Update, since changes
// made in the middle of a pass are where the list's order and counts are easiest to break.
struct Timers : ::testing::Test {
  STimer t;
  std::vector<std::string> log;

  // Copies the text into the callback, which runs long after the argument is gone, and captures
  // the fixture, which must outlive the timers.
  STimer::Callback Note(std::string s) {
    return [this, s] { log.push_back(s); };
  }
  // Steps `n` updates of `dt` seconds.
  void Run(int n, double dt) {
    for (int i = 0; i < n; ++i) t.Update(dt);
  }
};

TEST_F(Timers, RunCountTimerFiresAtEachIntervalAndIsGoneAfterItsLastRun) {
  std::vector<double> firedAt;
  std::vector<bool> hasInside;
  double clock = 0;
  t.SetTimer(2.0, [&] {
    firedAt.push_back(clock);
    hasInside.push_back(t.HasTimer("k"));
  }, "k", 3);
  // Sixteen steps of 0.5 s cover 8 s, so a timer that ignored its run count would fire a fourth
  // time at 8.0. Halves are exact in binary, which allows the times to be compared for equality.
  for (int i = 0; i < 16; ++i) {
    clock += 0.5;
    t.Update(0.5);
  }
  EXPECT_EQ(firedAt, (std::vector<double>{2.0, 4.0, 6.0}));
  // The last run removes the timer before its callback runs.
  EXPECT_EQ(hasInside, (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(t.HasTimer("k"));
  EXPECT_EQ(t.Count(), 0);
}

TEST_F(Timers, KeyReuseKeepsPlaceAndPauseState) {
  t.SetTimer(1.0, Note("a"), "a");
  t.SetTimer(1.0, Note("b"), "b");
  t.SetTimer(1.0, Note("c"), "c");
  t.Update(0.5);
  t.PauseTimerByKey("b");
  // Re-set while paused: new interval and callback, elapsed reset, still paused.
  t.SetTimer(0.25, Note("b2"), "b");
  EXPECT_EQ(t.GetPassTime("b"), 0.0);
  EXPECT_EQ(t.Count(), 3);
  // Brings a and c to 1.0 s. The paused b has an interval of only 0.25 s and would fire here if
  // setting it again had resumed it.
  t.Update(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
  t.ResumeTimerByKey("b");
  log.clear();
  t.Update(1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b2", "c"})) << "b keeps its place between a and c";
}

TEST_F(Timers, ZeroIntervalSkipsTheFirstUpdateAfterItWasSetOrReclocked) {
  t.SetTimer(0.0, Note("z"), "z");
  t.Update(0.1);
  EXPECT_TRUE(log.empty());
  Run(3, 0.1);
  EXPECT_EQ(log.size(), 3u);
  t.ReClock("z");
  t.Update(0.1);
  EXPECT_EQ(log.size(), 3u);
  t.Update(0.1);
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(Timers, TimersSetOrRemovedByCallbacksDuringAPass) {
  // a sets d (not stepped in this pass, linked at its end) and removes c before it is reached.
  t.SetTimer(1.0, [this] {
    log.push_back("a");
    t.SetTimer(1.0, Note("d"), "d");
    t.RemoveTimer("c");
  }, "a", 1);
  t.SetTimer(1.0, Note("b"), "b");
  t.SetTimer(1.0, Note("c"), "c");
  // When the pass ends, a is gone after its single run and c was removed before its turn, which
  // leaves b and the newly linked d.
  t.Update(1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(t.HasTimer("d"));
  EXPECT_EQ(t.Count(), 2);  // b and d
  EXPECT_EQ(t.GetPassTime("d"), 0.0);
  log.clear();
  t.Update(1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "d"}));
}

TEST_F(Timers, CallbackMayReplaceOrRemoveItsOwnTimer) {
  t.SetTimer(1.0, [this] {
    log.push_back("first");
    t.SetTimer(1.0, Note("second"), "self");
  }, "self");
  t.SetTimer(1.0, [this] {
    log.push_back("gone");
    t.RemoveTimer("quit");
  }, "quit");
  // In the first pass the replaced timer runs its old callback, and the new one starts from zero
  // elapsed time, so "second" appears in passes two and three.
  Run(3, 1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "gone", "second", "second"}));
  EXPECT_FALSE(t.HasTimer("quit"));
}

TEST_F(Timers, LongStallFiresOnceAndDoesNotCatchUp) {
  t.SetTimer(5.0, Note("poll"), "poll");
  // 3601 is 720 intervals of 5 s plus 1 s: the timer fires once, and the 1 s is carried on.
  t.Update(3601.0);  // an hour away
  EXPECT_EQ(log.size(), 1u);
  EXPECT_LT(t.GetPassTime("poll"), 5.0);
  EXPECT_DOUBLE_EQ(t.GetPassTime("poll"), 1.0) << "the phase of the interval is kept";
  // 1.0 + 39 × 0.1 is 4.9 s, still short of the interval; two more steps pass 5 s with room for
  // rounding.
  Run(39, 0.1);
  EXPECT_EQ(log.size(), 1u);
  Run(2, 0.1);
  EXPECT_EQ(log.size(), 2u);
  // An ordinary long frame below two intervals carries its remainder as before.
  t.SetTimer(1.0, Note("short"), "short");
  log.clear();
  // Fires and leaves 0.5 s, which the next 0.5 s completes to a full interval.
  t.Update(1.5);
  t.Update(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"short", "short"}));
}

TEST_F(Timers, ClearDuringAPassAlsoDropsTimersSetEarlierInThatPass) {
  t.SetTimer(1.0, [this] {
    t.SetTimer(1.0, Note("set-before-clear"), "early");
    t.SetTimer(1.0, Note("anon-before-clear"));
    t.Clear();
    t.SetTimer(1.0, Note("set-after-clear"), "late");
  }, "a");
  t.SetTimer(1.0, Note("b"), "b");
  // b is due in this pass too, but Clear takes it away before its turn. Only the timer set after
  // Clear is linked at the end.
  t.Update(1.0);
  EXPECT_EQ(log, std::vector<std::string>{}) << "the cleared list ends the pass";
  EXPECT_FALSE(t.HasTimer("early"));
  EXPECT_FALSE(t.HasTimer("a"));
  EXPECT_TRUE(t.HasTimer("late"));
  EXPECT_EQ(t.Count(), 1);
  Run(2, 1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"set-after-clear", "set-after-clear"}));
}

TEST_F(Timers, ThrowingCallbackEndsThePassCleanly) {
  bool fail = true;
  t.SetTimer(1.0, [&] {
    t.SetTimer(1.0, Note("added"), "added");
    if (fail) throw std::runtime_error("timer failed");
  }, "bad");
  // The error must reach the caller, yet the list has to be left usable, with the timer waiting to
  // be added linked in.
  EXPECT_THROW(t.Update(1.0), std::runtime_error);
  EXPECT_EQ(t.Count(), 2) << "the timer set before the error is linked";
  fail = false;
  // Here bad sets "added" again before the pass reaches it. Its elapsed time returns to 0, and the
  // same 1.0 s step still brings it to its interval.
  t.Update(1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"added"}));
  EXPECT_EQ(t.GetRunIndex("bad"), 2) << "the failing timer keeps its callback";
}

TEST_F(Timers, KeyedOperations) {
  // Unknown keys are ignored and read as 0.
  t.RemoveTimer("none");
  t.CallTimer("none");
  EXPECT_EQ(t.GetLeftTime("none"), 0.0);
  EXPECT_EQ(t.GetPassTime("none"), 0.0);
  EXPECT_EQ(t.GetRunIndex("none"), 0);
  EXPECT_FALSE(t.HasTimer(""));

  t.SetTimer(4.0, Note("k"), "k");
  t.Update(1.0);
  EXPECT_EQ(t.GetLeftTime("k"), 3.0);
  t.SetPassTime("k", 3.5);
  t.SetInterval("k", 10.0);
  // Changing the interval keeps the elapsed time: 10.0 - 3.5 leaves 6.5.
  EXPECT_EQ(t.GetLeftTime("k"), 6.5);
  t.CallTimer("k");
  // A step of no length adds no time, so the single run comes from CallTimer although 6.5 s were
  // left.
  t.Update(0.0);
  EXPECT_EQ(log, (std::vector<std::string>{"k"}));
  EXPECT_EQ(t.GetRunIndex("k"), 1);
  t.Clear();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_FALSE(t.HasTimer("k"));
}

}  // namespace
}  // namespace dd::framework

// Keyed dispatch: order, bulk removal by owner, and changes made by callbacks during delivery.
#include "framework/event_dispatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dd::framework {
namespace {

enum class Ev : int { A = 0, B = 1, C = 2, F = 5 };

struct Dispatch : ::testing::Test {
  SEventDispatch<Ev> d;
  std::vector<std::string> log;
  // Distinct owner keys.
  int ownerA = 0, ownerB = 0, ownerC = 0, ownerD = 0;

  std::function<void()> Note(std::string s) {
    return [this, s] { log.push_back(s); };
  }
};

TEST_F(Dispatch, DeliversInRegistrationOrderAndIgnoresUnknownTypes) {
  d.Add(&ownerA, Ev::A, Note("a1"));
  d.Add(&ownerB, Ev::A, Note("b1"));
  d.Add(&ownerA, Ev::B, Note("a2"));
  d.EmitEvent(Ev::A);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));

  log.clear();
  d.EmitEvent(Ev::C);  // nobody registered, beyond the table
  d.EmitEvent(Ev::F);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(d.items.TypeCount(), 2u);

  // Registering type 5 creates the lists in between.
  d.Add(&ownerC, Ev::F, Note("c5"));
  EXPECT_EQ(d.items.TypeCount(), 6u);
  EXPECT_EQ(d.items.Count(Ev::C), 0);
  d.EmitEvent(Ev::F);
  EXPECT_EQ(log, (std::vector<std::string>{"c5"}));
}

TEST_F(Dispatch, RemoveDropsEveryRegistrationOfTheOwnerOnAllTypes) {
  auto twice = Note("a-twice");
  d.Add(&ownerA, Ev::A, twice);
  d.Add(&ownerA, Ev::A, twice);  // no duplicate check
  d.Add(&ownerA, Ev::B, Note("a-b"));
  d.Add(&ownerB, Ev::A, Note("b"));
  d.EmitEvent(Ev::A);
  EXPECT_EQ(log, (std::vector<std::string>{"a-twice", "a-twice", "b"}));

  d.Remove(&ownerD);  // an owner with nothing registered
  EXPECT_EQ(d.items.Count(Ev::A), 3);

  d.Remove(&ownerA);
  EXPECT_FALSE(d.items.HasOwner(&ownerA));
  EXPECT_EQ(d.items.Count(Ev::A), 1);
  EXPECT_EQ(d.items.Count(Ev::B), 0);
  log.clear();
  d.EmitEvent(Ev::A);
  d.EmitEvent(Ev::B);
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
}

TEST_F(Dispatch, CallbacksMayRemoveThemselvesAndOthersDuringDelivery) {
  // A removes itself and C (not reached yet); B removes D, the node the cursor visits next.
  std::string captured = "state owned by A's callback";
  d.Add(&ownerA, Ev::A, [this, captured] {
    d.Remove(&ownerA);
    d.Remove(&ownerC);
    // A's own callback is still alive while it runs, captures included.
    log.push_back("a:" + captured);
  });
  d.Add(&ownerB, Ev::A, [this] {
    log.push_back("b");
    d.Remove(&ownerD);
  });
  d.Add(&ownerD, Ev::A, Note("d"));
  d.Add(&ownerC, Ev::A, Note("c"));
  d.Add(&ownerC, Ev::B, Note("c-on-b"));
  d.EmitEvent(Ev::A);
  EXPECT_EQ(log, (std::vector<std::string>{"a:" + captured, "b"}));
  EXPECT_FALSE(d.items.IsLocked(Ev::A));

  log.clear();
  d.EmitEvent(Ev::A);
  d.EmitEvent(Ev::B);
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
}

TEST_F(Dispatch, ListenerAddedDuringAWalkIsReachedInThatWalkUnlessTheLastWasHandedOut) {
  d.Add(&ownerA, Ev::A, [this] {
    log.push_back("a");
    if (log.size() == 1) d.Add(&ownerC, Ev::A, Note("added-by-a"));
  });
  d.Add(&ownerB, Ev::B, [this] {
    log.push_back("b");
    d.Add(&ownerC, Ev::B, Note("added-by-last"));
  });
  d.Add(&ownerD, Ev::A, Note("d"));
  d.EmitEvent(Ev::A);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "d", "added-by-a"}));

  // The adder is the last listener: the walk had handed out the last callback already.
  log.clear();
  d.EmitEvent(Ev::B);
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
  log.clear();
  d.Remove(&ownerB);
  d.EmitEvent(Ev::B);
  EXPECT_EQ(log, (std::vector<std::string>{"added-by-last"}));
}

TEST_F(Dispatch, ThrowingCallbackReachesTheEmitterAndLeavesNoLock) {
  bool fail = true;
  d.Add(&ownerA, Ev::A, [&fail] {
    if (fail) throw std::runtime_error("listener failed");
  });
  d.Add(&ownerB, Ev::A, Note("b"));
  EXPECT_THROW(d.EmitEvent(Ev::A), std::runtime_error);
  EXPECT_TRUE(log.empty()) << "the walk stops at the error";
  EXPECT_FALSE(d.items.IsLocked(Ev::A));
  EXPECT_EQ(d.items.WalkDepth(), 0);

  // Not locked: a Call runs at once rather than being deferred for good.
  int calls = 0;
  fail = false;
  d.items.Call(Ev::A, [&calls](const std::function<void()>&) { ++calls; });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(d.items.DelayedCount(), 0u);
}

// Call with an argument, as a dispatcher whose callbacks take the event's subject.
using ArgList = SLockList<Ev, std::function<void(int)>>;

TEST(LockListCall, CallOnALockedTypeWaitsForTheOutermostWalkAndKeepsItsOrder) {
  ArgList list;
  std::vector<std::string> log;
  int owner = 0;
  list.Add(&owner, Ev::A, [&](int v) {
    log.push_back("a" + std::to_string(v));
    if (v == 1) {
      list.Call(Ev::A, [](const std::function<void(int)>& cb) { cb(2); });
      list.Call(Ev::A, [](const std::function<void(int)>& cb) { cb(3); });
      log.push_back("after-defer");
    }
  });
  list.Call(Ev::A, [](const std::function<void(int)>& cb) { cb(1); });
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "after-defer", "a2", "a3"}));
  EXPECT_EQ(list.DelayedCount(), 0u);
}

TEST(LockListCall, DeferredCallIsNotRedeferredForeverByANestedCallOfAnotherType) {
  // A's walk defers a call of A, then calls B. When B's walk ends, A is still locked by the
  // outer walk: draining there would take the deferred call, find A locked, queue it again and
  // loop. The drain waits for the outermost walk instead.
  ArgList list;
  std::vector<std::string> log;
  int owner = 0;
  list.Add(&owner, Ev::A, [&](int v) {
    log.push_back("a" + std::to_string(v));
    if (v == 1) {
      list.Call(Ev::A, [](const std::function<void(int)>& cb) { cb(2); });
      list.Call(Ev::B, [](const std::function<void(int)>& cb) { cb(10); });
      log.push_back("a1-end");
    }
  });
  list.Add(&owner, Ev::B, [&](int v) { log.push_back("b" + std::to_string(v)); });
  list.Call(Ev::A, [](const std::function<void(int)>& cb) { cb(1); });
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b10", "a1-end", "a2"}));
  EXPECT_EQ(list.DelayedCount(), 0u);
  EXPECT_EQ(list.WalkDepth(), 0);
}

TEST(LockListCall, CallDeferredDuringAnEmitWalkRunsWhenTheEmitEnds) {
  SEventDispatch<Ev> d;
  std::vector<std::string> log;
  int owner = 0;
  d.Add(&owner, Ev::A, [&] {
    log.push_back("emit");
    d.items.Call(Ev::A, [&log](const std::function<void()>&) { log.push_back("call"); });
  });
  d.EmitEvent(Ev::A);
  EXPECT_EQ(log, (std::vector<std::string>{"emit", "call"}));
  EXPECT_EQ(d.items.DelayedCount(), 0u);
}

TEST(LockListCall, NestedWalkOfOneTypeKeepsTheOuterWalkLocked) {
  SEventDispatch<Ev> d;
  std::vector<std::string> log;
  int owner = 0;
  int depth = 0;
  d.Add(&owner, Ev::A, [&] {
    ++depth;
    if (depth == 1) {
      d.EmitEvent(Ev::A);  // nested walk of the same type ends here
      // The outer walk still runs: this call is deferred, not run inside it.
      d.items.Call(Ev::A, [&log](const std::function<void()>&) { log.push_back("deferred-call"); });
      log.push_back("outer-end");
    }
  });
  d.EmitEvent(Ev::A);
  EXPECT_EQ(log, (std::vector<std::string>{"outer-end", "deferred-call"}));
}

TEST(LockListCursor, CursorLocksUntilItsEndOrItsDestruction) {
  SLockList<Ev, std::function<void()>> list;
  int owner = 0;
  list.Add(&owner, Ev::A, [] {});
  {
    auto walk = list[Ev::A];
    EXPECT_TRUE(list.IsLocked(Ev::A));
    EXPECT_NE(walk.Next(), nullptr);
    EXPECT_EQ(walk.Next(), nullptr);
    EXPECT_FALSE(list.IsLocked(Ev::A)) << "released at the end of the walk";
    walk.Reset();
    EXPECT_TRUE(list.IsLocked(Ev::A));
  }
  EXPECT_FALSE(list.IsLocked(Ev::A)) << "released when the cursor goes";
  // Negative and unknown types walk nothing.
  auto none = list[static_cast<Ev>(-1)];
  EXPECT_EQ(none.Next(), nullptr);
  list.Add(&owner, static_cast<Ev>(-1), [] {});
  EXPECT_EQ(list.TypeCount(), 1u);
}

}  // namespace
}  // namespace dd::framework

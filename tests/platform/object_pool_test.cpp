// The scene-object pool: take and return, the kept maximum, and faulty returns.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/log.h"
#include "platform/object_pool.h"
#include "platform/random.h"
#include "platform/wall_clock.h"

using namespace dd::platform;

namespace {

// Gives the pool tests a real World with one "Effects" object as the parent of what the pools
// create. Tests keep handles, not pointers, because an object can be destroyed while it is out or
// kept, and its handle then reads as dead.
struct PoolFixture : ::testing::Test {
  PoolFixture() : parent(world.CreateObject("Effects")) {}
  ObjectPool MakePool(std::size_t maxKept) {
    return ObjectPool(world, &parent, [](World& w, GameObject* p) -> GameObject& { return w.CreateObject("Spark", p); },
                      "sparks", ObjectPool::kDefaultCapacity, maxKept);
  }
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  // Must stay declared after world: members are initialised in declaration order, and the
  // constructor binds this reference to an object that world creates.
  GameObject& parent;
};

}  // namespace

TEST_F(PoolFixture, TakeActivatesReturnDeactivatesAndTheLastReturnedComesBackFirst) {
  ObjectPool pool = MakePool(5);
  Handle<GameObject> a = pool.Get();
  Handle<GameObject> b = pool.Get();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Parent(), &parent);
  EXPECT_TRUE(a->ActiveSelf());
  EXPECT_EQ(pool.CountActive(), 2u);
  pool.Release(*a.Get());
  pool.Release(*b.Get());
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_EQ(pool.CountInactive(), 2u);
  Handle<GameObject> c = pool.Get();
  // Kept objects come back last in, first out: a went in before b, so b is on top. The third take
  // reuses it, which is why Created stays at 2.
  EXPECT_EQ(c.Get(), b.Get());
  EXPECT_TRUE(c->ActiveSelf());
  EXPECT_EQ(pool.Created(), 2u);
}

TEST_F(PoolFixture, ObjectsBeyondTheMaximumAreDestroyedOnReturn) {
  ObjectPool pool = MakePool(2);
  std::vector<Handle<GameObject>> taken;
  for (int i = 0; i < 4; ++i) taken.push_back(pool.Get());
  // With room for two, the first two returns are kept and taken[2] and taken[3] are destroyed. No
  // frame runs afterwards, yet their handles already read as dead and the parent counts two
  // children.
  for (auto& h : taken) pool.Release(*h.Get());
  EXPECT_EQ(pool.CountInactive(), 2u);
  EXPECT_EQ(pool.CountAll(), 2u);
  EXPECT_FALSE(taken[2].IsAlive());
  EXPECT_FALSE(taken[3].IsAlive());
  EXPECT_EQ(parent.Children().size(), 2u);
}

TEST_F(PoolFixture, FaultyReturnsAreReportedAndIgnored) {
  ObjectPool pool = MakePool(5);
  Handle<GameObject> a = pool.Get();
  pool.Release(*a.Get());
  GameObject& stranger = world.CreateObject("Stranger");
  LogCapture log;
  pool.Release(*a.Get());  // twice
  pool.Release(stranger);
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains("returned twice"));
  EXPECT_EQ(pool.CountInactive(), 1u) << "the double return did not keep it twice";
  EXPECT_TRUE(stranger.ActiveSelf());
  // This take empties the pool. Had the double return stored the object twice, the next take would
  // hand out the same one again.
  EXPECT_EQ(pool.Get().Get(), a.Get());
  EXPECT_NE(pool.Get().Get(), a.Get()) << "a second take makes a new object";
}

TEST_F(PoolFixture, DestroyedObjectsAndAGoneParentAreHandled) {
  ObjectPool pool = MakePool(5);
  Handle<GameObject> a = pool.Get();
  world.Destroy(*a.Get());
  // An object destroyed while out stops counting as active without ever being released.
  EXPECT_EQ(pool.CountActive(), 0u);
  Handle<GameObject> b = pool.Get();
  pool.Release(*b.Get());
  world.Destroy(*b.Get());
  EXPECT_EQ(pool.CountInactive(), 0u) << "a kept object destroyed elsewhere is forgotten";
  world.Destroy(parent);
  LogCapture log;
  // Without its parent the pool makes nothing: the caller gets a dead handle and one error is
  // logged, so a taken handle has to be checked before use.
  EXPECT_FALSE(pool.Get().IsAlive());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// Hundreds out at once, returned in a shuffled order with some destroyed meanwhile and one
// object of another pool among them: every live one comes back exactly once, nothing is
// reported, and the other pool's object is refused.
TEST_F(PoolFixture, ManyOutReturnInAnyOrder) {
  ObjectPool pool = MakePool(1000);
  ObjectPool other = MakePool(5);
  Handle<GameObject> foreign = other.Get();
  std::vector<Handle<GameObject>> out;
  for (int i = 0; i < 300; ++i) out.push_back(pool.Get());
  // Destroys indices 0, 7, ... 294, which is 43 of the 300, so 257 are left to return.
  for (std::size_t i = 0; i < out.size(); i += 7) world.Destroy(*out[i].Get());
  world.Step(0.0);  // the destroyed ones leave the scene
  // A repeatable shuffle: swaps only permute the handles, so none is lost or doubled.
  for (std::size_t i = 0; i < out.size(); ++i) std::swap(out[i], out[(i * 131) % out.size()]);
  LogCapture log;
  std::size_t returned = 0;
  for (auto& h : out)
    if (GameObject* o = h.Get()) {
      pool.Release(*o);
      ++returned;
    }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(pool.CountActive(), 0u);
  EXPECT_EQ(pool.CountInactive(), returned);
  pool.Release(*foreign.Get());
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "an object of another pool is not taken back";
  EXPECT_EQ(other.CountActive(), 1u);
  other.Release(*foreign.Get());
  EXPECT_EQ(other.CountInactive(), 1u);
  // Taking them all again hands out only live objects, none twice.
  std::set<GameObject*> seen;
  for (std::size_t i = 0; i < returned; ++i) {
    Handle<GameObject> h = pool.Get();
    ASSERT_TRUE(h);
    EXPECT_TRUE(seen.insert(h.Get()).second);
  }
  // Created also counts the 43 destroyed objects, and 257 takes from 257 kept ones add nothing to
  // it.
  EXPECT_EQ(pool.Created(), 300u);
}

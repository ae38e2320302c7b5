// Typed events and queries: subscriptions end with their owner component or token, emits reach
// subscribers in order and survive subscribing and unsubscribing from inside a callback.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/wall_clock.h"

using namespace dd::platform;

namespace {

struct Listener : Component {
  int heard = 0;
};

struct EventFixture : ::testing::Test {
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  FrameLoop loop{world};
};

}  // namespace

TEST_F(EventFixture, ASubscriberThatOutlivesItsOwnerIsNotCalled) {
  Event<int> ev;
  auto& a = world.CreateObject("a").AddComponent<Listener>();
  Handle<Listener> ha = a.HandleAs<Listener>();
  std::vector<int> got;
  ev.Subscribe(a, [&got, ha](int v) {
    ASSERT_TRUE(ha.IsAlive()) << "called after its owner was destroyed";
    got.push_back(v);
  });
  ev.Emit(1);
  // Destruction is requested now and carried out at the end of the frame: the owner reads as
  // gone at once, and so does its subscription.
  world.Destroy(a.gameObject());
  ev.Emit(2);
  loop.RunFrames(1);
  ev.Emit(3);
  EXPECT_EQ(got, std::vector<int>{1});
  EXPECT_EQ(ev.Subscribers(), 0u);

  // Tokens: the subscription ends with the last copy.
  int n = 0;
  Subscription s = ev.Subscribe([&n](int) { ++n; });
  Subscription copy = s;
  ev.Emit(4);
  s.Reset();
  ev.Emit(5);
  copy = Subscription{};
  ev.Emit(6);
  EXPECT_EQ(n, 2);
}

TEST_F(EventFixture, CallbacksMaySubscribeAndUnsubscribeWhileAnEmitRuns) {
  Event<> ev;
  std::vector<std::string> order;
  Subscription second;
  std::vector<Subscription> added;
  Subscription first = ev.Subscribe([&] {
    order.push_back("first");
    second.Reset();  // removed before its turn in this very emit
    // Added during the emit: heard from the next one on (and not moved while in use).
    for (int i = 0; i < 20; ++i) added.push_back(ev.Subscribe([&order] { order.push_back("late"); }));
  });
  second = ev.Subscribe([&] { order.push_back("second"); });
  Subscription third = ev.Subscribe([&] { order.push_back("third"); });
  ev.Emit();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "third"}));
  order.clear();
  added.clear();
  first.Reset();
  ev.Emit();
  EXPECT_EQ(order, std::vector<std::string>{"third"});
}

TEST_F(EventFixture, AQueryIsAnsweredByItsNewestLiveProviderElseTheFallback) {
  Query<std::optional<int>(int)> q;
  EXPECT_FALSE(q.Answered());
  EXPECT_EQ(q.Ask(std::nullopt, 3), std::nullopt);
  Subscription older = q.Provide([](int x) { return std::optional<int>(x + 1); });
  EXPECT_EQ(q.Ask(std::nullopt, 3), 4);
  auto& owner = world.CreateObject("o").AddComponent<Listener>();
  q.Provide(owner, [](int x) { return std::optional<int>(x * 10); });
  EXPECT_EQ(q.Ask(std::nullopt, 3), 30);
  world.Destroy(owner.gameObject());
  EXPECT_EQ(q.Ask(std::nullopt, 3), 4) << "the older provider answers again";
  older.Reset();
  EXPECT_EQ(q.Ask(7, 3), 7);
}

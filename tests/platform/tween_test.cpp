// Easing curves, tweens on scaled and unscaled time, and restartable transitions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui/tween.h"
#include "platform/ui/widgets.h"
#include "platform/wall_clock.h"

using namespace dd::platform;
using namespace dd::platform::ui;

TEST(EasingTest, CurvesHaveTheirKnownValues) {
  struct Case {
    Easing e;
    float at25, at50, at75;
  };
  // Progress at a quarter, half and three quarters; OutQuad at 0.25, for example, is 1 - 0.75 *
  // 0.75 = 0.4375. The Back curves leave the range 0 to 1 on the way, so only the input may be
  // clamped, not the result.
  const Case cases[] = {
      {Easing::Linear, 0.25f, 0.5f, 0.75f},
      {Easing::InQuad, 0.0625f, 0.25f, 0.5625f},
      {Easing::OutQuad, 0.4375f, 0.75f, 0.9375f},
      {Easing::InOutQuad, 0.125f, 0.5f, 0.875f},
      {Easing::InCubic, 0.015625f, 0.125f, 0.421875f},
      {Easing::OutCubic, 0.578125f, 0.875f, 0.984375f},
      {Easing::InCirc, 0.0317541f, 0.1339746f, 0.3385622f},
      {Easing::OutCirc, 0.6614378f, 0.8660254f, 0.9682458f},
      {Easing::InBack, -0.0641366f, -0.0876975f, 0.1825903f},
      {Easing::OutBack, 0.8174097f, 1.0876975f, 1.0641366f},
      {Easing::OutBounce, 0.4726562f, 0.765625f, 0.9726562f},
      {Easing::InOutSine, 0.1464466f, 0.5f, 0.8535534f},
  };
  for (const Case& c : cases) {
    std::string name(EasingName(c.e));
    // Name and value must convert both ways, or a curve could be printed but not read back.
    EXPECT_EQ(ParseEasing(name), c.e) << name;
    EXPECT_FLOAT_EQ(Ease(c.e, 0.0f), 0.0f) << name;
    EXPECT_FLOAT_EQ(Ease(c.e, 1.0f), 1.0f) << name;
    EXPECT_NEAR(Ease(c.e, 0.25f), c.at25, 1e-5) << name;
    EXPECT_NEAR(Ease(c.e, 0.5f), c.at50, 1e-5) << name;
    EXPECT_NEAR(Ease(c.e, 0.75f), c.at75, 1e-5) << name;
    EXPECT_FLOAT_EQ(Ease(c.e, -3.0f), 0.0f) << name << " clamps below";
    EXPECT_FLOAT_EQ(Ease(c.e, 7.0f), 1.0f) << name << " clamps above";
  }
  // An unknown spelling gives an empty optional, not some default curve.
  EXPECT_FALSE(ParseEasing("outBounce").has_value());
}

namespace {
// The world gets no settings store here, and it is declared after the services whose addresses it
// takes.
struct TweenFixture : ::testing::Test {
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  FrameLoop loop{world};
};
}  // namespace

TEST_F(TweenFixture, TweensFollowGameOrRealTime) {
  auto& panel = CreateWidget<Panel>(world, "p");
  TweenRunner& tw = TweenRunnerOf(panel.gameObject());
  int done = 0;
  TweenSpec fade;
  fade.property = TweenProperty::Alpha;
  fade.from = 0.0f;
  fade.to = 1.0f;
  fade.duration = 0.5f;
  tw.Play(fade, [&done] { ++done; });
  EXPECT_FLOAT_EQ(panel.alpha, 0.0f) << "the start value is written at once";

  TweenSpec grow;
  grow.property = TweenProperty::Scale;
  grow.from = 1.0f;
  grow.to = 2.0f;
  grow.duration = 0.5f;
  grow.unscaled = true;
  tw.Play(grow);

  world.SetTimeScale(0.0f);  // paused: only the unscaled tween moves
  // 15 frames are 0.25 s, half of the unscaled tween's duration, so the scale is halfway from 1 to
  // 2 while the fade has not moved.
  loop.RunFrames(15);
  EXPECT_FLOAT_EQ(panel.alpha, 0.0f);
  EXPECT_NEAR(panel.rect.scale.x, 1.5f, 1e-4);
  world.SetTimeScale(1.0f);
  // Another 0.25 s brings the fade to its own halfway point and the unscaled tween to its end.
  loop.RunFrames(15);
  EXPECT_NEAR(panel.alpha, 0.5f, 1e-4);
  EXPECT_NEAR(panel.rect.scale.x, 2.0f, 1e-4);
  // The fade needs only 15 of these 30 frames; the rest show that its callback does not fire
  // again.
  loop.RunFrames(30);
  EXPECT_FLOAT_EQ(panel.alpha, 1.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tw.Busy());

  // A delayed custom tween, and a kill that completes it.
  float value = -1;
  TweenSpec custom;
  custom.property = TweenProperty::Custom;
  custom.from = 10.0f;
  custom.to = 20.0f;
  custom.delay = 1.0f;
  custom.duration = 1.0f;
  // The setter writes to a local variable by reference, so that variable has to outlive the tween.
  custom.setter = [&value](float v) { value = v; };
  auto id = tw.Play(custom, [&done] { ++done; });
  // 0.5 s lies within the 1 s delay. The change from -1 to 10 shows that the setter has already
  // been called with the start value.
  loop.RunFrames(30);
  EXPECT_FLOAT_EQ(value, 10.0f) << "held at the start during the delay";
  // With true, the kill jumps to the end value and runs the callback, taking done from 1 to 2.
  tw.Kill(id, true);
  EXPECT_FLOAT_EQ(value, 20.0f);
  EXPECT_EQ(done, 2);
}

TEST_F(TweenFixture, TransitionsRestartFromTheirStart) {
  auto& root = CreateWidget<Panel>(world, "popup");
  auto& box = CreateWidget<Panel>(world, "box", &root.gameObject());
  auto& ts = root.gameObject().AddComponent<Transitions>();
  TweenSpec scale;
  scale.property = TweenProperty::Scale;
  // Names the child that this tween acts on; the fade below sets no target and so acts on the
  // root, which owns the transitions.
  scale.target = "box";
  scale.from = 0.7f;
  scale.to = 1.0f;
  scale.duration = 0.4f;
  scale.easing = Easing::OutBounce;
  TweenSpec fade;
  fade.property = TweenProperty::Alpha;
  fade.from = 0.0f;
  fade.to = 1.0f;
  fade.duration = 0.2f;
  ts.Set("open", {scale, fade});

  int opened = 0;
  ASSERT_TRUE(ts.Play("open", [&opened] { ++opened; }));
  loop.RunFrames(12);  // 0.2 s: the fade is done, the bounce is halfway
  EXPECT_NEAR(root.alpha, 1.0f, 1e-4);
  // Halfway through its 0.4 s the bounce has an eased progress of 0.765625, which makes the scale
  // 0.7 + 0.3 * 0.765625, about 0.93.
  EXPECT_NEAR(box.rect.scale.x, 0.7f + 0.3f * Ease(Easing::OutBounce, 0.5f), 1e-3);
  EXPECT_TRUE(ts.IsPlaying("open"));
  // The callback waits for the longest tween, so the finished fade alone does not trigger it.
  EXPECT_EQ(opened, 0);

  // Played again mid-way: back to the start, and only the new run completes.
  ASSERT_TRUE(ts.Play("open", [&opened] { opened += 10; }));
  // Both start values are back before another frame has run.
  EXPECT_FLOAT_EQ(box.rect.scale.x, 0.7f);
  EXPECT_FLOAT_EQ(root.alpha, 0.0f);
  loop.RunFrames(30);
  EXPECT_FLOAT_EQ(box.rect.scale.x, 1.0f);
  // The second callback adds 10 and the first adds 1, so 11 would mean that the abandoned run had
  // completed as well.
  EXPECT_EQ(opened, 10);
  EXPECT_FALSE(ts.IsPlaying("open"));

  int empty = 0;
  ts.Set("none", {});
  ts.Play("none", [&empty] { ++empty; });
  EXPECT_EQ(empty, 1) << "an empty transition completes at once";
  EXPECT_FALSE(ts.Play("missing"));
}

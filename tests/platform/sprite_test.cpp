// Sprite state: the strike pose falls back to idle, the body moves its object, one-shot
// animations end on game time.
#include <gtest/gtest.h>

#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/sprite.h"
#include "platform/wall_clock.h"

using namespace dd::platform;

namespace {
// The order of the members matters: the world is given pointers to the three services and the loop
// refers to the world, so each is built after what it uses and destroyed before it.
struct Stage {
  Random random{1};
  ManualWallClock wall;
  MemorySettingsStore store;
  World world{WorldServices{&random, &wall, &store}};
  FrameLoop loop{world};
};
}  // namespace

TEST(Sprite, PosesAndBody) {
  Stage s;
  GameObject& o = s.world.CreateObject("Miner");
  o.localPosition = {1.0f, 2.0f, 3.0f};
  auto& anim = o.AddComponent<CharacterAnimator>();
  auto& body = o.AddComponent<Body2D>();

  EXPECT_TRUE(anim.IsPlaying(CharacterAnimator::Pose::Idle));
  anim.Play(CharacterAnimator::Pose::Run);
  EXPECT_TRUE(anim.DustOn()) << "walking kicks up dust";
  anim.SetDust(false);
  anim.Play(CharacterAnimator::Pose::Strike);
  s.loop.RunFrames(10);  // 0.167 s
  EXPECT_TRUE(anim.IsPlaying(CharacterAnimator::Pose::Strike));
  // Twenty frames make 0.333 s, so the strike has to end somewhere between 0.167 s and that.
  s.loop.RunFrames(10);
  EXPECT_TRUE(anim.IsPlaying(CharacterAnimator::Pose::Idle)) << "a strike is a one-shot";
  anim.Play(CharacterAnimator::Pose::Death);
  s.loop.RunFrames(60);
  EXPECT_TRUE(anim.IsPlaying(CharacterAnimator::Pose::Death)) << "other poses stay";

  body.velocity = {3.0f, 4.0f};
  body.MovePosition({5.0f, -1.0f});
  // The move sets x and y but keeps the object's z of 3, and it also stops the body by clearing
  // its velocity.
  EXPECT_EQ(o.WorldPosition(), (Vec3{5.0f, -1.0f, 3.0f}));
  EXPECT_EQ(body.Position(), (Vec2{5.0f, -1.0f}));
  EXPECT_EQ(body.velocity, (Vec2{}));
}

TEST(Sprite, OneShotAnimationEndsOnGameTime) {
  Stage s;
  GameObject& o = s.world.CreateObject("Title");
  auto& anim = o.AddComponent<OneShotAnimation>();
  anim.duration = 1.0;
  o.SetActive(false);
  anim.Restart();
  EXPECT_TRUE(o.ActiveSelf());
  s.world.SetTimeScale(0.0f);
  // Two seconds of frames, twice the duration, yet no game time passes at scale 0.
  s.loop.RunFrames(120);
  EXPECT_TRUE(anim.Playing()) << "a paused game holds it";
  s.world.SetTimeScale(1.0f);
  // One frame more than the 60 that make up a second, so rounding in the summed steps cannot leave
  // the animation just short of its end.
  s.loop.RunFrames(61);
  EXPECT_FALSE(anim.Playing());
  EXPECT_FALSE(o.ActiveSelf());
  anim.Restart();
  EXPECT_EQ(anim.Restarts(), 2);
}

// The camera fit component: the field of view it writes and its one-time event.
#include "framework/camera_adjust.h"

#include <gtest/gtest.h>

#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/wall_clock.h"

namespace dd::framework {
namespace {

// Runs the fit component on a one-camera world for two frames, then checks the scale, the
// resulting field of view and when its listeners are called.
TEST(CameraAdjust, ScalesTheFieldOfViewOnceAndTellsLateListeners) {
  platform::Random random{1};
  platform::ManualWallClock wall;
  platform::World world{platform::WorldServices{&random, &wall, nullptr}};
  auto& obj = world.CreateObject("Camera");
  obj.AddComponent<SCamera>().fieldOfView = 40.0f;
  auto& fit = obj.AddComponent<SCameraAdjust>();
  fit.screenSize = [] { return std::pair<int, int>{1080, 2400}; };
  EXPECT_EQ(SCameraAdjust::instance(), &fit);
  int early = 0, late = 0;
  int key = 0;
  fit.listener.OnFieldOfViewUpdate(&key, [&] { ++early; });
  platform::FrameLoop(world).RunFrames(2);
  // 2400 / 1080 is 2.222, which is 1.25 times the 1.778 of a 16:9 shape, so 40 degrees become 50.
  // A second scaling in the second frame would give 62.5.
  EXPECT_FLOAT_EQ(fit.fixScale, 1.25f);
  EXPECT_FLOAT_EQ(obj.GetComponent<SCamera>()->fieldOfView, 50.0f);
  EXPECT_EQ(early, 1);
  fit.listener.OnFieldOfViewUpdate(&key, [&] { ++late; });
  EXPECT_EQ(late, 1);
}

}  // namespace
}  // namespace dd::framework

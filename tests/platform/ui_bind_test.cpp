// Signals bound to a component through a handle: they reach the component while it lives, pass
// or drop the signal's arguments, and do nothing once it is destroyed.
#include <gtest/gtest.h>

#include <vector>

#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui/bind.h"
#include "platform/ui/widgets.h"
#include "platform/wall_clock.h"

using namespace dd::platform;
using namespace dd::platform::ui;

namespace {

// Counts into storage outside itself, so a call after destruction is seen (and, under the
// address sanitizer, a call into freed memory fails the run).
class Screen : public Component {
 public:
  explicit Screen(std::vector<float>* calls) : calls_(calls) {}
  void OnClickOk() { calls_->push_back(1.0f); }
  void OnVolume(float v) { calls_->push_back(v); }

 private:
  std::vector<float>* calls_;
};

struct BindFixture : ::testing::Test {
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  std::vector<float> calls;
  Screen& screen = world.CreateObject("Screen").AddComponent<Screen>(&calls);
  Button& ok = CreateWidget<Button>(world, "OkBtn");
  Slider& volume = CreateWidget<Slider>(world, "VolumeSlider");
};

}  // namespace

TEST_F(BindFixture, ReachesTheComponentWithOrWithoutTheSignalsArguments) {
  ASSERT_TRUE(BindClick(&ok, screen, &Screen::OnClickOk));
  BindSignal(volume.onValueChanged, screen, &Screen::OnVolume);
  BindSignal(volume.onValueChanged, screen, &Screen::OnClickOk);  // the value left out
  BindSignal(volume.onValueChanged, screen, [](Screen& s, float v) { s.OnVolume(v * 2); });

  EXPECT_TRUE(ok.Click());
  volume.SetValue(0.25f);
  EXPECT_EQ(calls, (std::vector<float>{1.0f, 0.25f, 1.0f, 0.5f}));

  EXPECT_FALSE(BindClick(static_cast<Button*>(nullptr), screen, &Screen::OnClickOk));
}

TEST_F(BindFixture, DestroyedComponentsCallbacksDoNothing) {
  BindClick(&ok, screen, &Screen::OnClickOk);
  BindSignal(volume.onValueChanged, screen, [](Screen& s, float v) { s.OnVolume(v); });

  // Within the frame of the destruction, and after the component is gone from memory.
  world.Destroy(screen);
  EXPECT_TRUE(ok.Click());
  volume.SetValue(0.5f);
  world.Step(1.0 / 60.0);
  EXPECT_TRUE(ok.Click());
  volume.SetValue(0.75f);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(ok.onClick.Size(), 1u) << "the subscription stays; it just does nothing";
}

// The rating guides' schedule and the toasts' replacement rule.
#include "account/user_login_obj.h"

#include <gtest/gtest.h>

#include "account/login_tips.h"
#include "account/player_prefs_mgr.h"
#include "framework/dialog.h"
#include "framework/load_manager.h"
#include "framework/player.h"
#include "framework/util.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/ui/ui_root.h"
#include "platform/wall_clock.h"

namespace dd::account {
namespace {

// Checks when rating guides are scheduled and which toast gives way when a third appears. The
// fixture turns both kinds of guide on through static flags, binds the gateway to a memory store
// and only then creates the login component. Tests swap guide settings on that live component,
// call OpenGuide or run frames, and read its counter of scheduled guides. Counts and store jumps
// carry over from one step to the next within a test. The toast test builds its own world and
// dialog manager.
struct Guides : ::testing::Test {
  Guides() {
    framework::Util::GameName = "G";
    framework::Util::LevelGuideOpen = true;
    framework::Util::GameDurationOpen = true;
    // The bootstrap's wake-up runs the player's one-time start-up on this world.
    player.SetPrefs(&PlayerPrefsMgr::Gateway());
    PlayerPrefsMgr::Bind(store, [] {});
    boot = &world.CreateObject("UserLoginObj").AddComponent<UserLoginObj>();
  }
  ~Guides() override {
    // These flags are static and outlive the fixture, so they are switched off again for the tests
    // that follow in the same process.
    framework::Util::LevelGuideOpen = false;
    framework::Util::GameDurationOpen = false;
    PlayerPrefsMgr::Unbind();
  }
  // Runs finished runs; the runs after which a guide was scheduled.
  std::vector<int> Runs(int n) {
    std::vector<int> at;
    for (int i = 1; i <= n; ++i) {
      // The counter is compared around each call, so the result lists run numbers starting at 1,
      // such as 3, 6 and 9 for an interval of 3.
      int before = boot->scheduledGuides;
      boot->OpenGuide(GuideConfigKey::LevelGuideOpen, false);
      if (boot->scheduledGuides != before) at.push_back(i);
    }
    return at;
  }

  platform::Random random{1};
  platform::ManualWallClock wall;
  platform::MemorySettingsStore store;
  platform::World world{platform::WorldServices{&random, &wall, &store}};
  framework::SPlayer player;
  UserLoginObj* boot = nullptr;
};

TEST_F(Guides, LevelGuideEveryIntervalUpToItsNumber) {
  // The first number is the interval in runs and the second the limit, where -1 sets no limit. The
  // count is kept when the settings are replaced, which is why the next document, with a limit of
  // 2, shows nothing.
  boot->levelGuide = LevelGuideConfigData{3, -1, 0, 0};
  EXPECT_EQ(Runs(9), (std::vector<int>{3, 6, 9}));
  boot->levelGuide = LevelGuideConfigData{1, 2, 0, 0};
  EXPECT_EQ(Runs(5).size(), 0u) << "three already shown, the limit is two";
}

TEST_F(Guides, JumpingToTheStoreStopsGuidesByTheirRule) {
  // Never jumped from a play-time guide: a level document with JumpToClose 1 shows nothing.
  boot->levelGuide = LevelGuideConfigData{1, -1, 0, 1};
  EXPECT_TRUE(Runs(3).empty());
  // After the store button on a level guide, JumpToClose 2 stops further level guides.
  boot->levelGuide = LevelGuideConfigData{1, -1, 0, 0};
  EXPECT_EQ(Runs(1).size(), 1u);
  boot->OnStoreButton();
  boot->levelGuide = LevelGuideConfigData{1, -1, 0, 2};
  EXPECT_TRUE(Runs(3).empty());
  // ... and a play-time document with JumpToClose 1 stops the play-time guides.
  boot->durationGuide = GameDurationGuideConfigData{60, -1, 1};
  // The level guide above has already raised the counter, so the check compares with this value
  // and not with zero.
  int before = boot->scheduledGuides;
  boot->OpenGuide(GuideConfigKey::GameDurationOpen, false);
  EXPECT_EQ(boot->scheduledGuides, before);
}

TEST_F(Guides, PlayTimeClockNeedsTenSeconds) {
  // An interval of 9 is below the minimum, so twelve seconds of frames at 60 a second schedule
  // nothing.
  boot->durationGuide = GameDurationGuideConfigData{9, -1, 0};
  boot->OpenGameDurationGuideConTime();
  platform::FrameLoop loop(world);
  loop.RunFrames(60 * 12);
  EXPECT_EQ(boot->scheduledGuides, 0);
  // Ten is the smallest interval accepted. Eleven seconds cover it once but not twice, so one
  // guide is expected.
  boot->durationGuide = GameDurationGuideConfigData{10, 1, 0};
  boot->OpenGameDurationGuideConTime();
  loop.RunFrames(60 * 11);
  EXPECT_EQ(boot->scheduledGuides, 1);
  EXPECT_EQ(boot->guideIntervalGameDurationGuide(), 1);
}

TEST(Toasts, AThirdToastPushesTheSecondOut) {
  platform::Random random{1};
  platform::ManualWallClock wall;
  platform::MemorySettingsStore store;
  platform::World world{platform::WorldServices{&random, &wall, &store}};
  framework::LoadManager::instance().SetAssetRoot(DD_ASSET_DIR);
  framework::LoadManager::instance().ConnectToolkit();
  framework::SPlayer player;
  framework::SDialogManager manager{&player};
  auto& root = world.CreateObject("UIRoot");
  root.AddComponent<platform::ui::UiRoot>();
  manager.SetRoot(root);
  LoginBigTips::ShowTips("one");
  LoginBigTips::ShowTips("two");
  auto live = LoginBigTips::LiveTips();
  ASSERT_EQ(live.size(), 2u);
  LoginBigTips::ShowTips("three");
  // The list is read again because the earlier one may still name the toast that was pushed out.
  live = LoginBigTips::LiveTips();
  ASSERT_EQ(live.size(), 2u);
  auto text = [](platform::GameObject* o) { return o->FindDescendant("title")->GetComponent<platform::ui::Text>()->GetText(); };
  // The oldest toast stays and the newer of the two gives way, so "one", "two" and then "three"
  // leaves "one" and "three".
  EXPECT_EQ(text(live[0]), "one");
  EXPECT_EQ(text(live[1]), "three");
  platform::FrameLoop loop(world);
  loop.RunFrames(60 * 2);
  EXPECT_TRUE(LoginBigTips::LiveTips().empty());
}

}  // namespace
}  // namespace dd::account

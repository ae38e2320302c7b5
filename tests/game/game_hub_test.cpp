// The hub: manager lookup, the start sequence and the two one-second clocks.
#include <gtest/gtest.h>

#include "game/home_manager.h"
#include "game/miner_debug.h"
#include "platform/log.h"
#include "platform/ui/widgets.h"
#include "game/support/game_fixture.h"

using namespace dd;
using namespace dd::game;

// The ASSERT on GM::_ comes before the other checks because each of them dereferences that static
// pointer.
TEST(GameHub, ResolvesManagersAndStartsAtHome) {
  test::GameWorld g;
  g.Load();
  ASSERT_NE(GM::_, nullptr);
  EXPECT_EQ(GM::_->gameState, GameState::HOME);
  EXPECT_EQ(g.world.TargetFrameRate(), 60);
  EXPECT_TRUE(GM::_->hm.IsAlive());
  EXPECT_TRUE(GM::_->fm.Weak().expired()) << "managers not in the scene stay empty";

  auto* start = platform::ui::FindWidget<platform::ui::Button>(g.world, "GameStartBtn");
  ASSERT_NE(start, nullptr);
  // The click goes through the widget found by name, so a count of 1 also proves that the button
  // is wired to the home manager.
  EXPECT_TRUE(start->Click());
  EXPECT_EQ(GM::_->hm->startClicks, 1);
}

TEST(GameHub, NoTickBeforeTheSaveExists) {
  // A hub without a data manager waits for the save record, frame after frame.
  test::GameWorld g;
  // This scene holds a lone GM object, so no save record exists while the hub's start routine
  // waits.
  g.world.RegisterScene("HubOnly", [](platform::World& w) { w.CreateObject("GM").AddComponent<GM>(); });
  g.world.LoadScene("HubOnly");
  g.RealSeconds(5);
  ASSERT_NE(GM::_, nullptr);
  EXPECT_FALSE(GM::_->Started());
  EXPECT_EQ(GM::_->GameClockTicks(), 0);
  EXPECT_EQ(GM::_->RealClockTicks(), 0);

  // Once the data manager appears, the clocks start.
  g.world.CreateObject("DM").AddComponent<DM>();
  // One frame is enough for the waiting routine to notice the record, so the two seconds that
  // follow give exactly 2 ticks.
  g.Frames(1);
  EXPECT_TRUE(GM::_->Started());
  g.RealSeconds(2);
  EXPECT_EQ(GM::_->GameClockTicks(), 2);
  EXPECT_EQ(GM::_->RealClockTicks(), 2);
}

TEST(GameHub, GameClockFollowsTheTimeScaleAndRealClockDoesNot) {
  test::GameWorld g;
  g.Load();
  g.Frames(1);  // the start routine sees the save and starts the clocks
  GM* gm = GM::_;
  g.RealSeconds(3);
  EXPECT_EQ(gm->GameClockTicks(), 3);
  EXPECT_EQ(gm->RealClockTicks(), 3);

  // At scale 0 the game clock stays at 3, while the real clock goes from 3 to 3 + 4 = 7.
  g.world.SetTimeScale(0.0f);  // paused
  g.RealSeconds(4);
  EXPECT_EQ(gm->GameClockTicks(), 3);
  EXPECT_EQ(gm->RealClockTicks(), 7);

  // Five real seconds at scale 2 are ten game seconds: 3 + 10 = 13 game ticks against 7 + 5 = 12
  // real ones.
  g.world.SetTimeScale(2.0f);  // a time piece at double speed
  g.RealSeconds(5);
  EXPECT_EQ(gm->GameClockTicks(), 13);
  EXPECT_EQ(gm->RealClockTicks(), 12);
}

TEST(GameHub, SceneReloadMakesANewHubAndKeepsTheRecord) {
  test::GameWorld g;
  g.Load();
  g.Frames(1);
  DB* db = DM::_->DB();
  db->statusDB.SetOreTicket(7);
  // A handle is kept instead of a raw pointer because it can still be asked whether its manager
  // lives after the reload has destroyed it.
  platform::Handle<HomeManager> oldHome = GM::_->hm;
  g.world.LoadScene(kGameSceneName);
  g.Frames(1);
  EXPECT_FALSE(oldHome.IsAlive()) << "a manager of the old scene reads as gone";
  ASSERT_NE(GM::_, nullptr);
  EXPECT_TRUE(GM::_->hm.IsAlive());
  EXPECT_EQ(DM::_->DB(), db) << "the data manager survives and keeps the record";
  EXPECT_EQ(DM::_->DB()->statusDB.OreTicket(), 7);
  EXPECT_EQ(g.world.Find("DM"), &DM::_->gameObject()) << "the reload's second copy removed itself";
}

TEST(GameHub, GainBonusReadsTheRebirthUpgrade) {
  test::GameWorld g;
  g.Load();
  DB* db = DM::_->DB();
  db->rebornDB.upgIncOrePer.Lv = 5;  // +50 %
  // With +50 % a gain of 10 becomes 15, and the automatic 10 after it brings the stored total to
  // 25.
  EXPECT_EQ(db->statusDB.SetRscArr(0, 10, false), 15);
  EXPECT_EQ(db->statusDB.SetRscArr(0, 10, true), 10) << "automatic mining adds unchanged";
  EXPECT_EQ(db->statusDB.RscArr()[0], 25);
}

TEST(MinerDebugTest, WritesOnlyInDebugModeButWarningsAlways) {
  test::GameWorld quiet;
  quiet.Load();
  {
    platform::LogCapture log;
    MinerDebug::Log("hello");
    MinerDebug::LogError("bad");
    MinerDebug::LogWarning("careful");
    EXPECT_FALSE(log.Contains("hello"));
    EXPECT_FALSE(log.Contains("bad"));
    EXPECT_TRUE(log.Contains("careful"));
  }
  DM::_->IsDebugMode = true;
  // The first capture ended with its block, so this one holds just the calls made in debug mode.
  platform::LogCapture log;
  MinerDebug::Log("hello");
  MinerDebug::LogError("bad");
  EXPECT_TRUE(log.Contains("hello"));
  EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
}

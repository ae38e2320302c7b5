// The headless player: twenty runs through the screens, and the save they leave.
#include <gtest/gtest.h>

#include "game/autoplay.h"
#include "game/save/db_json.h"
#include "game/support/run_fixture.h"

using namespace dd;
using namespace dd::game;

TEST(Autoplay, TwentyRunsFinishAndLeaveASaveThatLoads) {
  // Both values outlive the block below, so the first world is destroyed before the second one is
  // built and the checks need nothing from it.
  std::string text;
  DB played;
  {
  test::RunWorld g(11);
  AutoplayOptions options;
  options.runs = 20;
  AutoplaySummary s = RunAutoplay(g.world, g.loop, options);
  ASSERT_TRUE(s.stuck.empty()) << s.stuck;
  ASSERT_EQ(s.runs.size(), 20u);
  EXPECT_EQ(s.ticketsPaid, 20);
  EXPECT_EQ(s.ticketsReturned, 20);
  std::int64_t chests = 0;
  for (const AutoplayRun& r : s.runs) {
    EXPECT_GE(r.floor, 2);
    // A run that ends on floor 4 adds 3, one for each floor below its last; the summary must reach
    // the same total.
    chests += r.floor - 1;
  }
  EXPECT_EQ(s.oreChests, chests);
  EXPECT_GT(s.ores[0], 0);
  EXPECT_EQ(g.state(), GameState::HOME);
  EXPECT_NE(s.Format().find("tickets paid 20, returned 20"), std::string::npos) << s.Format();

  // Quit comes before the read, so the text is what the store holds once the player has shut the
  // game down.
  g.world.SendApplicationQuit();
  text = g.store.GetString(kDbStoreKey);
  played = g.db();
  }
  DbParseResult stored = ParseDbJson(text);
  ASSERT_TRUE(stored.ok) << stored.error;
  EXPECT_EQ(stored.db, played);

  // A new start on that save finds it whole.
  test::GameWorld again;
  again.store.SetString(kDbStoreKey, text);
  again.Load();
  again.Frames(1);
  ASSERT_NE(DM::_, nullptr);
  EXPECT_EQ(*DM::_->DB(), stored.db);
}

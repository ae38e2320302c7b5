// The data manager: first start, load, save, reset, the unreadable-save backup and autosave.
#include <gtest/gtest.h>

#include "game/save/db_json.h"
#include "platform/log.h"
#include "game/support/game_fixture.h"

using namespace dd;
using namespace dd::game;

namespace {

// Counts the store's keys that begin with the backup prefix. rfind with position 0 can match only
// at the start of a key, so a key that holds the prefix further in is not counted.
int BackupKeys(const platform::SettingsStore& store) {
  int n = 0;
  for (const auto& k : store.Keys()) n += k.rfind(DM::kCorruptBackupPrefix, 0) == 0 ? 1 : 0;
  return n;
}

}  // namespace

// Values are changed on the live record, and going to the background writes them: one save,
// stamped with the fixture's clock. The saved text is then put into a second, otherwise fresh
// store, so the 9 tickets and 3 rebirths can only come from that text.
TEST(DataManager, FirstStartCreatesDefaultsAndSavesRoundTrip) {
  test::GameWorld g;
  g.store.SetString("cur_login_id", "shell-record");
  g.Load();
  DB* db = DM::_->DB();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->statusDB.OreTicket(), 5);
  EXPECT_EQ(g.store.GetString("cur_login_id"), "shell-record") << "a first start leaves the shell's keys alone";

  db->statusDB.SetOreTicket(9);
  db->rebornCnt = 3;
  g.world.SendApplicationPause(true);
  EXPECT_EQ(g.store.GetInt(kPassedTimeStoreKey), 1'750'000'000);
  EXPECT_EQ(DM::_->SaveCount(), 1);
  g.world.SendApplicationPause(false);
  EXPECT_EQ(DM::_->SaveCount(), 1) << "returning from the background does not save";

  // A new launch on the same store reads the record back.
  std::string saved = g.store.GetString(kDbStoreKey);
  test::GameWorld again;
  again.store.SetString(kDbStoreKey, saved);
  again.Load();
  EXPECT_EQ(DM::_->DB()->statusDB.OreTicket(), 9);
  EXPECT_EQ(DM::_->DB()->rebornCnt, 3);
}

// Saving first gives Reset a stored record to erase. The ticket count goes from 1 back to 5
// without another Load, so Reset also replaces the record in memory.
TEST(DataManager, ResetErasesOnlyTheGameKeys) {
  test::GameWorld g;
  g.Load();
  DM::_->DB()->statusDB.SetOreTicket(1);
  DM::_->Save();
  g.store.SetString("user_last_account", "someone");
  DM::_->Reset();
  EXPECT_FALSE(g.store.HasKey(kDbStoreKey));
  EXPECT_FALSE(g.store.HasKey(kPassedTimeStoreKey));
  EXPECT_EQ(g.store.GetString("user_last_account"), "someone");
  EXPECT_EQ(DM::_->DB()->statusDB.OreTicket(), 5);
}

// The first text is not JSON, while the other two are valid JSON whose root is no object; they
// must be treated alike. The backup's key is the prefix followed by the clock's seconds, here
// 1750000000.
TEST(DataManager, UnreadableSaveIsKeptAndANewGameStarts) {
  for (std::string bad : {"{not json", "[1, 2, 3]", "\"text\""}) {
    test::GameWorld g;
    g.store.SetString(kDbStoreKey, bad);
    g.store.SetString("user_last_id", "42");
    platform::LogCapture log;
    g.Load();
    ASSERT_NE(DM::_->DB(), nullptr) << bad;
    EXPECT_EQ(DM::_->DB()->statusDB.OreTicket(), 5) << bad;
    EXPECT_EQ(BackupKeys(g.store), 1) << bad;
    std::string key = std::string(DM::kCorruptBackupPrefix) + "1750000000";
    EXPECT_EQ(g.store.GetString(key), bad) << "the bad text is kept word for word";
    EXPECT_EQ(g.store.GetString("user_last_id"), "42");
    EXPECT_GE(log.Count(platform::LogLevel::Warning), 1) << bad;
    EXPECT_GE(g.store.SaveCount(), 1) << "the backup is committed at once";
  }
}

// Empty text holds nothing worth keeping, so unlike an unreadable save it leaves no backup key.
TEST(DataManager, EmptySaveTextIsAFirstStart) {
  test::GameWorld g;
  g.store.SetString(kDbStoreKey, "");
  g.Load();
  EXPECT_EQ(DM::_->DB()->statusDB.TreasureChest(), 5);
  EXPECT_EQ(BackupKeys(g.store), 0);
}

TEST(DataManager, SavesEveryThirtySecondsOfRealTimeEvenWhilePaused) {
  test::GameWorld g;
  g.Load();
  // With time scale 0 game time stands still, so only a timer on real time can reach the saves at
  // 30, 60 and 90 seconds.
  g.world.SetTimeScale(0.0f);
  g.RealSeconds(29);
  EXPECT_EQ(DM::_->SaveCount(), 0);
  g.RealSeconds(1);
  EXPECT_EQ(DM::_->SaveCount(), 1);
  g.RealSeconds(60);
  EXPECT_EQ(DM::_->SaveCount(), 3);
  EXPECT_TRUE(g.store.HasKey(kDbStoreKey));
}

// The end of a run saves; the automatic save then waits its whole interval from that save.
TEST(DataManager, AnyOtherSaveRestartsTheAutomaticSavesWait) {
  test::GameWorld g;
  g.Load();
  // Counted from the load: a manual save at 20 s, the automatic one at 50 s, the background save
  // at 60 s and the next automatic one at 90 s. A timer that ignored other saves would already
  // fire at 30 s.
  g.RealSeconds(20);
  DM::_->Save();
  EXPECT_EQ(DM::_->SaveCount(), 1);
  g.RealSeconds(29);
  EXPECT_EQ(DM::_->SaveCount(), 1) << "not at 30 s, right behind the other save";
  g.RealSeconds(1);
  EXPECT_EQ(DM::_->SaveCount(), 2) << "30 s after the other save";
  g.RealSeconds(10);
  g.world.SendApplicationPause(true);
  g.world.SendApplicationPause(false);
  EXPECT_EQ(DM::_->SaveCount(), 3);
  g.RealSeconds(29);
  EXPECT_EQ(DM::_->SaveCount(), 3);
  g.RealSeconds(1);
  EXPECT_EQ(DM::_->SaveCount(), 4);
}

TEST(DataManager, QuitSavesAndAFailedWriteIsReportedNotLost) {
  test::GameWorld g;
  g.Load();
  g.store.SetFailSaves(true);
  platform::LogCapture log;
  g.world.SendApplicationQuit();
  EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
  g.store.SetFailSaves(false);
  // This calls the store directly, not the data manager: the text set during the failed quit save
  // must still be held by the store.
  ASSERT_TRUE(g.store.Save()) << "the pending save goes through on the next try";
  EXPECT_TRUE(ParseDbJson(g.store.GetString(kDbStoreKey)).ok);
}

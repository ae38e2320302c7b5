// Rotating save backups: the rotation over a stepped wall clock, the fall-back from a damaged
// save, and a replaced save kept as a backup.
#include <gtest/gtest.h>

#include <set>

#include "game/save/db_json.h"
#include "game/save/save_backups.h"
#include "game/save/save_transfer.h"
#include "game/support/game_fixture.h"
#include "platform/log.h"

using namespace dd;
using namespace dd::game;

namespace {

constexpr std::int64_t kDay = SaveBackups::kDaySeconds;

std::set<std::string> BackupKeys(const platform::SettingsStore& store) {
  std::set<std::string> out;
  for (const std::string& k : store.Keys())
    if (k.rfind(kBackupKeyPrefix, 0) == 0) out.insert(k);
  return out;
}

// Carries the saved game over to the next launch's store.
void CopyStore(const platform::SettingsStore& from, platform::SettingsStore& to) {
  for (const std::string& k : from.Keys()) {
    if (k == kPassedTimeStoreKey) to.SetInt(k, from.GetInt(k));
    else to.SetString(k, from.GetString(k));
  }
}

// A played game saved once, then changed and saved again: one backup (the first save).
void PlayAndSaveTwice(test::GameWorld& g, int firstRebirths, int secondRebirths) {
  g.Load();
  DM::_->DB()->rebornCnt = firstRebirths;
  DM::_->DB()->stageDB.bestFloorArr[0] = 12;
  ASSERT_TRUE(DM::_->Save());
  g.wall.Advance(60);
  DM::_->DB()->rebornCnt = secondRebirths;
  ASSERT_TRUE(DM::_->Save());
}

}  // namespace

TEST(SaveBackups, RotationKeepsTheLastTenAndTheNewestOfEachDayOfAWeek) {
  test::GameWorld g;
  g.wall.Set(1'750'000'000 / kDay * kDay);  // midnight, so the hours below stay on their days
  const std::int64_t start = g.wall.UnixSeconds();
  g.Load();
  // Three saves a day for ten days, each a little different; every save keeps the one before.
  std::vector<std::int64_t> saveTimes;
  int n = 0;
  for (int day = 0; day < 10; ++day)
    for (int hour : {1, 10, 20}) {
      g.wall.Set(start + day * kDay + hour * 3600);
      DM::_->DB()->statusDB.SetOreTicket(++n);
      ASSERT_TRUE(DM::_->Save());
      saveTimes.push_back(g.wall.UnixSeconds());
    }
  // The backups are the saves before the last, newest first.
  std::vector<std::int64_t> backupTimes(saveTimes.rbegin() + 1, saveTimes.rend());
  std::set<std::int64_t> expected(backupTimes.begin(), backupTimes.begin() + SaveBackups::kRecentCount);
  const std::int64_t today = saveTimes.back() / kDay;
  for (std::int64_t t : backupTimes)
    if (today - t / kDay < SaveBackups::kDailyDays && t % kDay == 20 * 3600) expected.insert(t);
  ASSERT_EQ(expected.size(), 10u + 3u) << "days 3 to 5 add their evening save to the last ten";

  std::set<std::int64_t> kept;
  for (const BackupInfo& b : DM::_->Backups().List()) kept.insert(b.time);
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(BackupKeys(g.store).size(), expected.size()) << "dropped backups leave the store";
  EXPECT_EQ(DM::_->Backups().List().front().time, backupTimes.front()) << "newest first";

  // Saving what is already saved keeps nothing new; the list survives a new launch.
  const std::size_t before = DM::_->Backups().List().size();
  const std::string newest = DM::_->Backups().List().front().key;
  g.wall.Advance(30);
  ASSERT_TRUE(DM::_->Save());
  EXPECT_EQ(DM::_->Backups().List().size(), before);
  EXPECT_EQ(DM::_->Backups().List().front().key, newest);
  SaveBackups again;
  again.Load(g.store);
  ASSERT_EQ(again.List().size(), before);
  EXPECT_EQ(again.List().front().summary, DM::_->Backups().List().front().summary);
}

TEST(SaveBackups, ADamagedSaveFallsBackToTheNewestGoodBackup) {
  platform::MemorySettingsStore saved;
  {
    test::GameWorld first;
    PlayAndSaveTwice(first, 4, 5);
    ASSERT_EQ(DM::_->Backups().List().size(), 1u);
    EXPECT_EQ(DM::_->Backups().List().front().summary.rebirths, 4);
    EXPECT_EQ(DM::_->Backups().List().front().summary.bestFloors[0], 12);
    CopyStore(first.store, saved);
  }

  // The stored save gets damaged between two launches.
  for (const char* damage : {"{\"rebornCnt\": 5, \"statusDB\": {", "\x01\x02 not a save"}) {
    test::GameWorld next;
    CopyStore(saved, next.store);
    next.store.SetString(kDbStoreKey, damage);
    platform::LogCapture log;
    next.Load();
    ASSERT_NE(DM::_->DB(), nullptr);
    EXPECT_EQ(DM::_->DB()->rebornCnt, 4) << "the newest good backup is played";
    EXPECT_EQ(DM::_->DB()->stageDB.bestFloorArr[0], 12);
    EXPECT_FALSE(DM::_->LoadNotice().empty()) << "the player is told";
    EXPECT_EQ(next.store.GetString(std::string(DM::kCorruptBackupPrefix) + "1750000000"), damage)
        << "the bad text is kept as before";
    // The next save keeps no backup of the bad text.
    ASSERT_TRUE(DM::_->Save());
    for (const BackupInfo& b : DM::_->Backups().List()) EXPECT_NE(next.store.GetString(b.key), damage);
    EXPECT_EQ(DM::_->Backups().List().size(), 1u);
  }

  // Without a good backup a new game starts, as before.
  test::GameWorld bare;
  bare.store.SetString(kDbStoreKey, "{broken");
  bare.Load();
  EXPECT_EQ(DM::_->DB()->rebornCnt, 0);
  EXPECT_TRUE(DM::_->LoadNotice().empty());
}

TEST(SaveBackups, RestoreAndImportKeepTheReplacedSaveAsABackup) {
  test::GameWorld g;
  PlayAndSaveTwice(g, 1, 2);
  const std::string oldKey = DM::_->Backups().List().front().key;
  const std::string oldText = g.store.GetString(oldKey);
  const std::string exported = ExportLine(*DM::_->DB());  // the game with 2 rebirths

  // Unsaved progress since the last save belongs to the game that is replaced.
  DM::_->DB()->rebornCnt = 3;
  g.wall.Advance(60);
  int announced = 0;
  std::string why;
  ASSERT_TRUE(DM::_->ReplaceFromText(oldText, &why, [&] { ++announced; })) << why;
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(DM::_->DB()->rebornCnt, 1) << "the backup is played";
  ASSERT_GE(DM::_->Backups().List().size(), 2u);
  const BackupInfo& replaced = DM::_->Backups().List().front();
  EXPECT_EQ(replaced.summary.rebirths, 3) << "the game as it stood is the newest backup";
  EXPECT_EQ(ParseDbJson(g.store.GetString(replaced.key)).db.rebornCnt, 3);
  EXPECT_EQ(ParseDbJson(g.store.GetString(kDbStoreKey)).db.rebornCnt, 1) << "the store holds the restored save";
  EXPECT_FALSE(g.store.HasPendingChanges()) << "committed at once";

  g.wall.Advance(60);
  ASSERT_TRUE(ImportSaveLine(*DM::_, exported, &why)) << why;
  EXPECT_EQ(DM::_->DB()->rebornCnt, 2);
  EXPECT_EQ(DM::_->Backups().List().front().summary.rebirths, 1) << "the restored game became a backup";
}

TEST(SaveBackups, ATextLikeTheNewestIsNotKeptTwice) {
  platform::MemorySettingsStore store;
  SaveBackups backups;
  const std::int64_t day = 1'750'000'000;
  // The last ten saves of one day, each different.
  for (int i = 0; i < SaveBackups::kRecentCount; ++i)
    ASSERT_TRUE(backups.Add(store, "save " + std::to_string(i), day + i, {}, day + i));
  const std::vector<BackupInfo> before = backups.List();
  // The newest again, as restoring it or saving an unchanged game would: nothing is added, so
  // no older distinct backup is rotated out.
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(backups.Add(store, "save 9", day + 100 + i, {}, day + 100 + i));
  ASSERT_EQ(backups.List().size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(backups.List()[i].key, before[i].key);
  EXPECT_EQ(BackupKeys(store).size(), before.size());
  EXPECT_TRUE(backups.Add(store, "save 10", day + 200, {}, day + 200)) << "a different text is kept";
}

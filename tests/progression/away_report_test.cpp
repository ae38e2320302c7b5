// "While you were away": the pop-up reports exactly what the catch-ups granted, and a scene
// reload in the same launch grants and reports nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/assets.h"
#include "game/save/db_json.h"
#include "game/save/launch_offline_time.h"
#include "platform/ui/package.h"
#include "progression/away_report.h"
#include "progression/support/progression_fixture.h"
#include "progression/time_piece_manager.h"

using namespace dd;
using namespace dd::game;

namespace {

// Starts a world from a save whose closing time lies a chosen number of seconds in the past, then
// compares what the report claims with what the save really gained. AwayWorld writes the save and
// the time stamp before the start, so the catch-up has run by the time a test looks. The helpers
// look objects up by name on each call, so they also work after a scene reload. The last test
// needs no world and reads the layout package alone.
AwayReportManager* Away(test::ProgressionWorld& g) {
  platform::GameObject* o = g.world.FindAny("AwayReportManager");
  return o ? o->GetComponent<AwayReportManager>() : nullptr;
}

// A window that is missing from the scene counts as not shown, just like an inactive one.
bool WindowShown(test::ProgressionWorld& g) {
  platform::GameObject* o = g.world.FindAny(away_ui::kWindow);
  return o != nullptr && o->ActiveSelf();
}

// A save with ore 1 automatic mining at level 100 and 3 tickets, closed `away` seconds ago.
struct AwayWorld : test::ProgressionWorld {
  // The constructor writes these amounts into the save, and the tests subtract them again to get
  // what was granted.
  int ticketsBefore = 3;
  int timePiecesBefore = 100;
  explicit AwayWorld(std::int64_t away) : ProgressionWorld(false) {
    DB saved;
    saved.Init(true);
    saved.autoMiningDB.saveDts[0].Lv = 100;
    saved.autoMiningDB.saveDts[0].CurStorage = 50;
    saved.stageDB.bestFloorArr[0] = 3;  // 300 ore a batch
    saved.statusDB.SetOreTicket(ticketsBefore);
    saved.timePieceDB.curStorage = timePiecesBefore;
    store.SetString(kDbStoreKey, DbToJsonText(saved));
    // The stamp is taken from the world's own clock, and both store entries must be in place
    // before StartAndSettle loads them.
    store.SetInt(kPassedTimeStoreKey, static_cast<std::int32_t>(wall.UnixSeconds() - away));
    StartAndSettle();
    Seconds(2);
  }
};

}  // namespace

TEST(AwayReport, ShowsExactlyWhatWasGranted) {
  // 310 seconds away give five batches and five tickets; the odd 10 seconds add nothing to either.
  AwayWorld g(5 * 60 + 10);
  AwayReportManager* m = Away(g);
  ASSERT_NE(m, nullptr);
  const AwayReport& r = m->Report();
  EXPECT_EQ(r.awaySeconds, 5 * 60 + 10);
  // Five batches of 300 ore went into the storage that held 50.
  EXPECT_EQ(r.mined[0], g.db().autoMiningDB.saveDts[0].CurStorage - 50);
  EXPECT_EQ(r.mined[0], 5 * 300);
  EXPECT_EQ(r.tickets, g.db().statusDB.OreTicket() - g.ticketsBefore);
  EXPECT_EQ(r.tickets, 5);
  ASSERT_NE(GM::_->tpm.Get(), nullptr);
  EXPECT_EQ(r.timePieces, GM::_->tpm.Get()->curStorage - g.timePiecesBefore);
  EXPECT_GT(r.timePieces, 0);
  EXPECT_TRUE(m->Shown());
  EXPECT_TRUE(WindowShown(g));
  const std::string body = g.TextOf(away_ui::kBodyTxt);
  EXPECT_NE(body.find("+1500"), std::string::npos) << body;
  EXPECT_NE(body.find("+5"), std::string::npos) << body;

  EXPECT_TRUE(g.Tap(away_ui::kCloseBtn));
  EXPECT_FALSE(WindowShown(g));
}

TEST(AwayReport, AReloadGrantsAndReportsNothingMore) {
  // Both amounts are read after the launch has paid its catch-up, so any second grant on reload
  // would show as a difference.
  AwayWorld g(10 * 60);
  const int storage = g.db().autoMiningDB.saveDts[0].CurStorage;
  const int tickets = g.db().statusDB.OreTicket();
  g.world.LoadScene(kGameSceneName);
  g.Frames(1);
  g.Seconds(2.5);
  EXPECT_EQ(g.db().autoMiningDB.saveDts[0].CurStorage, storage);
  EXPECT_EQ(g.db().statusDB.OreTicket(), tickets);
  AwayReportManager* m = Away(g);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->Report().Any());
  EXPECT_FALSE(m->Shown());
  EXPECT_FALSE(WindowShown(g));
}

TEST(AwayReport, NoPopUpWithoutTimeAway) {
  // The manager must exist, so that the two checks below fail to find a pop-up because of the
  // short 20 seconds.
  AwayWorld g(20);
  ASSERT_NE(Away(g), nullptr);
  EXPECT_FALSE(Away(g)->Shown());
  EXPECT_FALSE(WindowShown(g));
}

TEST(AwayReport, EveryLookedUpNameIsInTheLayout) {
  platform::ui::PackageLibrary lib(AssetDir() / "ui");
  const std::vector<std::string> nodes = lib.NodeNames(away_ui::kPackage, away_ui::kWindow);
  // Stopping here prints the library's own error instead of one failure per name.
  ASSERT_FALSE(nodes.empty()) << lib.LastError();
  for (const char* name : {away_ui::kWindow, away_ui::kCloseBtn, away_ui::kOkBtn, away_ui::kTimeTxt, away_ui::kBodyTxt,
                           away_ui::kTitleTxt})
    EXPECT_NE(std::find(nodes.begin(), nodes.end(), name), nodes.end()) << name;
}

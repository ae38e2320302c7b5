// The device clock set back and forward around launches: time away counts from the latest time
// the game has seen, so ore tickets, automatic mining, time pieces and the fame supply timer
// pay only the real time away, never the same hours twice, and a clock behind the last save is
// told to the player once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "game/save/launch_offline_time.h"
#include "progression/away_report.h"
#include "progression/time_piece_manager.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;

namespace {

constexpr std::int64_t kHour = 3600;

void CopyStore(const platform::SettingsStore& from, platform::SettingsStore& to) {
  for (const std::string& k : from.Keys()) {
    if (k == kPassedTimeStoreKey || k == kClockBehindToldKey) to.SetInt(k, from.GetInt(k));
    else to.SetString(k, from.GetString(k));
  }
}

// What one launch counted for the time away, and whether it told of the clock.
struct Launch {
  std::int64_t awaySeconds = 0;
  AwayReport granted;
  bool toldClockBehind = false;
  std::vector<bool> fameClaims;
};

// Launches the game on `store` with the device clock at `deviceNow`, plays `playSeconds` of
// real time (the device clock moving with it) and quits, which saves.
Launch Play(platform::MemorySettingsStore& store, std::int64_t deviceNow, double playSeconds) {
  auto g = std::make_unique<test::ProgressionWorld>(/*loaded=*/false);
  CopyStore(store, g->store);
  g->wall.Set(deviceNow);
  g->StartAndSettle();
  Launch out;
  if (auto* o = g->world.FindAny(kLaunchOfflineTimeObject)) out.awaySeconds = o->GetComponent<LaunchOfflineTime>()->seconds;
  if (auto* o = g->world.FindAny("AwayReportManager")) out.granted = o->GetComponent<AwayReportManager>()->Report();
  out.toldClockBehind = g->Shown(away_ui::kWindow) && g->TextOf(away_ui::kBodyTxt).find("clock") != std::string::npos;
  // Played time moves the device clock on too.
  for (double left = playSeconds; left > 0; left -= 10) {
    g->Seconds(std::min(10.0, left));
    g->wall.Advance(static_cast<std::int64_t>(std::min(10.0, left)));
  }
  out.fameClaims = g->db().shopDB.IsAcceptFameSupplyArr;
  // Everything that fills with time is emptied before quitting, so the next launch shows what
  // it paid: the tickets, the time pieces and the automatic mining storage.
  g->stt().SetOreTicket(0);
  if (auto* tpm = GM::_->tpm.Get()) tpm->SetStorage(0);
  for (auto& row : g->amm().autoMiningArr) row.SetCurStorage(0);
  g->world.SendApplicationQuit();
  store = platform::MemorySettingsStore();
  CopyStore(g->store, store);
  return out;
}

std::int64_t Mined(const AwayReport& r) {
  std::int64_t n = 0;
  for (std::int64_t v : r.mined) n += v;
  return n;
}

}  // namespace

TEST(OfflineClock, AClockSetBackAndForthPaysOnlyTheRealTimeAwayAndIsToldOnce) {
  platform::MemorySettingsStore store;
  std::int64_t real = 1'750'000'000;
  {
    // A first game, with two fame supply claims taken; its supply timer runs for hours.
    auto g = std::make_unique<test::ProgressionWorld>(/*loaded=*/false);
    g->wall.Set(real);
    g->StartAndSettle();
    g->db().shopDB.IsAcceptFameSupplyArr[0] = true;
    g->db().shopDB.IsAcceptFameSupplyArr[1] = true;
    g->db().shopDB.fameSupplyTime = static_cast<int>(6 * kHour);
    g->world.SendApplicationQuit();
    CopyStore(g->store, store);
    real += 2;
  }
  // A fair absence of one hour: paid, nothing told.
  real += kHour;
  Launch fair = Play(store, real, 30);
  real += 30 + 2;
  EXPECT_GE(fair.awaySeconds, kHour);
  EXPECT_LE(fair.awaySeconds, kHour + 10);
  EXPECT_GT(fair.granted.tickets + Mined(fair.granted) + fair.granted.timePieces, 0) << "an hour away pays";
  EXPECT_FALSE(fair.toldClockBehind);

  // Cycles: the clock set back 8 h for a launch (and one more launch still behind), then
  // right again a minute later.
  int told = 0;
  std::vector<AwayReport> forwards;
  std::int64_t counted = 0, realAway = 0;
  constexpr int kCycles = 3;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    real += 20;
    realAway += 20;
    Launch back = Play(store, real - 8 * kHour, 5);
    real += 5 + 2;
    EXPECT_EQ(back.awaySeconds, 0) << "a clock behind the last save counts nothing";
    told += back.toldClockBehind ? 1 : 0;
    real += 20;
    realAway += 20;
    Launch stillBack = Play(store, real - 8 * kHour, 5);
    real += 5 + 2;
    EXPECT_EQ(stillBack.awaySeconds, 0);
    EXPECT_FALSE(stillBack.toldClockBehind) << "told once, not at every launch";

    real += 60;
    realAway += 60;
    Launch forward = Play(store, real, 5);
    real += 5 + 2;
    EXPECT_LE(forward.awaySeconds, 5 * 60) << "the clock put right pays the real minutes away, not the 8 hours again";
    EXPECT_FALSE(forward.toldClockBehind);
    counted += forward.awaySeconds;
    forwards.push_back(forward.granted);
    EXPECT_TRUE(forward.fameClaims[0] && forward.fameClaims[1]) << "the fame supply claims do not reopen";
  }
  EXPECT_EQ(told, kCycles) << "each set-back is told once, in the pop-up";
  // Every second counted was a real second away (the launches while behind paid none of theirs).
  EXPECT_LE(counted, realAway + kCycles * 30);

  // A real absence of 8 hours, once: what the 8 hours pay, which no launch above was paid.
  real += 8 * kHour;
  Launch away = Play(store, real, 5);
  EXPECT_GE(away.awaySeconds, 8 * kHour);
  EXPECT_FALSE(away.toldClockBehind);
  for (const AwayReport& f : forwards) {
    EXPECT_LT(f.tickets, away.granted.tickets) << "ore tickets";
    EXPECT_LT(Mined(f), Mined(away.granted)) << "automatic mining";
    EXPECT_LT(f.timePieces, away.granted.timePieces) << "time pieces";
  }
}

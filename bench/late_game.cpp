// The late-game save record shared by the save and load benchmarks.
#include "bench/late_game.h"

namespace dd::bench {

using game::DB;
using game::Enum;

// Overwrites a freshly initialised DB with fixed values, taking nothing from a clock or random
// source, so benchmarks sharing it work on the same amounts.
DB PopulatedDb() {
  DB db;
  db.Init(false);
  db.rebornCnt = 42;
  db.bestTotalFloor = 12'345;
  db.bgmVolume = 0.37f;
  db.sfxVolume = 0.81f;
  int n = 0;
  // n runs on across all three arrays, so no two cells match: 123456789, then 123457789, and so
  // on.
  for (auto* arr : {&db.statusDB.rscArr, &db.statusDB.matArr, &db.statusDB.msrArr})
    for (int& cell : *arr) cell = 123'456'789 + 1'000 * n++;
  db.statusDB.goldCoin = 98'765;
  db.statusDB.lightStone = 4'321'000;
  // Integer halves of each cap: a MaxLv of 5 would give 2.
  for (auto* u : {&db.upgradeDB.upgAttack, &db.upgradeDB.upgIncTimer, &db.transcendDB.upgIncFame})
    u->Lv = u->MaxLv / 2;
  for (auto* u : {&db.upgradeDB.upgAttackSpeed, &db.rebornDB.upgIncOrePer, &db.timePieceDB.upgIncTimeScale})
    u->Lv = u->MaxLv / 3;
  for (auto& bless : db.oreBlessDB.saveDts) {
    bless.isUnlock = true;
    bless.abilityCnt = 5;
    // push_back appends, so the list agrees with abilityCnt only if it starts empty; i = 4 adds
    // ability 12, grade 4, value 0.052.
    for (int i = 0; i < bless.abilityCnt; ++i)
      bless.abilityList.push_back({static_cast<Enum::OREBLESS_ABT>(i * 3), static_cast<Enum::GRADE>(i), 0.013f * i});
  }
  for (auto& m : db.missionDB.saveDts) m.Lv = 37;
  for (auto& p : db.proficiencyDB.saveDts) p.Exp = 9'999;
  for (auto& a : db.autoMiningDB.saveDts) a = {true, 25, 31, 777'777};
  // assign also sets the length to 8, whereas the bestFloorArr loop keeps the existing length.
  db.decoDB.IsBuyedArr.assign(8, true);
  db.stageDB.isUnlockArr.assign(8, true);
  for (int& f : db.stageDB.bestFloorArr) f = 1'371;
  db.shopDB.IsAcceptRebornSupplyArr.assign(30, true);
  return db;
}

}  // namespace dd::bench

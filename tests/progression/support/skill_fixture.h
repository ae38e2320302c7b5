// A loaded game scene with the progression screens, set up for the skills: a save prepared in
// the store before loading, a run started through the screens, and the skill manager, the
// controller and the run's managers at hand.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/mine_manager.h"
#include "game/mining_controller.h"
#include "game/ore.h"
#include "game/play_manager.h"
#include "game/save/db_json.h"
#include "game/stage_manager.h"
#include "game/status_manager.h"
#include "progression/skill_controller.h"
#include "progression/skill_manager.h"
#include "progression/skill_screens.h"
#include "progression/support/progression_fixture.h"

namespace dd::game::test {

struct SkillWorld : ProgressionWorld {
  // Loads the scene with `db` as the stored save.
  explicit SkillWorld(const DB& db, std::uint64_t seed = 1) : ProgressionWorld(false, seed) {
    store.SetString(kDbStoreKey, DbToJsonText(db));
    StartAndSettle();
  }

  // A fresh save with plenty of tickets, and the tree levels given.
  static DB Save(int attackLv = 1, int buffLv = 1, int skipLv = 1) {
    DB db;
    db.Init(true);
    db.statusDB.oreTicket = 10;
    db.skillTreeDB.attackSkillTreeLv = attackLv;
    db.skillTreeDB.buffSkillTreeLv = buffLv;
    db.skillTreeDB.skipSkillTreeLv = skipLv;
    return db;
  }

  SkillManager& skm() { return *GM::_->skm.Get(); }
  SkillController& skc() { return *GM::_->skc.Get(); }
  MineManager& mine() { return *GM::_->mnm.Get(); }
  PlayManager& play() { return *GM::_->pm.Get(); }
  StageManager& stage() { return *GM::_->stgm.Get(); }
  StatusManager& totals() { return *GM::_->sttm.Get(); }

  // Home → stage selection → the first mine → summon → play, then until the crew is on a built
  // floor.
  void StartOreRun() {
    ASSERT_TRUE(Tap("GameStartBtn"));
    ASSERT_TRUE(Tap("StgInfo1/EnterBtn"));
    ASSERT_TRUE(Tap("EmployPlayBtn"));
    ASSERT_TRUE(Tap("GachaPlayBtn"));
    ASSERT_EQ(GM::_->gameState, GameState::PLAY);
    ASSERT_TRUE(RunUntil([this] { return mine().MinerCount() > 0 && mine().BlockCount() > 0; }, 600));
  }
  // Every miner of the run has grade `g`.
  void CrewOf(Enum::GRADE g) { mine().workerGradeTbArr.assign(static_cast<std::size_t>(mine().MinerCount()), ToInt(g)); }
  int Flames() {
    int n = 0;
    for (MiningController* m : mine().Miners())
      for (auto& f : m->buffFireEFArr)
        if (auto* o = f.Get(); o && o->ActiveSelf()) ++n;
    return n;
  }
};

}  // namespace dd::game::test

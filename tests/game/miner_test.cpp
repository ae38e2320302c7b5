// The miner's state machine: target balance, bag filling, chests and crystal blocks, the
// strike rhythm and the movement step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/support/run_fixture.h"

using namespace dd;
using namespace dd::game;
using dd::game::test::RunWorld;
using Status = MiningController::Status;

namespace {

// With the defaults a miner strikes about every 1.5 s of game time and walks 0.04 units a frame at
// time scale 1, so a test spells out only the numbers it depends on.
MinerTemplate Tpl(int atk, int bag, float atkSpeed = 1.0f, float moveSpeed = 2.0f) {
  MinerTemplate t;
  t.kind = 0;
  t.nameKey = "UI_CharaName0";
  t.attackVal = atk;
  t.attackSpeed = atkSpeed;
  t.moveSpeed = moveSpeed;
  t.bagStorageSize = bag;
  t.sprite = "test";
  t.portrait = "test";
  return t;
}

// A field of hand-placed blocks and miners of one template, without a run around them.
struct Field {
  // The template list is replaced as a whole, so index 0 in Miner() can mean only this template.
  // The world is a member and is therefore built before this body runs.
  explicit Field(MinerTemplate tpl) { g.mine().goblinPrefs = {tpl}; }

  // The kind indexes the stage's ore templates, so it must be one that has an entry there. The hp
  // is given by the caller, which lets a test fix the number of strikes: 40 hp at attack 4 breaks
  // on the tenth.
  Ore& Block(Enum::RSC kind, int hp, platform::Vec3 at) {
    const StageManager& s = g.stage();
    const OreTemplate& t = s.orePrefs[static_cast<std::size_t>(ToInt(kind))];
    return Ore::Create(g.world, t, g.mine().oreGroupTf.Get(), at, hp);
  }
  Ore& Chest(int hp, platform::Vec3 at) {
    return Ore::Create(g.world, g.stage().treasureChestPref, g.mine().oreGroupTf.Get(), at, hp);
  }
  MiningController& Miner() { return *g.mine().CreateMiner(0); }

  // Each Field owns its world, so a loop that builds one per case starts again with empty stocks
  // and no blocks or miners from the case before.
  RunWorld g;
};

}  // namespace

TEST(MinerTargeting, SpreadsMinersOverTheBlocksInOrder) {
  struct Case {
    int blocks, miners;
    std::vector<int> expected;
  };
  // A new miner goes to the block with the fewest miners, and a tie goes to the block placed
  // first. With 3 blocks and 4 miners the first three take one each and the fourth returns to
  // block 0, giving 2, 1, 1.
  for (const Case& c : {Case{3, 6, {2, 2, 2}}, Case{3, 4, {2, 1, 1}}, Case{2, 5, {3, 2}}, Case{1, 3, {3}},
                        Case{4, 2, {1, 1, 0, 0}}}) {
    Field f(Tpl(1, 10));
    std::vector<Ore*> blocks;
    // The huge hit points keep the blocks whole for the whole wait, since a broken block would
    // send its miners elsewhere and change the counts.
    for (int i = 0; i < c.blocks; ++i)
      blocks.push_back(&f.Block(Enum::RSC::ORE1, 1000000, {-4.0f + 2.0f * static_cast<float>(i), 5.5f, 0.0f}));
    for (int i = 0; i < c.miners; ++i) f.Miner();
    f.g.RealSeconds(0.5);  // placed, spawned, and each has chosen its block
    std::vector<int> counts;
    for (Ore* b : blocks) counts.push_back(b->MiningCnt);
    EXPECT_EQ(counts, c.expected) << c.blocks << " blocks, " << c.miners << " miners";
    // The total must equal the sum of the per-block counts, one for each miner that holds a
    // target.
    EXPECT_EQ(f.g.mine().CurTotalMiningCnt, c.miners);
  }
}

TEST(MinerBag, StrikesFillTheBagUntilFullAndTheBlockBreaks) {
  struct Case {
    int atk, bag, hp, strikes, delivered;
  };
  // A full bag does not stop the miner: it strikes until the block breaks, and only then goes
  // home. At attack 4 the bag of 10 takes 4, 8, 12 and then no more, as 12 is past its size, while
  // the 40 hp need ten strikes. So ten strikes deliver 12. With 8 hp the block breaks after two
  // strikes and the bag goes home part full with 8.
  for (Case c : {Case{4, 10, 40, 10, 12}, Case{4, 10, 8, 2, 8}, Case{5, 10, 10, 2, 10}, Case{3, 100, 9, 3, 9}}) {
    Field f(Tpl(c.atk, c.bag));
    f.Block(Enum::RSC::ORE1, c.hp, {2.0f, 2.5f, 0.0f});
    MiningController& m = f.Miner();
    std::vector<int> bags;
    // Leading zeros are skipped and a level is noted only when it changes. The noting comes before
    // the delivery check, so the emptied bag is still recorded in the frame that ends the wait.
    ASSERT_TRUE(f.g.RunUntil([&] {
      if (!bags.empty() || m.BagStorage() > 0)
        if (bags.empty() || bags.back() != m.BagStorage()) bags.push_back(m.BagStorage());
      return f.g.stt().rscArr[0] > 0;
    }));
    EXPECT_EQ(m.StrikeCount(), c.strikes) << "atk " << c.atk << " bag " << c.bag << " hp " << c.hp;
    EXPECT_EQ(f.g.stt().rscArr[0], c.delivered) << "atk " << c.atk << " bag " << c.bag << " hp " << c.hp;
    EXPECT_EQ(f.g.play().Tally(Enum::RWD::ORE1), c.delivered);
    EXPECT_EQ(m.BagStorage(), 0);
    if (c.atk == 4 && c.bag == 10 && c.hp == 40) {
      EXPECT_EQ(bags, (std::vector<int>{4, 8, 12, 0}));
    }
  }
}

TEST(MinerBag, ChestStrikesAddNothingAndTheMinerMovesOn) {
  Field f(Tpl(4, 10));
  Ore& chest = f.Chest(8, {2.0f, 2.5f, 0.0f});
  // The wait below asks about the chest after it has been destroyed, which a handle can answer and
  // the plain reference cannot.
  platform::Handle<Ore> chestH = chest.HandleAs<Ore>();
  f.Block(Enum::RSC::ORE1, 4, {-3.0f, 4.0f, 0.0f});
  MiningController& m = f.Miner();
  int chestsBefore = f.g.stt().TreasureChest();
  ASSERT_TRUE(f.g.RunUntil([&] { return !chestH.IsAlive(); }));
  EXPECT_EQ(m.StrikeCount(), 2);
  EXPECT_EQ(m.BagStorage(), 0) << "a chest fills no bag";
  EXPECT_EQ(f.g.stt().TreasureChest(), chestsBefore + 1);
  EXPECT_EQ(f.g.play().Tally(Enum::RWD::TREASURE_CHEST), 1);
  // The miner needs one more frame after the chest breaks to choose its next target.
  f.g.Frames(1);
  EXPECT_EQ(m.status, Status::GO);
  EXPECT_NE(m.targetOre.Get(), nullptr) << "it has taken the ore block next";
  ASSERT_TRUE(f.g.RunUntil([&] { return f.g.stt().rscArr[0] > 0; }));
  EXPECT_EQ(f.g.stt().rscArr[0], 4);
  // Coming home adds no second chest: it was credited when it broke, not on delivery.
  EXPECT_EQ(f.g.play().Tally(Enum::RWD::TREASURE_CHEST), 1);
}

TEST(MinerBag, CrystalMinersGoOnWithAFullBagOreMinersGoHome) {
  struct Case {
    Enum::RSC kind;
    int trips, delivered;
  };
  // Each block fills the bag of 4 with a single strike. The ore miner carries 4 home after each
  // block, 2 trips and 8 in all. The crystal miner goes on to the second block with a full bag,
  // gains nothing from that strike, and delivers 4 in one trip.
  for (Case c : {Case{Enum::RSC::ORE1, 2, 8}, Case{Enum::RSC::CRISTAL, 1, 4}}) {
    Field f(Tpl(4, 4));
    f.Block(c.kind, 4, {2.0f, 2.5f, 0.0f});
    f.Block(c.kind, 4, {3.0f, 4.0f, 0.0f});
    MiningController& m = f.Miner();
    int cell = ToInt(c.kind);
    int trips = 0, last = 0;
    ASSERT_TRUE(f.g.RunUntil([&] {
      int now = f.g.stt().rscArr[static_cast<std::size_t>(cell)];
      if (now != last) ++trips;
      last = now;
      // Both conditions are needed, because the last block is gone while the miner is still
      // carrying its bag home.
      return f.g.mine().BlockCount() == 0 && m.status == Status::CLEARSTAGE;
    }));
    EXPECT_EQ(trips, c.trips) << "kind " << cell;
    EXPECT_EQ(f.g.stt().rscArr[static_cast<std::size_t>(cell)], c.delivered) << "kind " << cell;
    EXPECT_EQ(m.StrikeCount(), 2);
  }
}

TEST(MinerRhythm, StrikesComeOneFrameAfterArrivalThenEveryIntervalOfGameTime) {
  // An interval of 1.5 s / attack speed ends on the first frame past it.
  struct Case {
    float atkSpeed;
    int intervalFrames;
  };
  // At 60 frames a second, 1.5 s is 90 frames and the strike falls on the next one, 91. Speed 2
  // gives 45 + 1 and speed 0.5 gives 180 + 1.
  for (Case c : {Case{1.0f, 91}, Case{2.0f, 46}, Case{0.5f, 181}}) {
    Field f(Tpl(1, 1000, c.atkSpeed));
    f.Block(Enum::RSC::ORE1, 1000000, {2.0f, 2.5f, 0.0f});
    MiningController& m = f.Miner();
    std::int64_t arrived = -1;
    std::vector<std::int64_t> strikes;
    int seen = 0;
    ASSERT_TRUE(f.g.RunUntil([&] {
      std::int64_t frame = f.g.world.Time().frameCount;
      if (arrived < 0 && m.status == Status::MINING) arrived = frame;
      if (m.StrikeCount() != seen) {
        seen = m.StrikeCount();
        strikes.push_back(frame);
      }
      return strikes.size() >= 4;
    }));
    EXPECT_EQ(strikes[0] - arrived, 1) << "speed " << c.atkSpeed;
    // Four strikes give three gaps, and all must be equal: the frame lost past one interval is not
    // made up in the next.
    for (std::size_t i = 1; i < strikes.size(); ++i)
      EXPECT_EQ(strikes[i] - strikes[i - 1], c.intervalFrames) << "speed " << c.atkSpeed;
  }
}

TEST(MinerMove, StepsAFixedAmountPerFrameScaledByTheTimeScale) {
  struct Case {
    float moveSpeed, timeScale, step;
  };
  // The step is 0.02 x move speed x time scale, so 3 x 0.02 x 2 = 0.12. It does not depend on the
  // length of the frame.
  for (Case c : {Case{2.0f, 1.0f, 0.04f}, Case{2.0f, 0.0f, 0.0f}, Case{3.0f, 2.0f, 0.12f}}) {
    Field f(Tpl(1, 10, 1.0f, c.moveSpeed));
    MiningController& m = f.Miner();
    f.g.Frames(1);  // started
    f.g.world.SetTimeScale(c.timeScale);
    platform::Vec3 start = m.gameObject().WorldPosition();
    // Move is called directly, with no frame run in between, so the change in position is the work
    // of this one call. It returns the distance still to go.
    float left = m.Move(start + platform::Vec3{5.0f, 0.0f, 0.0f});
    platform::Vec3 after = m.gameObject().WorldPosition();
    EXPECT_NEAR(after.x - start.x, c.step, 1e-6f);
    EXPECT_NEAR(left, 5.0f - c.step, 1e-5f);
    EXPECT_FALSE(m.spr->flipX);
    // The sprite turns even in the case with time scale 0, where the miner does not advance.
    m.Move(after + platform::Vec3{-1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(m.spr->flipX) << "faces left when walking left";
  }
}

TEST(MinerStats, BaseValuesRaisedByTheTotals) {
  Field f(Tpl(10, 20, 1.0f, 2.0f));
  f.g.db().upgradeDB.upgAttack.Lv = 5;        // +5 attack
  f.g.db().upgradeDB.upgAttackSpeed.Lv = 4;   // +20 %
  f.g.db().upgradeDB.upgMoveSpeed.Lv = 10;    // +50 %
  f.g.db().upgradeDB.upgBagStorage.Lv = 5;    // +25 %
  MiningController& m = f.Miner();
  EXPECT_EQ(m.AttackVal(), 15);
  EXPECT_FLOAT_EQ(m.AttackSpeed(), 1.2f);
  EXPECT_FLOAT_EQ(m.MoveSpeed(), 3.0f);
  EXPECT_EQ(m.BagStorageSize(), 25);
}

TEST(MinerStates, TimeOverLaysEveryMinerDownAndStopsIt) {
  Field f(Tpl(1, 10));
  f.Block(Enum::RSC::ORE1, 1000000, {2.0f, 2.5f, 0.0f});
  MiningController& m = f.Miner();
  f.g.RealSeconds(0.5);
  // The state is set directly, without the run's own ending, so the miner has to notice it by
  // itself.
  GM::_->gameState = GameState::TIMEOVER;
  platform::Vec3 at = m.gameObject().WorldPosition();
  f.g.RealSeconds(2);
  EXPECT_TRUE(m.anim->IsPlaying(platform::CharacterAnimator::Pose::Death));
  EXPECT_EQ(m.gameObject().WorldPosition(), at);
  // Time ran out while the miner was still on its way, and it must not arrive and strike
  // afterwards.
  EXPECT_EQ(m.StrikeCount(), 0);
}

TEST(MinerStates, TheLastMinerHomeMovesTheRunOnAndTheCrewRestartsInTurn) {
  Field f(Tpl(50, 10));
  f.g.stage().SetFloor(1);
  f.Block(Enum::RSC::ORE1, 100, {2.0f, 2.5f, 0.0f});
  std::vector<MiningController*> crew{&f.Miner(), &f.Miner(), &f.Miner()};
  ASSERT_TRUE(f.g.RunUntil([&] { return f.g.stage().Floor() != 1; }));
  int floor = f.g.stage().Floor();
  EXPECT_TRUE(floor == 2 || floor == 3);
  for (MiningController* m : crew) EXPECT_EQ(m->status, Status::CLEARSTAGE);
  // The count of miners at home is back at zero once the floor has changed, ready for the next
  // floor.
  EXPECT_EQ(f.g.mine().workerClearStageStatusCnt, 0);

  // The new field comes after 0.5 + 0.1 s; the crew restarts after another second, 0.1 s apart.
  std::vector<std::int64_t> restarted(crew.size(), -1);
  ASSERT_TRUE(f.g.RunUntil([&] {
    for (std::size_t i = 0; i < crew.size(); ++i)
      if (restarted[i] < 0 && crew[i]->status != Status::CLEARSTAGE) restarted[i] = f.g.world.Time().frameCount;
    // Waiting for the last miner alone is enough only because the crew restarts in order; the gaps
    // below would be wrong if an earlier entry were still -1.
    return restarted.back() >= 0;
  }, 600));
  EXPECT_EQ(f.g.mine().BlockCount(), floor);
  // 0.1 s is 6 frames at 60 frames a second.
  EXPECT_EQ(restarted[1] - restarted[0], 6);
  EXPECT_EQ(restarted[2] - restarted[1], 6);
}

// Blocks taken away while miners walk to them or strike them (a skill clearing the floor):
// each miner picks another block, or walks home with what its bag holds, and the last one home
// moves the run on; none keeps a target that is gone.
#include <gtest/gtest.h>

#include <vector>

#include "game/support/run_fixture.h"

using namespace dd;
using namespace dd::game;
using dd::game::test::RunWorld;
using Status = MiningController::Status;

namespace {

// Removes a block as a floor-clearing skill does: marked broken, destroyed, not struck.
void Remove(RunWorld& g, Ore& o) {
  g.mine().CurTotalMiningCnt = 0;
  o.IsDestroied = true;
  g.world.Destroy(o.gameObject());
}

Ore& Block(RunWorld& g, platform::Vec3 at) {
  const OreTemplate& t = g.stage().orePrefs[static_cast<std::size_t>(ToInt(Enum::RSC::ORE1))];
  return Ore::Create(g.world, t, g.mine().oreGroupTf.Get(), at, 1'000'000);
}

}  // namespace

TEST(MinerRemovedBlock, MinersStrikingOrWalkingToARemovedBlockTakeAnotherOrGoHome) {
  RunWorld g;
  MinerTemplate tpl = g.mine().goblinPrefs.front();
  tpl.attackVal = 3;
  tpl.bagStorageSize = 1000;
  tpl.moveSpeed = 3.0f;
  g.mine().goblinPrefs = {tpl};
  Ore& near = Block(g, {-1.0f, 2.0f, 0.0f});
  std::vector<MiningController*> crew;
  for (int i = 0; i < 3; ++i) crew.push_back(g.mine().CreateMiner(0));
  // One miner strikes the near block; the others are still on their way to it or to it too.
  ASSERT_TRUE(g.RunUntil([&] { return crew[0]->status == Status::MINING && crew[0]->StrikeCount() > 0; }, 60 * 20));
  Ore& far = Block(g, {4.0f, 6.0f, 0.0f});
  const platform::Handle<Ore> farHandle = far.HandleAs<Ore>();
  Remove(g, near);

  // Everyone ends up on the far block, striking it.
  std::vector<int> strikes;
  for (MiningController* m : crew) strikes.push_back(m->StrikeCount());
  ASSERT_TRUE(g.RunUntil(
      [&] {
        for (std::size_t i = 0; i < crew.size(); ++i)
          if (crew[i]->targetOre.Get() != farHandle.Get() || crew[i]->StrikeCount() <= strikes[i]) return false;
        return true;
      },
      60 * 30));
  EXPECT_EQ(far.MiningCnt, 3);
  EXPECT_EQ(g.mine().CurTotalMiningCnt, 3);

  // With nothing left, they carry their bags home and deliver them; the floor is done.
  const int delivered = g.play().Tally(Enum::RWD::ORE1);
  int carried = 0;
  for (MiningController* m : crew) carried += m->BagStorage();
  ASSERT_GT(carried, 0);
  Remove(g, far);
  ASSERT_TRUE(g.RunUntil(
      [&] {
        for (MiningController* m : crew)
          if (m->status != Status::CLEARSTAGE) return false;
        return true;
      },
      60 * 30));
  for (MiningController* m : crew) {
    EXPECT_EQ(m->BagStorage(), 0);
    EXPECT_EQ(m->targetOre.Get(), nullptr);
  }
  EXPECT_EQ(g.play().Tally(Enum::RWD::ORE1), delivered + carried);
}

// The inventory window, the item descriptions and the bulk openings of chests and boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/game_systems.h"
#include "game/inventory_description_manager.h"
#include "game/inventory_ui_manager.h"
#include "game/localize_hook.h"
#include "game/reward_ui_manager.h"
#include "platform/random.h"
#include "game/support/game_fixture.h"

using namespace dd;
using namespace dd::game;

namespace {

using INV = Enum::INV;
using RWD = Enum::RWD;

// A loaded game with shortcuts to the inventory and description managers. The two pointers are
// taken once after loading, so they hold only while this scene stays loaded; the save record is
// looked up anew on each call.
struct Scene {
  Scene() {
    g.Load();
    g.Frames(2);
    ivm = GM::_->ivm.Get();
    idm = GM::_->idm.Get();
  }
  StatusDB& stt() { return DM::_->DB()->statusDB; }
  DB& db() { return *DM::_->DB(); }
  // The result keeps the order of the slots, so the tests compare the order as well as the set of
  // visible items.
  std::vector<INV> VisibleSlots() const {
    std::vector<INV> out;
    for (const auto& s : ivm->Slots())
      if (s.obj->ActiveSelf()) out.push_back(s.invType);
    return out;
  }
  bool DotShown() const { return ivm->alertRedDotObj->ActiveSelf(); }
  bool DescOpen() const { return idm->window->ActiveSelf(); }
  std::string DescCount() const { return idm->cntTxt->GetText(); }
  // Copies the first eight resources, the ores; index 8, the crystals, is left out. Being a copy,
  // it can serve as a snapshot taken before an opening.
  std::array<int, 8> Ores() const {
    const auto& rsc = DM::_->DB()->statusDB.RscArr();
    std::array<int, 8> a{};
    std::copy(rsc.begin(), rsc.begin() + 8, a.begin());
    return a;
  }
  // Opens the description of `item` by tapping its slot, then presses the confirm button.
  void OpenAll(INV item) {
    ivm->ShowInventory();
    // The slot's name is built by casting the item to the reward enum, which relies on both enums
    // giving an item the same number. A failed ASSERT here leaves just this helper, and the
    // calling test goes on.
    ASSERT_TRUE(platform::ui::FindWidget<platform::ui::Button>(
                    g.world, "InvSlot_" + std::string(RewardEnumName(static_cast<RWD>(ToInt(item)))))
                    ->Click());
    ASSERT_TRUE(platform::ui::FindWidget<platform::ui::Button>(g.world, "InvDescConfirmBtn")->Click());
  }

  test::GameWorld g;
  InventoryUIManager* ivm = nullptr;
  InventoryDescriptionManager* idm = nullptr;
};

}  // namespace

TEST(Inventory, SlotsShowOnlyHeldItems) {
  Scene s;
  ASSERT_NE(s.ivm, nullptr);
  // Each item kind has a slot from the start; an item that is not held merely has its slot hidden.
  ASSERT_EQ(s.ivm->Slots().size(), static_cast<std::size_t>(Enum::INV_CNT));
  s.ivm->ShowInventory();
  EXPECT_EQ(s.VisibleSlots(), (std::vector<INV>{INV::ORE_TICKET, INV::TREASURE_CHEST})) << "a new game";
  EXPECT_EQ(s.ivm->Slot(INV::TREASURE_CHEST)->cntTxt->GetText(), "5");

  // Index 2 is the third material, so MAT3 appears, while the ore ticket slot goes once its count
  // is 0.
  s.stt().SetMatArr(2, 4);
  s.stt().SetOreTicket(0);
  // At home the test refreshes the slots by hand; in the PLAY state below, changing the resource
  // is enough.
  s.ivm->UpdateSlotUI();
  EXPECT_EQ(s.VisibleSlots(), (std::vector<INV>{INV::MAT3, INV::TREASURE_CHEST}));
  EXPECT_EQ(s.ivm->Slot(INV::MAT3)->cntTxt->GetText(), "4");

  // During a run every resource change refreshes the slots.
  GM::_->gameState = GameState::PLAY;
  s.stt().SetRscArr(2, 7, false);
  EXPECT_EQ(s.ivm->Slot(INV::ORE3)->cntTxt->GetText(), "7");
  EXPECT_TRUE(s.ivm->Slot(INV::ORE3)->obj->ActiveSelf());
}

TEST(Inventory, AlertDotFollowsChestsAndBoxes) {
  Scene s;
  EXPECT_TRUE(s.DotShown()) << "a new game holds 5 treasure chests";
  // No frame runs between a setter and its check, so the dot has to follow the change at once.
  s.stt().SetTreasureChest(0);
  EXPECT_FALSE(s.DotShown());
  s.stt().SetMushBox3(1);
  EXPECT_TRUE(s.DotShown());
  // The box is emptied before the ore chests are added, so that the dot can come from the chests
  // alone.
  s.stt().SetMushBox3(0);
  s.stt().SetOreChest(2);
  EXPECT_TRUE(s.DotShown());
  s.stt().SetOreChest(0);
  s.stt().SetRedTicket(9);
  EXPECT_FALSE(s.DotShown()) << "tickets are not chests";
}

TEST(ItemDescription, ConfirmOpensAllOrCloses) {
  Scene s;
  s.stt().SetMatArr(0, 3);
  s.idm->OnClickInvItemSlot(INV::MAT1);
  EXPECT_TRUE(s.DescOpen());
  EXPECT_EQ(s.idm->titleTxt->GetText(), s.ivm->Slot(INV::MAT1)->name);
  // A material is for alchemy, which the game does not have yet: the description says so.
  EXPECT_EQ(s.idm->contentTxt->GetText(),
            s.ivm->Slot(INV::MAT1)->contentMsg + "\n\n" + SystemComingText(GameSystem::Alchemy));
  EXPECT_EQ(s.DescCount(), "3");
  EXPECT_EQ(s.idm->confirmBtnTxt->GetText(), Localize("UI_Confirm"));
  s.idm->OnClickConfirmBtn();
  EXPECT_FALSE(s.DescOpen());
  // Confirming a material just closes the window; the count of 3 shows that nothing was used up.
  EXPECT_EQ(s.stt().MatArr()[0], 3);

  for (INV openable : {INV::MUSH_BOX1, INV::MUSH_BOX2, INV::MUSH_BOX3, INV::ORE_CHEST, INV::TREASURE_CHEST}) {
    s.idm->OnClickInvItemSlot(openable);
    EXPECT_EQ(s.idm->confirmBtnTxt->GetText(), Localize("UI_OpenAll"));
  }
  // The argument is the count that remains: 8 rewrites the text, 0 closes the window.
  s.idm->UpdateConsumedItemCntUI(8);
  EXPECT_EQ(s.DescCount(), "8");
  s.idm->UpdateConsumedItemCntUI(0);
  EXPECT_FALSE(s.DescOpen());
}

TEST(TreasureChests, AtMostAThousandPerPressInTheDrawOrder) {
  Scene s;
  s.stt().SetTreasureChest(1500);
  // A new game already holds ore tickets, so the gain is measured from this count.
  const int oreTickets = s.stt().OreTicket();

  // Replay of the draws: ticket kind, crystals 1-5, skill potion, time potion, per chest.
  platform::Random replay = s.g.random;
  int ore = 0, red = 0, cristal = 0, skill = 0, time = 0;
  // Four draws are made per chest, in this order. Swapping two of them in the game would hand each
  // a different value and break the totals. Range leaves out its upper end, so the crystals run
  // from 1 to 5.
  for (int i = 0; i < 1000; ++i) {
    (replay.Range(0, 100) < 50 ? ore : red) += 1;
    cristal += replay.Range(1, 6);
    skill += replay.Range(0, 100) < 5;
    time += replay.Range(0, 100) < 5;
  }

  s.OpenAll(INV::TREASURE_CHEST);
  EXPECT_EQ(s.stt().TreasureChest(), 500);
  EXPECT_TRUE(s.DescOpen()) << "chests are left";
  EXPECT_EQ(s.DescCount(), "500");
  EXPECT_EQ(s.stt().OreTicket(), oreTickets + ore);
  EXPECT_EQ(s.stt().RedTicket(), red);
  EXPECT_EQ(s.stt().RscArr()[8], cristal);
  EXPECT_EQ(s.stt().SkillPotion(), skill);
  EXPECT_EQ(s.stt().TimePotion(), time);
  // The reward window adds up the crystals of all chests into one figure.
  EXPECT_EQ(GM::_->rwm->ShownCount(RWD::CRISTAL), cristal);
  EXPECT_EQ(s.idm->ProficiencyExpCredited(Enum::PROFICIENCY::TREASURE_CHEST), 1000)
      << "only the chests opened credit experience";

  GM::_->rwm->OnClickDimScreenBtn();
  s.idm->OnClickConfirmBtn();
  EXPECT_EQ(s.stt().TreasureChest(), 0);
  EXPECT_FALSE(s.DescOpen()) << "nothing left: the window closes";
  // The credited experience accumulates over the presses: 1000 for the first and 500 for the
  // second.
  EXPECT_EQ(s.idm->ProficiencyExpCredited(Enum::PROFICIENCY::TREASURE_CHEST), 1500);
}

TEST(OreChests, BatchesSinglesAndTheThousandCap) {
  // Each pick gives 100 × chests-per-pick × best floor + 100 of one ore, three different ores
  // per chest (or per batch of ten).
  struct Case {
    const char* name;
    int held;
    int opened;
    int picks;        // picks of three per press: batches plus single chests
    int chestsPerPick;
  };
  for (const Case& c : {Case{"3 single chests", 3, 3, 3, 1}, Case{"99 single chests", 99, 99, 99, 1},
                        Case{"100 open as 10 batches", 100, 100, 10, 10},
                        Case{"150 open as 15 batches", 150, 150, 15, 10},
                        Case{"1005: the 5 beyond the cap stay held", 1005, 1000, 100, 10}}) {
    SCOPED_TRACE(c.name);
    Scene s;
    auto& floors = s.db().stageDB.bestFloorArr;
    // Best floors from 1 to 8 give each ore its own pick size, so an amount worked out from
    // another ore's floor shows up.
    for (int k = 0; k < 8; ++k) floors[static_cast<std::size_t>(k)] = k + 1;
    s.stt().SetOreChest(c.held);
    s.OpenAll(INV::ORE_CHEST);

    EXPECT_EQ(s.stt().OreChest(), c.held - c.opened);
    EXPECT_EQ(s.idm->ProficiencyExpCredited(Enum::PROFICIENCY::ORE_CHEST), c.opened);
    const auto ores = s.Ores();
    int picks = 0;
    for (int k = 0; k < 8; ++k) {
      // A single chest gives 100 × 1 × 1 + 100 = 200 of the first ore, a batch of ten 100 × 10 × 1
      // + 100 = 1100. The flat 100 is added once per pick, so ten single picks would give 2000,
      // which is no multiple of 1100.
      const int unit = 100 * c.chestsPerPick * (k + 1) + 100;
      const int got = ores[static_cast<std::size_t>(k)];
      EXPECT_EQ(got % unit, 0) << "ore " << k + 1 << ": whole picks of one size only";
      EXPECT_LE(got / unit, c.picks) << "ore " << k + 1 << ": at most once per chest";
      picks += got / unit;
    }
    // Three ores per pick: 150 chests make 15 batches and so 45 picks over all ores.
    EXPECT_EQ(picks, 3 * c.picks);
    EXPECT_EQ(s.DescOpen(), c.held > c.opened);
  }
}

TEST(OreChests, ThreeDifferentOresPerChest) {
  Scene s;
  s.stt().SetOreChest(1);
  // With every best floor at 1 each pick is 200; a chest never gives one ore twice.
  for (int round = 0; round < 40; ++round) {
    // The ores accumulate over the rounds, so each round is judged by the difference between two
    // snapshots.
    const auto before = s.Ores();
    s.stt().SetOreChest(1);
    s.idm->OpenOreChests();
    const auto after = s.Ores();
    int kinds = 0;
    for (int k = 0; k < 8; ++k) {
      const int d = after[static_cast<std::size_t>(k)] - before[static_cast<std::size_t>(k)];
      // An ore picked twice by one chest would show as 400 and fail here.
      ASSERT_TRUE(d == 0 || d == 200) << "ore " << k + 1 << " got " << d;
      kinds += d == 200;
    }
    ASSERT_EQ(kinds, 3);
    GM::_->rwm->OnClickDimScreenBtn();
  }
}

TEST(MushBoxes, EachBoxGivesOneMushroomOfItsTable) {
  struct Case {
    INV box;
    int held;
    std::array<int, 5> kinds;  // MUSH numbers for r < 320, < 640, < 960, < 995, else
  };
  for (const Case& c : {Case{INV::MUSH_BOX1, 1200, {0, 1, 3, 6, 7}}, Case{INV::MUSH_BOX2, 300, {2, 4, 5, 6, 7}}}) {
    SCOPED_TRACE(ToInt(c.box));
    Scene s;
    if (c.box == INV::MUSH_BOX1) s.stt().SetMushBox1(c.held); else s.stt().SetMushBox2(c.held);
    // The first box is held 1200 times and hits the limit of 1000, leaving 200 and an open window;
    // the 300 of the second all open in one press.
    const int n = std::min(c.held, InventoryDescriptionManager::MAX_CHEST_OPENCNT);
    std::array<int, 8> want{};
    // The generator is copied before the boxes open, so the replay starts from the same state.
    platform::Random replay = s.g.random;
    for (int i = 0; i < n; ++i) {
      const int r = replay.Range(0, 1000);
      // For the first box r = 970 falls in bucket 3, whose entry 6 is MUSH7. The bounds give the
      // first three entries 32 % each, the fourth 3.5 % and the last 0.5 %.
      const int bucket = r < 320 ? 0 : r < 640 ? 1 : r < 960 ? 2 : r < 995 ? 3 : 4;
      ++want[static_cast<std::size_t>(c.kinds[static_cast<std::size_t>(bucket)])];
    }
    s.OpenAll(c.box);
    // All eight kinds are compared, so a mushroom from outside the box's table fails as well.
    for (std::size_t m = 0; m < 8; ++m) EXPECT_EQ(s.stt().MsrArr()[m], want[m]) << "MUSH" << m + 1;
    EXPECT_EQ(s.stt().GetInventoryItemVal(c.box), c.held - n);
    EXPECT_EQ(s.DescOpen(), c.held > n);
  }

  // The third box gives the rarest mushroom without a roll.
  Scene s;
  s.stt().SetMushBox3(7);
  platform::Random untouched = s.g.random;
  s.OpenAll(INV::MUSH_BOX3);
  EXPECT_EQ(s.stt().MsrArr()[7], 7);
  EXPECT_EQ(s.stt().MushBox3(), 0);
  // Equal next values show that both generators are still in the same state.
  EXPECT_EQ(s.g.random.NextU64(), untouched.NextU64()) << "no draw was made";
  EXPECT_FALSE(s.DescOpen());
}

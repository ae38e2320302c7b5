/*
 * Checks the numbering that ties rewards, inventory entries and save fields together, and the
 * names shown for them. Reward and inventory values share their low numbers, so a kind's index
 * plus a fixed offset finds the item, its holding and its name key. Names pass through a lookup
 * function that is either handed in or installed globally; the tests use one that puts brackets
 * around each key, which makes a looked-up text differ from a literal one. A test that installs a
 * lookup must put the old one back, because another test expects bare keys.
 */
#include "game/enums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/item_catalogue.h"
#include "game/localize_hook.h"

namespace dd::game {
namespace {

using INV = Enum::INV;
using RWD = Enum::RWD;

// Marks every looked-up text so a test can tell localised keys from literal text.
std::string Bracket(const std::string& key) { return "<" + key + ">"; }

// Installs a lookup for the current scope and restores the one that SetLocalizeFn returned. Give
// it a named variable: a temporary would restore the old lookup at the end of its own statement.
class ScopedLocalize {
 public:
  explicit ScopedLocalize(LocalizeFn fn) : previous_(SetLocalizeFn(fn)) {}
  ~ScopedLocalize() { SetLocalizeFn(previous_); }

 private:
  LocalizeFn previous_;
};

TEST(Enum, GradeTagColors) {
  // CNT is the count and not a grade, yet it still gets a colour, the same red as MYTH.
  const std::pair<Enum::GRADE, const char*> cases[] = {
      {Enum::GRADE::COMMON, "white"}, {Enum::GRADE::UNCOMMON, "green"}, {Enum::GRADE::RARE, "blue"},
      {Enum::GRADE::UNIQUE, "purple"}, {Enum::GRADE::LEGEND, "yellow"}, {Enum::GRADE::MYTH, "red"},
      {Enum::GRADE::CNT, "red"},
  };
  for (auto [grade, color] : cases) EXPECT_EQ(Enum::GetGradeTagColor(grade), color) << ToInt(grade);
}

TEST(Enum, RewardNamesAreLocalisedKeysOrLiteralPlaceholder) {
  // Reward name key per number 0..37; nullptr where the reward shows "???".
  const char* const keys[] = {
      "ORE1", "ORE2", "ORE3", "ORE4", "ORE5", "ORE6", "ORE7", "ORE8", "CRISTAL",
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // MAT1-8
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // MUSH1-8
      "UI_OreTicket", "UI_RedTicket", nullptr, nullptr, nullptr, nullptr,      // .. ORE_CHEST
      "UI_TreasureChest", "UI_SkillPotion", "UI_LightStone", "UI_TimePotion", "GOLDCOIN",
      "UI_Fame", nullptr,  // FAME, REMOVE_ADS
  };
  // Ties the table to the enum: it holds 38 rows, for rewards 0 to 37, and a reward added without
  // a row stops the build.
  static_assert(std::size(keys) == Enum::RWD_CNT - 1);

  ScopedLocalize localize(&Bracket);
  for (int i = 0; i < Enum::RWD_CNT - 1; ++i) {
    // The placeholder must come back without brackets, which shows that it never went through the
    // lookup.
    const std::string expected = keys[i] ? Bracket(keys[i]) : "???";
    EXPECT_EQ(Enum::GetRewardItemName(static_cast<RWD>(i)), expected) << "reward " << i;
  }
  EXPECT_EQ(Enum::GetRewardItemName(RWD::NONE), "???");
  EXPECT_EQ(Enum::GetRewardItemName(static_cast<RWD>(99)), "???");
}

// Relies on no lookup being installed at this point, so every ScopedLocalize in other tests must
// have ended. The key then serves as the text.
TEST(Enum, RewardNameWithoutInstalledLookupIsTheKey) {
  EXPECT_EQ(Enum::GetRewardItemName(RWD::FAME), "UI_Fame");
  EXPECT_EQ(Enum::GetRewardItemName(RWD::MAT3), "???");
}

TEST(Enum, ValueListsAreInAscendingUnsignedOrder) {
  const auto rwd = Enum::GetEnumRWDArr();
  ASSERT_EQ(static_cast<int>(rwd.size()), Enum::GetEnumRWDLenght());
  EXPECT_EQ(Enum::GetEnumRWDLenght(), 39);
  EXPECT_EQ(rwd.front(), RWD::ORE1);
  EXPECT_EQ(rwd[37], RWD::REMOVE_ADS);
  EXPECT_EQ(rwd.back(), RWD::NONE);
  // Compared as unsigned, a negative number counts as a very large one, so it would sort behind 37
  // and not in front of 0.
  EXPECT_TRUE(std::is_sorted(rwd.begin(), rwd.end(), [](RWD a, RWD b) {
    return static_cast<unsigned>(ToInt(a)) < static_cast<unsigned>(ToInt(b));
  }));
  // In a sorted list equal values stand side by side, so no equal neighbours means no duplicates
  // at all.
  EXPECT_EQ(std::adjacent_find(rwd.begin(), rwd.end()), rwd.end());

  const auto inv = Enum::GetEnumINVArr();
  ASSERT_EQ(static_cast<int>(inv.size()), Enum::GetEnumINVLenght());
  EXPECT_EQ(Enum::GetEnumINVLenght(), 36);
  // Position and number agree for the first INV_CNT entries, which is what lets code index by the
  // item's number.
  for (int i = 0; i < Enum::INV_CNT; ++i) EXPECT_EQ(ToInt(inv[static_cast<std::size_t>(i)]), i);
}

TEST(ItemCatalogue, KindIndexesMapOntoInventoryNumbersAndTheirFields) {
  // RSC r = INV r; MATE m = INV m + 9; MUSH k = INV k + 17; CONSUME c = INV c + 25.
  for (int r = 0; r < Enum::RSC_CNT; ++r)
    EXPECT_EQ(RewardHolding(static_cast<RWD>(r)), (ItemHolding{ItemField::RSC_ARR, r}));
  // For example, m = 2 is number 11: it is held in slot 2 of MAT_ARR and its key is MAT3, since
  // slots count from 0 and names from 1.
  for (int m = 0; m < Enum::MATE_CNT; ++m) {
    EXPECT_EQ(RewardHolding(static_cast<RWD>(m + 9)), (ItemHolding{ItemField::MAT_ARR, m}));
    EXPECT_EQ(InvNameKey(static_cast<INV>(m + 9)), "MAT" + std::to_string(m + 1));
  }
  // The last one, k = 7, is number 24, held in slot 7 under the key MUSH8; the consumables follow
  // from 25.
  for (int k = 0; k < Enum::MUSH_CNT; ++k) {
    EXPECT_EQ(RewardHolding(static_cast<RWD>(k + 17)), (ItemHolding{ItemField::MSR_ARR, k}));
    EXPECT_EQ(InvNameKey(static_cast<INV>(k + 17)), "MUSH" + std::to_string(k + 1));
  }
  const std::pair<Enum::CONSUME, ItemField> consumables[] = {
      {Enum::CONSUME::ORE_TICKET, ItemField::ORE_TICKET}, {Enum::CONSUME::RED_TICKET, ItemField::RED_TICKET},
      {Enum::CONSUME::MUSH_BOX1, ItemField::MUSH_BOX1},   {Enum::CONSUME::MUSH_BOX2, ItemField::MUSH_BOX2},
      {Enum::CONSUME::MUSH_BOX3, ItemField::MUSH_BOX3},   {Enum::CONSUME::ORE_CHEST, ItemField::ORE_CHEST},
      {Enum::CONSUME::TREASURE_CHEST, ItemField::TREASURE_CHEST},
  };
  for (auto [c, field] : consumables) EXPECT_EQ(RewardHolding(static_cast<RWD>(ToInt(c) + 25)).field, field);
}

// An index of -1 marks a holding that is a single field and not an array slot. NONE and 38, the
// number just past REMOVE_ADS, belong to no field at all.
TEST(ItemCatalogue, RewardOnlyValuesAndSaveFieldNames) {
  const struct {
    RWD reward;
    const char* field;
    int index;
  } cases[] = {
      {RWD::CRISTAL, "rscArr", 8},     {RWD::MUSH8, "msrArr", 7},         {RWD::GOLDCOIN, "goldCoin", -1},
      {RWD::FAME, "fame", -1},         {RWD::REMOVE_ADS, "isRemoveAds", -1}, {RWD::NONE, "", -1},
      {static_cast<RWD>(38), "", -1},
  };
  for (const auto& c : cases) {
    const ItemHolding held = RewardHolding(c.reward);
    EXPECT_EQ(ItemFieldName(held.field), c.field) << ToInt(c.reward);
    EXPECT_EQ(held.index, c.index) << ToInt(c.reward);
  }
}

TEST(ItemCatalogue, BuildsEveryEntryInInventoryOrderThroughTheLookup) {
  const auto catalogue = BuildInvItemCatalogue(&Bracket);
  for (const InvItem_Info& entry : catalogue) {
    // The brackets alone make two characters, so a longer text proves that the key inside was not
    // empty.
    EXPECT_GT(entry.name.size(), 2u);  // every item has a name and a description key
    EXPECT_GT(entry.content.size(), 2u);
  }
  const struct {
    INV item;
    const char* name;
    const char* content;
  } cases[] = {
      {INV::ORE1, "ORE1", "Detail_Ore"},
      {INV::ORE8, "ORE8", "Detail_Ore"},
      {INV::CRISTAL, "CRISTAL", "Detail_Cristal"},
      {INV::MAT1, "MAT1", "Detail_Mat"},
      {INV::MUSH5, "MUSH5", "Detail_Mush"},
      {INV::ORE_TICKET, "UI_OreTicket", "Detail_OreTicket"},
      {INV::MUSH_BOX3, "UI_MushBox3", "Detail_MushBox3"},
      {INV::ORE_CHEST, "UI_OreChest", "Detail_OreChest"},
      {INV::TREASURE_CHEST, "UI_TreasureChest", "Detail_TreasureChest"},
      {INV::LIGHTSTONE, "UI_LightStone", "Detail_LightStone"},
      {INV::GOLDCOIN, "GOLDCOIN", "Detail_GoldCoin"},
  };
  for (const auto& c : cases) {
    const InvItem_Info& entry = catalogue[static_cast<std::size_t>(ToInt(c.item))];
    EXPECT_EQ(entry.name, Bracket(c.name)) << ToInt(c.item);
    EXPECT_EQ(entry.content, Bracket(c.content)) << ToInt(c.item);
  }

  // Without an explicit lookup the installed one is used.
  ScopedLocalize localize(&Bracket);
  // No function is passed here, so the brackets can only come from the installed lookup.
  EXPECT_EQ(BuildInvItemCatalogue()[ToInt(INV::SKILLPOTION)].name, "<UI_SkillPotion>");
}

}  // namespace
}  // namespace dd::game

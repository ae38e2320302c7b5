// The game's enumerations. Their numbers are stored in the save, so they must never change.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dd::game {

enum class GameState : int { HOME = 0, PLAY = 1, TIMEOVER = 2, STOP = 3 };

// The enumerations of the game's vocabulary, gathered in one holder as the save format names them.
struct Enum {
  enum class GRADE : int { COMMON = 0, UNCOMMON = 1, RARE = 2, UNIQUE = 3, LEGEND = 4, MYTH = 5, CNT = 6 };

  // Which rebirth price discount applies to an upgrade price.
  enum class DEC_UPG_TYPE : int { NONE = 0, UPGRADE = 1, TRANSCEND = 2 };

  enum class MISSION : int {
    MINING_ORE_CNT = 0,
    MINING_TIME = 1,
    UPGRADE_CNT = 2,
    STAGE_CLEAR_CNT = 3,
    MINING_CHEST_CNT = 4,
    CHALLENGE_CLEAR_CNT = 5,
    NULL_ = 6,  // "NULL" in the game's vocabulary; NULL is a macro in C++
  };

  enum class PROFICIENCY : int {
    ORE1 = 0, ORE2, ORE3, ORE4, ORE5, ORE6, ORE7, ORE8,
    ORE_CHEST = 8,
    TREASURE_CHEST = 9,
  };

  enum class OREBLESS_ABT : int {
    INC_TIMER = 0,
    INC_CRISTAL = 1,
    INC_POPULATION = 2,
    ATK_PER = 3,
    ATKSPD_PER = 4,
    MOVSPD_PER = 5,
    BAG_STG_PER = 6,
    NEXT_STG_SKIP_PER = 7,
    INC_CHEST_SPAWN_PER = 8,
    INC_ORE1_RWD_PER = 9, INC_ORE2_RWD_PER, INC_ORE3_RWD_PER, INC_ORE4_RWD_PER,
    INC_ORE5_RWD_PER, INC_ORE6_RWD_PER, INC_ORE7_RWD_PER, INC_ORE8_RWD_PER = 16,
  };

  enum class DECO_ABT : int { ATK_PER = 0, ATKSPD_PER = 1, MOVSPD_PER = 2, INC_POPULATION = 3, INC_FAME = 4 };

  // Cells of StatusDB::rscArr: ores 1-8, then the crystal.
  enum class RSC : int { ORE1 = 0, ORE2, ORE3, ORE4, ORE5, ORE6, ORE7, ORE8, CRISTAL = 8 };

  enum class MUSH : int { MUSH1 = 0, MUSH2, MUSH3, MUSH4, MUSH5, MUSH6, MUSH7, MUSH8 };
  enum class MATE : int { MAT1 = 0, MAT2, MAT3, MAT4, MAT5, MAT6, MAT7, MAT8 };
  enum class EXCHANGE : int { ORE1 = 0, ORE2, ORE3, ORE4, ORE5, ORE6, ORE7, ORE8 };

  enum class CONSUME : int {
    ORE_TICKET = 0, RED_TICKET = 1, MUSH_BOX1 = 2, MUSH_BOX2 = 3, MUSH_BOX3 = 4, ORE_CHEST = 5, TREASURE_CHEST = 6,
  };

  enum class SHOP_CATE : int { NORMAL = 0, FAME_SUPPLY = 1, REBORN_SUPPLY = 2, INAPP = 3 };
  enum class ALCHEMY_CATE : int { MATERIAL = 0, CONSUME_ITEM = 1, EXCHANGE = 2, DECORATION = 3 };

  enum class DECO : int {
    PURPLE_ORE_PILE_1 = 0,
    TREE_BRANCH_2 = 1,
    SNOWED_TREE_3 = 2,
    GORILLA_4 = 3,
    PLATINUM_ORE_PILE_5 = 4,
    ICE_SHEET_6 = 5,
    DARK_CRISTAL_PILE_7 = 6,
    CANYON_ROCK_8 = 7,
  };

  // Inventory items. RWD shares these numbers and adds a few reward-only values.
  enum class INV : int {
    ORE1 = 0, ORE2, ORE3, ORE4, ORE5, ORE6, ORE7, ORE8,
    CRISTAL = 8,
    MAT1 = 9, MAT2, MAT3, MAT4, MAT5, MAT6, MAT7, MAT8 = 16,
    MUSH1 = 17, MUSH2, MUSH3, MUSH4, MUSH5, MUSH6, MUSH7, MUSH8 = 24,
    ORE_TICKET = 25,
    RED_TICKET = 26,
    MUSH_BOX1 = 27,
    MUSH_BOX2 = 28,
    MUSH_BOX3 = 29,
    ORE_CHEST = 30,
    TREASURE_CHEST = 31,
    SKILLPOTION = 32,
    LIGHTSTONE = 33,
    TIMEPOTION = 34,
    GOLDCOIN = 35,
  };

  enum class RWD : int {
    NONE = -1,
    ORE1 = 0, ORE2, ORE3, ORE4, ORE5, ORE6, ORE7, ORE8,
    CRISTAL = 8,
    MAT1 = 9, MAT2, MAT3, MAT4, MAT5, MAT6, MAT7, MAT8 = 16,
    MUSH1 = 17, MUSH2, MUSH3, MUSH4, MUSH5, MUSH6, MUSH7, MUSH8 = 24,
    ORE_TICKET = 25,
    RED_TICKET = 26,
    MUSH_BOX1 = 27,
    MUSH_BOX2 = 28,
    MUSH_BOX3 = 29,
    ORE_CHEST = 30,
    TREASURE_CHEST = 31,
    SKILLPOTION = 32,
    LIGHTSTONE = 33,
    TIMEPOTION = 34,
    GOLDCOIN = 35,
    FAME = 36,
    REMOVE_ADS = 37,
  };

  static constexpr int MAX_ITEM_CNT = 999999999;
  // Most extra miners beyond the base three, as the status screen shows it.
  static constexpr int MAX_POPULATION = 47;
  // Name carried by a treasure chest on the ore field.
  static constexpr const char* TRASURECHEST_OBJNAME = "TreasureChest(Clone)";

  static constexpr int RSC_CNT = 9;
  static constexpr int MATE_CNT = 8;
  static constexpr int MUSH_CNT = 8;
  static constexpr int DECO_CNT = 8;
  static constexpr int INV_CNT = 36;
  static constexpr int RWD_CNT = 39;

  // Colour word for rich-text colour tags.
  static std::string GetGradeTagColor(GRADE grade);
  // Localised reward name, or the literal "???" for rewards that have no name.
  static std::string GetRewardItemName(RWD reward);
  // Every value in ascending order of its unsigned number (so RWD::NONE comes last).
  static std::array<RWD, RWD_CNT> GetEnumRWDArr();
  static std::array<INV, INV_CNT> GetEnumINVArr();
  static constexpr int GetEnumRWDLenght() { return RWD_CNT; }
  static constexpr int GetEnumINVLenght() { return INV_CNT; }
};

// Stored number of an enumeration value.
template <typename E>
constexpr int ToInt(E e) {
  return static_cast<int>(e);
}

}  // namespace dd::game

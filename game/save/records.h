// The feature records of the save. Members start at their freshly-constructed values (0,
// false, empty) because a save read from text fills absent members with exactly those; each
// record's Init() sets the defaults of a new game.
#pragma once

#include <cstdint>
#include <vector>

#include "game/enums.h"
#include "game/save/upgrade_format.h"

namespace dd::platform {
// Plain value records, one per game feature, that hold a save's upgrades, levels, counts and flags
// in memory. Each record names its members once in a static Fields template, which hands a name
// and a reference for each to whatever visitor it is given, so a walker such as the range check's
// level collector needs no code per record. Visitors meet the members in the order of that list,
// and the range check relies on this to pair the upgrades of a loaded save with a new game's by
// position. Equality is the defaulted one, member by member.
class SettingsStore;
}

namespace dd::game {

struct UpgradeDB {
  UpgradeFormatInt upgAttack;
  UpgradeFormatInt upgIncTimer;
  UpgradeFormatFloat upgAttackSpeed;
  UpgradeFormatFloat upgBagStorage;
  UpgradeFormatFloat upgNextStageSkip;
  UpgradeFormatInt upgIncPopulation;
  UpgradeFormatFloat upgMoveSpeed;
  UpgradeFormatInt upgIncCristal;

  void Init();

  // Self is deduced as const or non-const, so one list serves visitors that only read the record
  // and those that change it, as the range repair does. A member left out here would still count
  // in operator== but no visitor would see it.
  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("upgAttack", s.upgAttack);
    v.Plain("upgIncTimer", s.upgIncTimer);
    v.Plain("upgAttackSpeed", s.upgAttackSpeed);
    v.Plain("upgBagStorage", s.upgBagStorage);
    v.Plain("upgNextStageSkip", s.upgNextStageSkip);
    v.Plain("upgIncPopulation", s.upgIncPopulation);
    v.Plain("upgMoveSpeed", s.upgMoveSpeed);
    v.Plain("upgIncCristal", s.upgIncCristal);
  }

  bool operator==(const UpgradeDB&) const = default;
};

struct MissionSaveData {
  Enum::MISSION Type = Enum::MISSION::MINING_ORE_CNT;
  // 0 is only the freshly-constructed value: the range check takes a level below 1 as out of range
  // and repairs it to 1, while Exp may be 0.
  int Lv = 0;
  int Exp = 0;

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    // Backed and Plain are separate visitor calls, so a visitor may treat the two kinds of member
    // differently; the level collector treats them alike. A visitor for the whole save has to
    // offer both.
    v.Backed("Type", s.Type);
    v.Backed("Lv", s.Lv);
    v.Backed("Exp", s.Exp);
  }

  bool operator==(const MissionSaveData&) const = default;
};

struct MissionDB {
  // A new game sets the expected length. If that were 9 and a save held 7 entries, the repair
  // would keep entries 0 to 6 and copy 7 and 8 from the new game; a longer list is cut.
  std::vector<MissionSaveData> saveDts;

  void Init();

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    // The level collector does not enter a vector, which has no Fields of its own, so the entries
    // are range-checked by a separate loop in CheckRanges.
    v.Plain("saveDts", s.saveDts);
  }

  bool operator==(const MissionDB&) const = default;
};

struct OreBlessAbilityData {
  Enum::OREBLESS_ABT type = Enum::OREBLESS_ABT::INC_TIMER;
  Enum::GRADE grade = Enum::GRADE::COMMON;
  float val = 0.0f;

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("type", s.type);
    v.Plain("grade", s.grade);
    v.Plain("val", s.val);
  }

  // The float takes part, so a record whose val is NaN is not even equal to itself.
  bool operator==(const OreBlessAbilityData&) const = default;
};

struct OreBlessSaveData {
  bool isUnlock = false;
  // Stored beside the list, not derived from its length; the range check only raises a negative
  // value to 0.
  int abilityCnt = 0;
  std::vector<OreBlessAbilityData> abilityList;

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("isUnlock", s.isUnlock);
    v.Plain("abilityCnt", s.abilityCnt);
    v.Plain("abilityList", s.abilityList);
  }

  bool operator==(const OreBlessSaveData&) const = default;
};

struct OreBlessDB {
  std::vector<OreBlessSaveData> saveDts;  // one per ore

  void Init();

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("saveDts", s.saveDts);
  }

  bool operator==(const OreBlessDB&) const = default;
};

// Checked by the same template as MissionSaveData, CheckLeveledEntries, which uses Lv and Exp by
// name, so both records must keep these two members.
struct OreProficiencySaveData {
  Enum::PROFICIENCY Type = Enum::PROFICIENCY::ORE1;
  int Lv = 0;
  int Exp = 0;

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Backed("Type", s.Type);
    v.Backed("Lv", s.Lv);
    v.Backed("Exp", s.Exp);
  }

  bool operator==(const OreProficiencySaveData&) const = default;
};

struct OreProficiencyDB {
  std::vector<OreProficiencySaveData> saveDts;

  void Init();

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("saveDts", s.saveDts);
  }

  bool operator==(const OreProficiencyDB&) const = default;
};

struct AutoMiningSaveData {
  bool IsUnlock = false;
  int Lv = 0;
  int Time = 0;
  // Only a lower end is checked here: Time and CurStorage may not go below 0 and Lv not below 1,
  // but a large value passes unchanged.
  int CurStorage = 0;

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Backed("IsUnlock", s.IsUnlock);
    v.Backed("Lv", s.Lv);
    v.Backed("Time", s.Time);
    v.Backed("CurStorage", s.CurStorage);
  }

  bool operator==(const AutoMiningSaveData&) const = default;
};

// Unix seconds of the last save (the 64-bit "PASSEDTIME64" while it agrees with "PASSEDTIME"),
// `nowSec` when none is stored.
std::int64_t LastSaveSeconds(const platform::SettingsStore& store, std::int64_t nowSec);

struct AutoMiningDB {
  // Position is the only identity, as an entry carries no type of its own. A value inserted in the
  // middle of RSC would shift the later stored entries onto other RSC values.
  std::vector<AutoMiningSaveData> saveDts;  // by RSC

  void Init();

  // Offline seconds: `nowSec` minus the Unix seconds stored under "PASSEDTIME" at the last
  // save, or 0 when nothing was stored. Reads the store only.
  static std::int64_t GetPassedSecData(const platform::SettingsStore& store, std::int64_t nowSec);

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("saveDts", s.saveDts);
  }

  bool operator==(const AutoMiningDB&) const = default;
};

// On repair an upgrade's stored top level is settled before its level. If the game's top is 99, a
// save with MaxLv 120 and Lv 110 ends at 99 for both; a stored top between 0 and 99 is kept and
// limits Lv instead.
struct TranscendDB {
  UpgradeFormatFloat upgIncAutoOrePer;
  UpgradeFormatFloat upgIncAutoCristalPer;
  UpgradeFormatFloat upgDecAlchemyMaterialPer;
  UpgradeFormatInt upgIncTreasureChest;
  UpgradeFormatFloat upgIncAutoOreBagStoragePer;
  UpgradeFormatFloat upgIncAutoCristalBagStoragePer;
  UpgradeFormatInt upgIncStartFloor;
  UpgradeFormatInt upgIncFame;

  void Init();

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("upgIncAutoOrePer", s.upgIncAutoOrePer);
    v.Plain("upgIncAutoCristalPer", s.upgIncAutoCristalPer);
    v.Plain("upgDecAlchemyMaterialPer", s.upgDecAlchemyMaterialPer);
    v.Plain("upgIncTreasureChest", s.upgIncTreasureChest);
    v.Plain("upgIncAutoOreBagStoragePer", s.upgIncAutoOreBagStoragePer);
    v.Plain("upgIncAutoCristalBagStoragePer", s.upgIncAutoCristalBagStoragePer);
    v.Plain("upgIncStartFloor", s.upgIncStartFloor);
    v.Plain("upgIncFame", s.upgIncFame);
  }

  bool operator==(const TranscendDB&) const = default;
};

struct MushDB {
  bool isUnlock = false;
  // The mushroom upgrades store no default price, so the range check looks at their level, top
  // level and price only.
  UpgradeMushFormatInt ms1_UpgAttack;
  UpgradeMushFormatFloat ms2_UpgMovSpeedPer;
  UpgradeMushFormatFloat ms3_UpgBagStoragePer;
  UpgradeMushFormatFloat ms4_UpgNextStageSkipPer;
  UpgradeMushFormatInt ms5_UpgIncTimer;
  UpgradeMushFormatFloat ms6_UpgChestSpawnPer;
  UpgradeMushFormatFloat ms7_UpgAtkSpeedPer;
  UpgradeMushFormatInt ms8_IncPopulation;

  void Init();

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("isUnlock", s.isUnlock);
    v.Plain("ms1_UpgAttack", s.ms1_UpgAttack);
    v.Plain("ms2_UpgMovSpeedPer", s.ms2_UpgMovSpeedPer);
    v.Plain("ms3_UpgBagStoragePer", s.ms3_UpgBagStoragePer);
    v.Plain("ms4_UpgNextStageSkipPer", s.ms4_UpgNextStageSkipPer);
    v.Plain("ms5_UpgIncTimer", s.ms5_UpgIncTimer);
    v.Plain("ms6_UpgChestSpawnPer", s.ms6_UpgChestSpawnPer);
    v.Plain("ms7_UpgAtkSpeedPer", s.ms7_UpgAtkSpeedPer);
    v.Plain("ms8_IncPopulation", s.ms8_IncPopulation);
  }

  bool operator==(const MushDB&) const = default;
};

struct DecoDB {
  // The bits are packed, so an element is reached through a proxy and cannot be bound to a bool&;
  // visitors get the whole vector.
  std::vector<bool> IsBuyedArr;  // by DECO

  void Init();

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Backed("IsBuyedArr", s.IsBuyedArr);
  }

  bool operator==(const DecoDB&) const = default;
};

struct StageDB {
  static constexpr int kStageCnt = 8;      // ore mines
  // In a list of full length, indexes 0 to 7 are the ore mines and index 8, equal to kStageCnt, is
  // the challenge mine.
  static constexpr int kBestFloorCnt = 9;  // the ore mines, then the challenge mine

  std::vector<bool> isUnlockArr;
  // Checked floors start at 1, so a lower entry is raised to 1. SaveSummary::Of copies this list
  // into a backup's index entry, so a change of its order would also change how stored summaries
  // read.
  std::vector<int> bestFloorArr;

  void Init();

  // Sum of every best floor, saturating at the int range.
  int GetTotalBestFloor() const;
  // Both accessors return references into the record: they show later changes and must not outlive
  // it.
  const std::vector<bool>& IsUnlockArr() const { return isUnlockArr; }
  const std::vector<int>& BestFloorArr() const { return bestFloorArr; }

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("isUnlockArr", s.isUnlockArr);
    v.Plain("bestFloorArr", s.bestFloorArr);
  }

  bool operator==(const StageDB&) const = default;
};

struct TimePieceDB {
  bool isAutoActiveTimePiece = false;
  // Raised to 0 when negative; the range check sets no upper end.
  int curStorage = 0;  // stored time-piece seconds
  UpgradeFormatInt upgFillVal;
  UpgradeFormatInt upgIncStorage;
  UpgradeFormatFloat upgIncTimeScale;

  void Init();

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("isAutoActiveTimePiece", s.isAutoActiveTimePiece);
    v.Plain("curStorage", s.curStorage);
    v.Plain("upgFillVal", s.upgFillVal);
    v.Plain("upgIncStorage", s.upgIncStorage);
    v.Plain("upgIncTimeScale", s.upgIncTimeScale);
  }

  bool operator==(const TimePieceDB&) const = default;
};

struct SkillTreeDB {
  // Levels start at 1 in a checked save. A stored save without this member is read as 0 and then
  // repaired to 1, while an imported one is refused because the member is missing.
  int attackSkillTreeLv = 0;
  int buffSkillTreeLv = 0;
  int skipSkillTreeLv = 0;

  void Init();

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("attackSkillTreeLv", s.attackSkillTreeLv);
    v.Plain("buffSkillTreeLv", s.buffSkillTreeLv);
    v.Plain("skipSkillTreeLv", s.skipSkillTreeLv);
  }

  bool operator==(const SkillTreeDB&) const = default;
};

struct RebornDB {
  UpgradeFormatFloat upgIncLightStonePer;
  UpgradeFormatFloat upgIncOrePer;
  UpgradeFormatInt upgDecSkillTime;
  UpgradeFormatInt upgMinOreBlessCnt;
  UpgradeFormatFloat upgDecUpgradePricePer;
  UpgradeFormatFloat upgDecConsumePricePer;
  UpgradeFormatFloat upgDecDecoPricePer;
  UpgradeFormatFloat upgDecTranscendPircePer;

  void Init();

  // The names given here end up in the range check's messages: a level of 150 under a top of 99 is
  // reported as "rebornDB.upgDecUpgradePricePer.Lv is 150, not within 0..99".
  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("upgIncLightStonePer", s.upgIncLightStonePer);
    v.Plain("upgIncOrePer", s.upgIncOrePer);
    v.Plain("upgDecSkillTime", s.upgDecSkillTime);
    v.Plain("upgMinOreBlessCnt", s.upgMinOreBlessCnt);
    v.Plain("upgDecUpgradePricePer", s.upgDecUpgradePricePer);
    v.Plain("upgDecConsumePricePer", s.upgDecConsumePricePer);
    v.Plain("upgDecDecoPricePer", s.upgDecDecoPricePer);
    // Visitors know the member by this string, not by the C++ name, so another spelling here would
    // be another member to them.
    v.Plain("upgDecTranscendPircePer", s.upgDecTranscendPircePer);
  }

  bool operator==(const RebornDB&) const = default;
};

struct ShopDB {
  // Changing either length resets claims in existing saves: unlike the other arrays, a supply
  // array of the wrong length is not padded. One of 10 entries is replaced by 15 open ones, and
  // the claims it held are gone.
  static constexpr int FAME_SUPPLY_ARRCNT = 15;
  static constexpr int REBORN_SUPPLY_ARRCNT = 30;
  // Seconds until the fame supply claims reset, in a new game.
  static constexpr int kFameSupplyTimeDef = 10;
  static constexpr int kFameSupplyTimeDefPC = 5;

  bool isRemoveAds = false;
  int fameSupplyTime = 0;
  std::vector<bool> IsAcceptFameSupplyArr;
  std::vector<bool> IsAcceptRebornSupplyArr;

  // `isPC` selects the desktop build's shorter fame supply timer.
  void Init(bool isPC);

  // Re-creates either supply array (all false) whose length is not the expected one; repairs
  // saves written before the arrays existed or when they had other lengths.
  void CheckNewDataErr();
  void InitIsAcceptFameSupplyArr();
  void InitIsAcceptRebornSupplyArr();

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("isRemoveAds", s.isRemoveAds);
    v.Plain("fameSupplyTime", s.fameSupplyTime);
    v.Plain("IsAcceptFameSupplyArr", s.IsAcceptFameSupplyArr);
    v.Plain("IsAcceptRebornSupplyArr", s.IsAcceptRebornSupplyArr);
  }

  bool operator==(const ShopDB&) const = default;
};

}  // namespace dd::game

// The three skill trees (attack, buff, skip): their tuning table from assets/data/skills.json,
// the level of each tree (the nodes learned, read from the save in place), what each level and
// grade makes a skill do, the node descriptions, and the on-screen nodes of the skill screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/enums.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"

namespace dd::game {

struct SkillTreeDB;

enum class SkillCate : int { Attack = 0, Buff = 1, Skip = 2 };
inline constexpr int kSkillCateCnt = 3;
inline constexpr int kSkillNodeCnt = 5;   // nodes per tree; the tree level is 1..5
inline constexpr int kSkillGradeCnt = 6;  // COMMON..MYTH

// The tuning of the skills (assets/data/skills.json). Per-level lists run from level 1 to 5,
// per-grade lists from COMMON to MYTH.
struct SkillTable {
  int cooldownSeconds = 60;
  int minRunSecondsToFire = 9;
  std::array<int, kSkillNodeCnt> learnPrices{0, 5, 10, 25, 50};
  int resetCristalPrice = 1000;

  std::array<int, kSkillGradeCnt> earthquakeDamage{200, 400, 800, 1500, 3000, 6000};
  std::array<int, kSkillGradeCnt> meteorDamage{50, 100, 200, 400, 1000, 2000};
  std::array<int, kSkillNodeCnt> meteorSeconds{0, 5, 5, 10, 10};
  std::array<int, kSkillNodeCnt> allClearMax{1, 1, 3, 3, 10};
  int allClearBannerMinLevel = 3;

  std::array<int, kSkillNodeCnt> buffSeconds{10, 10, 15, 15, 30};
  float buffBaseFraction = 0.1f;
  float buffFractionPerGrade = 0.1f;
  int buffAttackSpeedMinLevel = 2;
  int buffAttackMinLevel = 4;

  std::array<int, kSkillGradeCnt> skipFloors{3, 4, 5, 6, 7, 8};
  std::array<float, kSkillNodeCnt> skipKeptTime{0.5f, 0.5f, 0.65f, 0.65f, 0.8f};
  std::array<float, kSkillNodeCnt> skipCooldownFactor{1.0f, 0.9f, 0.9f, 0.9f, 0.8f};
  int skipBonusChestMinLevel = 4;
  int skipBonusOreChests = 30;
  int skipBonusTreasureChests = 10;

  bool operator==(const SkillTable&) const = default;
};

inline constexpr const char* kSkillTableFile = "data/skills.json";

// Parses the table; throws GameDataError naming `source` and the value at fault when the text
// is malformed, a list has the wrong length or a value is out of range.
SkillTable ParseSkillTable(const std::string& text, const std::string& source = "skills.json");
// The table of the asset folder, read on first use and kept for the process.
const SkillTable& Skills();

// The tree level `lv` clamped to 1..5, as an index 0..4 of the per-level lists.
int LevelIndex(int lv);
// A grade clamped to COMMON..MYTH, as an index 0..5.
int GradeIndex(Enum::GRADE g);

// The level of a tree in the save record (0 for an unknown category).
int TreeLevel(const SkillTreeDB& db, SkillCate cate);
void SetTreeLevel(SkillTreeDB& db, SkillCate cate, int lv);
// An older save without the record reads all three levels as 0.
bool IsMissingSkillTreeRecord(const SkillTreeDB& db);

// The grade list of a description: "(a/<color=green>b</color>/.../<color=red>f</color>)".
std::string GradeList(const std::array<std::string, kSkillGradeCnt>& values);
// The localisation key of a category's title.
const char* SkillCateTitleKey(SkillCate cate);

// One node on the skill screen: the tree level it stands for (1..5), its category, icon,
// frame and the dim shown while it is locked.
class SkillTree {
 public:
  int Id = 1;
  SkillCate Cate = SkillCate::Attack;
  std::string IconSpr;
  platform::Handle<platform::ui::Button> button;
  platform::Handle<platform::ui::Panel> Border;
  platform::Handle<platform::GameObject> Dim;

  // The node's tree is below its level (a node of another category is never locked).
  bool IsLock() const;
  void InitBorderUI();
  void SetSelectedBorderUI();
  void UpdateDimUI();
};

// What the trees' levels and the drawn grades make of the skills. Every tree reads its level
// from the live save on each call.
class AttackSkillTree {
 public:
  std::vector<SkillTree> skillTreeArr;
  Enum::GRADE skillGrade = Enum::GRADE::COMMON;
  // Links left in a running all-clear chain.
  int allClearBonusCnt = 0;

  static int Lv();
  static int EarthQuakeBaseDmg(Enum::GRADE g);
  static int MeteoBaseDmg(Enum::GRADE g);
  // rounded((extraAtkPer + 1) × (base + extraAtk)).
  static int ScaledDmg(int base, int extraAtk, float extraAtkPer);
  int EarthQuakeDmg() const;
  int MeteoDmg() const;
  // Seconds of the meteor shower at level `lv`, 0 when it has none; one strike per second.
  static int MeteoTime(int lv);
  static int AllClearBonusMax(int lv);
  static bool ShowsAllClearBanner(int lv);
  int AllClearBonusMax() const { return AllClearBonusMax(Lv()); }

  // A new chain starts at the maximum once the last one has ended.
  void SetAllClearBonusCntMax();
  // 0 < allClearBonusCnt < AllClearBonusMax: a chain is under way and the next floor continues it.
  bool CheckAllClearBonusCnt() const;
  // The banner text: "ALL CLEAR BONUS !\n" and, while links are left, "( count / max ) ".
  std::string AllClearBonusText() const;

  static std::string GetDescription(int idx);
};

class BuffSkillTree {
 public:
  std::vector<SkillTree> skillTreeArr;
  Enum::GRADE skillGrade = Enum::GRADE::COMMON;

  static int Lv();
  static int Time(int lv);
  // 0.1 + 0.1 × grade while `active`; attack speed from level 2 and attack from level 4.
  static float MoveSpeedPer(bool active, Enum::GRADE g);
  static float AttackSpeedPer(bool active, Enum::GRADE g, int lv);
  static float AttackPer(bool active, Enum::GRADE g, int lv);
  // The same with the live level and the skill controller's buff state.
  float ExtraMoveSpeedPer() const;
  float ExtraAttackSpeedPer() const;
  float ExtraAttackPer() const;

  static std::string GetDescription(int idx);
};

class SkipSkillTree {
 public:
  std::vector<SkillTree> skillTreeArr;
  Enum::GRADE grade = Enum::GRADE::COMMON;

  static int Lv();
  static int MoveNextFloor(Enum::GRADE g);
  // The share of the remaining run time a skip keeps.
  static float DecTimerPer(int lv);
  // The factor on the skill cooldown.
  static float DecSkillCoolTimePer(int lv);
  static bool IsBonusChest(int lv);
  // Seconds a skip takes from `timerVal` (truncated) and the seconds it leaves.
  static int LostSeconds(int timerVal, int lv);
  static int KeptSeconds(int timerVal, int lv);
  // "-MM : SS" of the seconds lost.
  static std::string LostText(int lost);

  static std::string GetDescription(int idx);
};

}  // namespace dd::game

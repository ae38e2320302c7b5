// Ore proficiency: every ore of the eight kinds the miners break, and every ore chest and
// treasure chest opened, counts towards the proficiency of its kind; reaching a row's threshold
// lets the player claim a level, and every level above 1 in any row adds 1 % attack.
#pragma once

#include <array>

#include "game/enums.h"
#include "game/game_events.h"
#include "game/save/records.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"

namespace dd::game {

class OreProficiencyManager;

inline constexpr int kProficiencyCnt = 10;

// One row on screen. Its level and experience are the save entry of its Type, read and written
// in place; MaxExp (the threshold of the next level, counted since the start) is kept in memory.
class ProficiencyFormat {
 public:
  Enum::PROFICIENCY Type = Enum::PROFICIENCY::ORE1;
  int MaxExp = 0;

  platform::Handle<platform::ui::Text> titleTxt;
  platform::Handle<platform::ui::Text> lvTxt;
  platform::Handle<platform::ui::Image> expBar;
  platform::Handle<platform::ui::Text> expTxt;
  platform::Handle<platform::ui::Button> acceptBtn;

  // The threshold of level `lv`: a + lv × (lv − 1) × a / 2, with a = 5 for the two chests and
  // 10 for the ores (ores 10, 20, 40, 70, 110 ...; chests 5, 10, 20, 35, 55 ...), saturating.
  static int CalcMaxExp(Enum::PROFICIENCY type, int lv);

  // Takes the row's widgets, children of `row` by name.
  void Init(platform::GameObject* row);

  // The save entry, or null (a Type outside the ten logs an error).
  OreProficiencySaveData* Entry() const;
  // −1 without a save entry.
  int Lv() const;
  void SetLv(int v);
  int Exp() const;
  void SetExp(int v);
  bool IsAccept() const { return Exp() >= MaxExp; }

  void UpdateData();
  // Level, bar, "Exp / MaxExp", the claim button's label and look, then the alert dot.
  void UpdateUI(OreProficiencyManager& owner);
  // Turns the manager's dot on when the row can be claimed.
  void UpdateAlertRedDot(OreProficiencyManager& owner);
  // The look UpdateUI last gave the claim button.
  bool AcceptBtnYellow() const { return acceptBtnYellow_; }

 private:
  bool acceptBtnYellow_ = false;
};

class OreProficiencyManager : public platform::Component {
 public:
  std::array<ProficiencyFormat, kProficiencyCnt> proficiencyArr;
  // The attack the levels give (0.01 per level above 1), as of the last UpdateAll.
  float totalAttackPer = 0.0f;

  platform::Handle<platform::GameObject> window;
  platform::Handle<platform::OneShotAnimation> windowTween;
  platform::Handle<platform::GameObject> alertRedDot;
  platform::Handle<platform::ui::Text> totalAttackTxt;

  // 0.01 × the sum over the rows of (Lv − 1), from the save.
  float CalcTotalAttackPer() const;
  static float TotalAttackPerOf(const OreProficiencyDB& db);

  // Opens the window (UpdateAll first).
  void ShowPopUp();
  void OnClickCloseBtn();
  bool IsOpen() const;

  // The dot off, every row's threshold and texts (which may turn the dot on), the total.
  void UpdateAll();
  // Claims one level of row `idx` when it has reached its threshold; else "UI_NotEnoughExpMsg".
  // Returns whether a level was gained.
  bool OnClickAcceptBtn(int idx);
  void UpdateTotalAtkPerDataAndUI();

  // Counting: `exp` more of the kind `type`, and the alert dot refreshed.
  void AddExp(Enum::PROFICIENCY type, int exp);
  // A broken block counts for its ore (treasure chests and crystal blocks count for nothing).
  void CountOre(const OreBroken& o);
  void CountChests(const ChestsOpened& c);

  // For a spending strategy: rows that can be claimed now, and a claim (the same as the button).
  int ClaimableCount() const;
  bool ClaimLevel(int idx) { return OnClickAcceptBtn(idx); }

  void SetAlertDot(bool on);
  bool AlertDotOn() const;

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine CoStart();
};

}  // namespace dd::game

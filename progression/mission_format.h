// One fame mission: its level and experience, kept in the save entry of its type, and the
// experience total and rewards of its current level; and the row of the fame window that
// shows it.
#pragma once

#include <string>

#include "game/enums.h"
#include "game/reward_ui_manager.h"
#include "game/save/records.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

struct MissionRule;

class MissionFormat {
 public:
  Enum::MISSION Type = Enum::MISSION::MINING_ORE_CNT;
  // The experience total at which the current level is complete, and what completing it pays
  // (fame first); both follow the level through UpdateData().
  int MaxExp = 0;
  RewardUIManager::RewardList Reward;

  // The save entry of the type, or null while no save is loaded or the type is not a mission.
  MissionSaveData* Entry() const;
  // Read and written straight through to the save entry; -1 for a type outside the missions
  // (which logs an error) or while no save is loaded.
  int Lv() const;
  void SetLv(int v);
  // The mission's whole history: never reset, MaxExp grows with the level.
  int Exp() const;
  void SetExp(int v);
  // Adds `n` to Exp, stopping at the int range, and logs the mission's state.
  void AddExp(int n);
  bool IsComplete() const { return Exp() >= MaxExp; }

  void UpdateData();

  // The rules on given values, from the fame data.
  static int CalcMaxExp(const MissionRule& rule, int lv);
  static RewardUIManager::RewardList CalcReward(const MissionRule& rule, int lv);
};

// One mission row of the fame window: its children by name (see fame_screens.h).
class MissionUIFormat {
 public:
  platform::Handle<platform::ui::Text> titleTxt;
  platform::Handle<platform::ui::Text> lvTxt;
  platform::Handle<platform::ui::Image> expBar;
  platform::Handle<platform::ui::Text> expTxt;
  platform::Handle<platform::ui::Button> claimBtn;
  platform::Handle<platform::ui::Text> reward1Txt;
  platform::Handle<platform::ui::Image> reward1Img;
  platform::Handle<platform::ui::Text> reward2Txt;
  platform::Handle<platform::ui::Image> reward2Img;

  void Bind(platform::GameObject* row);
  void UpdateUI(const MissionFormat& mission, const std::string& title);
};

}  // namespace dd::game

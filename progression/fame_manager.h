// Fame: six endless missions that count what the player does and pay fame, and the fame level
// that the fame fills, from 1 to the data's top level. The level sets the hiring odds, the
// automatic mining storage multiplier and pays a bundle at every level-up.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "game/enums.h"
#include "game/game_data.h"
#include "platform/event.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/fame_data.h"
#include "progression/mission_format.h"

namespace dd::game {

class FameManager : public platform::Component {
 public:
  // ---- the rules, on given values ----
  static int FameMaxLv();
  // Experience needed at `fameLv` for the next level (10, 20, 40, 70, 110, ...).
  static int CalcFameMaxExp(int fameLv);
  // 2 to the power (fameLv / 2), the exponent an integer division (the automatic mining rule).
  static int CalcAllAutoMiningStorageMultiVal(int fameLv);
  // The hiring weights of `fameLv`, read as the nearest level from 1 to the top one: a save
  // without a level reads 0, and the top level has no level above it.
  static std::array<int, kGradeCnt> HiringOddsOfLevel(std::int64_t fameLv);
  // The bundle a level-up to `fameLv` pays.
  static RewardUIManager::RewardList LevelUpBundle(int fameLv);

  // ---- on the live save ----
  int FameLv() const;
  void SetFameLv(int v);
  int FameExp() const;
  void SetFameExp(int v);
  // The weights of FameLv + extraLv (see HiringOddsOfLevel).
  std::array<int, kGradeCnt> GetRandomGradeArrByFame(int extraLv) const;
  float GetFameExpSliderVal() const;
  std::string GetFameExpSliderStr() const;

  std::array<MissionFormat, kMissionCnt> missionArr;
  std::array<MissionUIFormat, kMissionCnt> missionUIArr;

  platform::Handle<platform::GameObject> window;
  platform::Handle<platform::OneShotAnimation> windowTween;
  platform::Handle<platform::GameObject> alertRedDot;
  platform::Handle<platform::ui::Image> fameExpBar;
  platform::Handle<platform::ui::Text> fameLvTxt;
  platform::Handle<platform::ui::Text> fameExpTxt;
  platform::Handle<platform::GameObject> levelUpPopUp;
  platform::Handle<platform::ui::Text> levelUpTitleTxt;
  platform::Handle<platform::ui::Text> levelUpLvTxt;
  platform::Handle<platform::ui::Text> employRandomTableValTxt;
  platform::Handle<platform::ui::Text> allAutoMiningStorageMultiplyValTxt;
  platform::Handle<platform::ui::Toggle> nextLvToggle;

  // The new level, after each level-up (automatic mining and the shop follow it).
  platform::Event<int> levelUp;
  // The fame supply claims were cleared by the reset clock.
  platform::Event<> fameSupplyReset;

  // True once the save's missions are in place and the time away is counted.
  bool Ready() const { return ready_; }

  // Adds `n` (saturating) to the experience of `mission`; refreshes the alert dot.
  void AddMissionExp(Enum::MISSION mission, int n = 1);
  // One second of game time: seconds spent in a run count, and fame catches up.
  void OnGameSecond();
  // One second of real time: the fame supply reset clock.
  void SetFameSupplyTimer();

  void ShowPopUp();
  void OnClickCloseBtn();
  void OnClickAcceptRewardBtn(int idx);
  void UpdateAll();
  void UpdateAlertRedDot();
  // At most one level per call.
  void UpdateFameMapExp();
  void UpdateFameUI();
  void FameLevelUp();
  void OnClickFameInfoIconBtn();
  void OnClickNextLvInfoToogleHandle();
  void SetFameLevelToogleUI(bool isOn);
  void ShowFameLevelUpGradeTable(bool isLvUp);
  void ShowFameNextLevelUpGradeTable();
  void OnClickLevelUpCloseBtn();
  // The hiring screen's fame icon: the level table toggled to the next level.
  void ShowNextLevelFromHiring();
  // Claims every complete mission, as often as each is complete. Returns the claims made.
  int ClaimCompleteMissions();

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine CoStart();
  void ShowLevelPanel();
  bool ready_ = false;
};

// The headless player's part: at home, claims every complete mission and closes the pop-ups
// the claims opened; and its summary line, the fame level reached and the missions' levels.
void AutoplayClaimMissions();
std::string FameSummaryLine();

}  // namespace dd::game

// The skills of a run: a cooldown counted down in game seconds and, each time it runs out, one
// of the three skills fired at random with a grade drawn from the crew: the earthquake (with
// the meteor shower and the all-clear chain), the buff of speed and attack, or the skip of
// several floors for part of the remaining time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/enums.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/skill_tree.h"

namespace dd::game {

class SkillManager;
class MineManager;

class SkillController : public platform::Component {
 public:
  // Base cooldown in seconds (the data table's value).
  static int WAIT_COOLTIME();

  // Seconds left on the countdown, as the cooldown display shows them.
  int coolTime = 0;
  // True while a buff lasts; the buff tree's fractions are 0 otherwise.
  bool isActiveBuff = false;

  platform::Handle<platform::GameObject> coolTimeObj;
  platform::Handle<platform::ui::Text> coolTimeTxt;
  platform::Handle<platform::OneShotAnimation> cameraShake;
  std::array<platform::Handle<platform::GameObject>, kSkillGradeCnt> earthQuakeObjs;
  platform::Handle<platform::GameObject> meteoEF;
  platform::Handle<platform::OneShotAnimation> meteoStrikeEF;
  platform::Handle<platform::GameObject> allClearBanner;
  platform::Handle<platform::ui::Text> allClearTxt;
  platform::Handle<platform::OneShotAnimation> allClearTween;
  platform::Handle<platform::OneShotAnimation> skipDarkFade;
  platform::Handle<platform::OneShotAnimation> skipEmitter;
  std::array<platform::Handle<platform::GameObject>, kSkillGradeCnt> portalEFs;
  platform::Handle<platform::OneShotAnimation> skipFallIn;
  platform::Handle<platform::OneShotAnimation> chestShowerEF;
  platform::Handle<platform::ui::Text> timerLossTxt;
  platform::Handle<platform::OneShotAnimation> timerLossTween;
  platform::Handle<platform::OneShotAnimation> timerLossEF;
  platform::Handle<platform::ui::Text> coolTimeLossTxt;
  platform::Handle<platform::OneShotAnimation> coolTimeLossTween;
  platform::Handle<platform::OneShotAnimation> coolTimeLossEF;

  // rounded(DecSkillCoolTimePer × 60) − the rebirth reducer, never below 0.
  static int CalcWaitTime(int skipLv, int rebornDecSec);
  int WaitTime() const;

  // Starts the countdown loop of a run (a loop already running starts over).
  void ActiveSkill();
  // Ends every skill of the run: the loop, the banner, the meteors, and a running earthquake,
  // buff or skip; the buff's fractions are 0 again, every effect and banner is hidden and a
  // pending all-clear chain is dropped.
  void StopActiveSkill();
  // Fires a random skill (none with less than the minimum run time left).
  void RandomSkill();
  // Fires `cate` as RandomSkill would have picked it.
  void FireSkill(SkillCate cate);
  // One uniform pick from the crew's grade table; COMMON when the table is empty.
  Enum::GRADE DrawGrade();
  // The next floor of a run is at work: an all-clear chain under way continues with an
  // earthquake on it.
  void OnNextFloorStarted();
  void SetAllWorkerBuffFireEF(bool isActive, int buffColorIdx);

  // The attack's field operations, on every block of the floor.
  void MeteoAttack();
  void ActiveEarthQuakeObj(int maxIdx);
  void InitEarthQuakeObj();
  void SetAllClearBonusEF(bool isActive);
  // The skip's effects.
  void PlaySkipAnim(int gradeIdx);
  void PlayPortalEF(int gradeIdx);
  void InitPortalEF();
  void EndSkipAnim();
  void CheckBonusChestLv4();

  bool LoopRunning() const { return loop_.IsRunning(); }
  // Any skill routine (earthquake, meteors, buff, skip, banner) is still running.
  bool AnySkillRunning() const;

  // Skills fired since the scene started, by category, and by grade within each.
  int FiredCount(SkillCate cate) const { return fired_[static_cast<std::size_t>(cate)]; }
  int FiredCount(SkillCate cate, Enum::GRADE g) const;
  // Earthquakes run (the first of each attack and every link of an all-clear chain), floors
  // skipped and run seconds spent by skips.
  int Earthquakes() const { return earthquakes_; }
  std::int64_t FloorsSkipped() const { return floorsSkipped_; }
  std::int64_t SecondsSpentBySkips() const { return skipSeconds_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Routine CoActiveSkill();
  platform::Routine CoAttackSkill();
  platform::Routine CoAttackSkill_EarthQauke();
  platform::Routine CoActiveMeteoSkill(int seconds);
  platform::Routine CoMeteoLoop(int count);
  platform::Routine CoBuffSkill();
  platform::Routine CoSkipSkill();
  platform::Routine CoGradeIntro(int grade, SkillCate cate, int lv);
  void StartGradeIntro(Enum::GRADE grade, SkillCate cate, int lv);
  void StartEarthquake();
  bool ChainPending() const;
  void Count(SkillCate cate, Enum::GRADE g);
  void HideEffects();
  void EndBuff();
  SkillManager* Skm() const;
  MineManager* Mnm() const;

  platform::RoutineHandle loop_;
  platform::RoutineHandle banner_;
  platform::RoutineHandle attack_;
  platform::RoutineHandle earthquake_;
  platform::RoutineHandle meteoEf_;
  platform::RoutineHandle meteoLoop_;
  platform::RoutineHandle buff_;
  platform::RoutineHandle skip_;
  platform::RoutineHandle stageUpAnim_;

  std::array<int, kSkillCateCnt> fired_{};
  std::array<std::array<int, kSkillGradeCnt>, kSkillCateCnt> firedByGrade_{};
  int earthquakes_ = 0;
  std::int64_t floorsSkipped_ = 0;
  std::int64_t skipSeconds_ = 0;
};

}  // namespace dd::game

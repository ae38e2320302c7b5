// One miner on the field: a state machine run once per frame that picks a block, walks under
// it, strikes it at a fixed rhythm, fills its bag, carries the bag home and delivers the ore.
// The last miner home on an empty floor moves the run to the next floor (or, in the challenge
// mine, ends it).
#pragma once

#include <string>
#include <vector>

#include "game/enums.h"
#include "game/game_data.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"

namespace dd::game {

class MineManager;
class Ore;

class MiningController : public platform::Component {
 public:
  enum class Status : int { SPAWN = 0, GO = 1, MINING = 2, BACKHOME = 3, CLEARSTAGE = 4 };

  // The miner stands this far below a block's centre.
  static constexpr float TARGET_Y_UNDER_MINUS = 0.5f;
  // Seconds between strikes at attack speed 1.
  static constexpr float ATTACK_SPEED_MAX_SEC = 1.5f;
  // Base arrival distance.
  static constexpr float REACH_TARGET_MIN_DIST = 0.225f;
  // World units per frame at move speed 1 and time scale 1.
  static constexpr float MOVE_STEP_PER_FRAME = 0.02f;

  Status status = Status::SPAWN;

  platform::Handle<MineManager> mnm;
  platform::Handle<platform::CharacterAnimator> anim;
  platform::Handle<platform::Body2D> body;
  platform::Handle<platform::SpriteRenderer> spr;
  std::string iconCharaImg;
  platform::Handle<platform::ui::Slider> bagStorageSlider;
  platform::Handle<platform::ui::Text> bagStorageSliderTxt;
  platform::Handle<Ore> targetOre;
  Enum::RSC targetOreType = Enum::RSC::ORE1;
  std::vector<platform::Handle<platform::GameObject>> buffFireEFArr;
  platform::Handle<platform::GameObject> oreGroupTf;
  platform::Vec3 homePos;

  // Template values.
  int kind = 0;
  std::string Name;
  Enum::GRADE Grade = Enum::GRADE::COMMON;
  int attackVal = 0;
  float attackSpeed = 0.0f;
  float moveSpeed = 0.0f;
  int bagStorageSize = 0;

  // Game seconds since the last strike.
  float attackWaitTime = 0.0f;

  // The base values raised by the current status totals.
  int AttackVal() const;
  float AttackSpeed() const;
  float MoveSpeed() const;
  int BagStorageSize() const;
  // The same raise for any base values (the hiring screen shows templates with it).
  static int CalcAttackVal(int base);
  static float CalcAttackSpeed(float base);
  static float CalcMoveSpeed(float base);
  static int CalcBagStorageSize(int base);

  int BagStorage() const { return bagStorage_; }
  // Stores the amount; the bag bar shows only while it is above 0.
  void SetBagStorage(int v);

  // Puts the miner back to work: SPAWN, a short wait, then GO.
  platform::Routine CoInitStatus();
  void StartInitStatus();
  // Shows flame effect `buffGradeIdx`, or hides them all.
  void SetBuffFireEF(bool isActive, int buffGradeIdx);

  // Delivers `val` of an ore into the save (with its gain bonus) and the run tally (without).
  static void AcceptRsc(Enum::RSC targetOreType, int val, bool isNoSFX);
  // A hit on a block; shows its HP bar when it survives.
  static void DecreaseOreHpBar(Ore* targetOre, int val, bool isNoSFX);

  // One movement step toward `tgPos`; returns the planar distance left after it.
  float Move(platform::Vec3 tgPos);

  // Strikes made since the miner was created.
  int StrikeCount() const { return strikes_; }

  void ApplyTemplate(const MinerTemplate& tpl);
  // Builds a miner from its template under `parent` at `pos`.
  static MiningController& Create(platform::World& world, const MinerTemplate& tpl, platform::GameObject* parent,
                                  platform::Vec3 pos);

 protected:
  void Start() override;
  void Update() override;

 private:
  void GoToTarget();
  void Mine();
  void GoHome();
  Ore* ChooseTargetOre();
  void PlayPose(platform::CharacterAnimator::Pose pose);
  bool IsPose(platform::CharacterAnimator::Pose pose) const;
  // Strike and its outcome (MINING steps 2-4).
  void MineStep(Ore* ore);
  void AfterTargetBroke();

  int bagStorage_ = 0;
  bool targetIsChest_ = false;
  int strikes_ = 0;
};

}  // namespace dd::game

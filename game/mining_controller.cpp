// The miner's state machine: choose a block, walk under it, strike, carry the bag home.
#include "game/mining_controller.h"

#include <cmath>
#include <cstdio>

#include "game/game_hub.h"
#include "game/mine_manager.h"
#include "game/miner_debug.h"
#include "game/numeric.h"
#include "game/ore.h"
#include "game/play_manager.h"
#include "game/run_links.h"
#include "game/save/db.h"
#include "game/stage_manager.h"

namespace dd::game {

namespace {

using Pose = platform::CharacterAnimator::Pose;

// Runs a miner as one handler per frame chosen by status: GO claims a block and walks under it,
// MINING strikes on a timer, BACKHOME carries the bag home and delivers it. Stats are worked out
// from the current bonuses at each call, so a changed bonus counts from the next read. Miners
// spread over the blocks through shared counts: a claim raises the block's MiningCnt and the
// manager's CurTotalMiningCnt, and Ore::Break takes the block's share off the total. When no block
// stands, miners lie down at home, and the last one starts the next floor or ends the challenge
// run.
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Flame effects on a miner, one per buff grade.
constexpr int kBuffFireEFCnt = kGradeCnt;

}  // namespace

// ---- stats ----

int MiningController::CalcAttackVal(int base) {
  int extra = runlink::ExtraAtk();
  float per = runlink::ExtraAtkPer();
  // The flat bonus is added before the percentage, so it is raised too: base 10, extra 5 and per
  // 0.5 give 15 * 1.5 = 22.5, rounded half to even to 22.
  int sum = SaturatingAdd(base, extra);
  int v = RoundProduct(per + 1.0f, static_cast<float>(sum));
  if (MinerDebug::IsDebugging())
    MinerDebug::Log("AttackVal: (" + std::to_string(base) + " + " + std::to_string(extra) + ") * " + Num(per + 1.0f) +
                    "=" + std::to_string(v));
  return v;
}

float MiningController::CalcAttackSpeed(float base) {
  float per = runlink::ExtraAtkSpdPer();
  float v = base * (per + 1.0f);
  if (MinerDebug::IsDebugging()) MinerDebug::Log("AttackSpeed: " + Num(base) + " * " + Num(per + 1.0f) + "=" + Num(v));
  return v;
}

float MiningController::CalcMoveSpeed(float base) {
  float per = runlink::ExtraMovSpdPer();
  return base * (per + 1.0f);
}

int MiningController::CalcBagStorageSize(int base) {
  float per = runlink::ExtraBagStgPer();
  // Rounded half to even: base 25 with per 0.5 is 37.5, which gives 38.
  int v = RoundProduct(per + 1.0f, static_cast<float>(base));
  if (MinerDebug::IsDebugging())
    MinerDebug::Log("BagStorageSize: " + std::to_string(base) + " * " + Num(per + 1.0f) + "=" + std::to_string(v));
  return v;
}

int MiningController::AttackVal() const { return CalcAttackVal(attackVal); }
float MiningController::AttackSpeed() const { return CalcAttackSpeed(attackSpeed); }
float MiningController::MoveSpeed() const {
  float v = CalcMoveSpeed(moveSpeed);
  if (MinerDebug::IsDebugging())
    MinerDebug::Log(gameObject().Name() + ":: MoveSpeed: " + Num(moveSpeed) + " * <color=yellow>" +
                    Num(runlink::ExtraMovSpdPer() + 1.0f) + "</color>=" + Num(v));
  return v;
}
int MiningController::BagStorageSize() const { return CalcBagStorageSize(bagStorageSize); }

void MiningController::SetBagStorage(int v) {
  bagStorage_ = v;
  bool show = v > 0;
  if (auto* bar = bagStorageSlider.Get()) {
    bar->SetVisible(show);
    if (show) {
      int size = BagStorageSize();
      // The size guard avoids a division by zero; a bag without capacity shows as full.
      bar->SetValueWithoutNotify(size > 0 ? static_cast<float>(v) / static_cast<float>(size) : 1.0f);
    }
  }
  if (show)
    if (auto* t = bagStorageSliderTxt.Get()) t->SetText(std::to_string(v));
}

// ---- creation ----

void MiningController::ApplyTemplate(const MinerTemplate& tpl) {
  kind = tpl.kind;
  Name = tpl.nameKey;
  Grade = tpl.grade;
  attackVal = tpl.attackVal;
  attackSpeed = tpl.attackSpeed;
  moveSpeed = tpl.moveSpeed;
  bagStorageSize = tpl.bagStorageSize;
  iconCharaImg = tpl.portrait;
}

MiningController& MiningController::Create(platform::World& world, const MinerTemplate& tpl,
                                           platform::GameObject* parent, platform::Vec3 pos) {
  platform::GameObject& obj = world.CreateObject("Miner" + std::to_string(tpl.kind) + "(Clone)", parent);
  obj.SetWorldPosition(pos);
  auto& sprite = obj.AddComponent<platform::SpriteRenderer>();
  sprite.sprite = tpl.sprite;
  obj.AddComponent<platform::CharacterAnimator>();
  obj.AddComponent<platform::Body2D>();

  auto& bar = platform::ui::CreateWidget<platform::ui::Slider>(world, "BagStorageSlider", &obj);
  auto& barTxt = platform::ui::CreateWidget<platform::ui::Text>(world, "BagStorageSliderTxt", &bar.gameObject());
  std::vector<platform::Handle<platform::GameObject>> fires;
  for (int i = 0; i < kBuffFireEFCnt; ++i) {
    platform::GameObject& fire = world.CreateObject("BuffFireEF" + std::to_string(i), &obj);
    fires.push_back(fire.GetHandle());
  }

  // The bar and effects are built first so that their handles can be stored here; Start uses them
  // when it hides the effects and empties the bag.
  MiningController& m = obj.AddComponent<MiningController>();
  m.ApplyTemplate(tpl);
  m.bagStorageSlider = bar.gameObject().GetComponentHandle<platform::ui::Slider>();
  m.bagStorageSliderTxt = barTxt.gameObject().GetComponentHandle<platform::ui::Text>();
  m.buffFireEFArr = std::move(fires);
  return m;
}

void MiningController::Start() {
  // A manager that was already assigned is kept; otherwise it comes from the game hub.
  if (!mnm && GM::_) mnm = GM::_->mnm;
  if (MineManager* mine = mnm.Get()) {
    oreGroupTf = mine->oreGroupTf;
    if (platform::GameObject* home = mine->homeTf.Get()) homePos = home->WorldPosition();
  }
  anim = gameObject().GetComponentHandle<platform::CharacterAnimator>();
  body = gameObject().GetComponentHandle<platform::Body2D>();
  spr = gameObject().GetComponentHandle<platform::SpriteRenderer>();
  SetBuffFireEF(false, 0);
  runlink::RandomSfx(runlink::SFX::Jump1SFX, runlink::SFX::Jump3SFX);
  if (MinerDebug::IsDebugging()) MinerDebug::Log("attackSpeedSec= " + Num(ATTACK_SPEED_MAX_SEC / AttackSpeed()));
  SetBagStorage(0);
  StartInitStatus();
}

platform::Routine MiningController::CoInitStatus() {
  // Update has no work for SPAWN, so the miner stands still until the wait is over. Only the
  // status changes here: a restarted miner keeps its bag and its target.
  status = Status::SPAWN;
  double wait = MinerUtil::TIME0_2;
  if (MineManager* mine = mnm.Get()) wait = mine->waitSpawnToGoSec;
  co_await platform::WaitForSeconds(wait);
  status = Status::GO;
}

void MiningController::StartInitStatus() { StartRoutine(CoInitStatus(), "Miner.CoInitStatus"); }

void MiningController::SetBuffFireEF(bool isActive, int buffGradeIdx) {
  // Switching one effect on leaves the others as they are; switching off ignores the index and
  // hides the whole set.
  if (isActive) {
    if (buffGradeIdx >= 0 && buffGradeIdx < static_cast<int>(buffFireEFArr.size()))
      if (auto* fx = buffFireEFArr[static_cast<std::size_t>(buffGradeIdx)].Get()) fx->SetActive(true);
    return;
  }
  for (auto& h : buffFireEFArr)
    if (auto* fx = h.Get()) fx->SetActive(false);
}

// ---- shared operations ----

void MiningController::AcceptRsc(Enum::RSC targetOreType, int val, bool isNoSFX) {
  MinerDebug::Log("AcceptRsc(targetOre= " + std::to_string(ToInt(targetOreType)) + ", val= " + std::to_string(val) +
                  "):: ");
  if (!isNoSFX) runlink::RandomSfx(runlink::SFX::ItemDrop1SFX, runlink::SFX::ItemDrop2SFX);
  runlink::OreAttraction(targetOreType);
  // The same number picks the resource in the save and, cast to RWD below, the entry in the tally,
  // so the ore values of both enums must stay aligned.
  if (StatusDB* stt = runlink::Status()) stt->SetRscArr(ToInt(targetOreType), val, false);
  // The tally keeps the amount delivered, before the gain bonus.
  if (PlayManager* pm = runlink::Play()) pm->AddTally(static_cast<Enum::RWD>(ToInt(targetOreType)), val);
}

void MiningController::DecreaseOreHpBar(Ore* targetOre, int val, bool isNoSFX) {
  if (targetOre == nullptr) return;
  // Breaking destroys the block (at once outside a frame), so it is looked at through a handle.
  platform::Handle<Ore> h = targetOre->HandleAs<Ore>();
  targetOre->DecreaseHp(val, isNoSFX);
  if (Ore* ore = h.Get())
    if (auto* bar = ore->HpSlider.Get(); bar && !bar->gameObject().ActiveSelf()) bar->SetVisible(true);
}

float MiningController::Move(platform::Vec3 tgPos) {
  platform::Vec3 cur = gameObject().WorldPosition();
  platform::Vec3 d = tgPos - cur;
  float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // On top of the target there is no direction, and dividing by the length would fail, so the step
  // becomes zero.
  platform::Vec3 dir = len > 1e-5f ? d * (1.0f / len) : platform::Vec3{};
  if (auto* s = spr.Get()) s->flipX = dir.x < 0.0f;
  // The step is per frame, not per second: move speed 2 at time scale 1 gives 0.04 units. It is
  // not shortened near the target, so callers test for arrival with a distance that grows with
  // speed.
  float step = MoveSpeed() * world().TimeScale() * MOVE_STEP_PER_FRAME;
  if (auto* b = body.Get()) {
    platform::Vec2 p = b->Position();
    b->MovePosition({p.x + dir.x * step, p.y + dir.y * step});
  } else {
    gameObject().SetWorldPosition({cur.x + dir.x * step, cur.y + dir.y * step, cur.z});
  }
  platform::Vec3 after = gameObject().WorldPosition();
  float dx = tgPos.x - after.x, dy = tgPos.y - after.y;
  return std::sqrt(dx * dx + dy * dy);
}

// ---- the state machine ----

void MiningController::PlayPose(Pose pose) {
  if (auto* a = anim.Get()) a->Play(pose);
}

bool MiningController::IsPose(Pose pose) const {
  auto* a = anim.Get();
  return a != nullptr && a->IsPlaying(pose);
}

void MiningController::Update() {
  // Time over outranks the state machine: the status stays as it was, but no handler runs. The
  // pose check keeps the animation from restarting each frame.
  if (runlink::State() == GameState::TIMEOVER) {
    if (!IsPose(Pose::Death)) PlayPose(Pose::Death);
    return;
  }
  switch (status) {
    case Status::GO: GoToTarget(); break;
    case Status::MINING: Mine(); break;
    case Status::BACKHOME: GoHome(); break;
    // SPAWN is ended by CoInitStatus; nothing in Update leaves CLEARSTAGE, which lasts until the
    // miner is started again.
    case Status::SPAWN:
    case Status::CLEARSTAGE: break;
  }
}

Ore* MiningController::ChooseTargetOre() {
  MineManager* mine = mnm.Get();
  platform::GameObject* group = oreGroupTf.Get();
  if (mine == nullptr || group == nullptr) return nullptr;
  // Only standing blocks count towards the average, and the zero check below also protects the
  // division.
  int n = 0;
  for (const auto& child : group->Children())
    if (!child->IsDestroyed())
      if (Ore* o = child->GetComponent<Ore>(); o && !o->IsDestroied) ++n;
  if (n == 0) return nullptr;
  // A block is taken while fewer miners than the average plus one work on it.
  int balance = mine->CurTotalMiningCnt / n + 1;
  if (MinerDebug::IsDebugging())
    MinerDebug::Log("Calc MiningCnt Balance: " + std::to_string(balance) + " <- " +
                    std::to_string(mine->CurTotalMiningCnt) + " / " + std::to_string(n));
  Ore* last = nullptr;
  for (const auto& child : group->Children()) {
    if (child->IsDestroyed()) continue;
    Ore* o = child->GetComponent<Ore>();
    if (o == nullptr || o->IsDestroied) continue;
    last = o;
    // With 5 miners assigned over 3 blocks the balance is 5 / 3 + 1 = 2, so blocks holding 2, 2
    // and 1 miners lead to the third.
    if (o->MiningCnt < balance) return o;
  }
  // Reached only when the blocks' own counts add up to more than CurTotalMiningCnt; otherwise at
  // least one block is below the balance.
  return last;
}

void MiningController::GoToTarget() {
  if (!IsPose(Pose::Run)) PlayPose(Pose::Run);
  Ore* ore = targetOre.Get();
  // A live target is kept from frame to frame; choosing happens only when the handle no longer
  // leads to a block.
  if (ore == nullptr) {
    attackWaitTime = ATTACK_SPEED_MAX_SEC / AttackSpeed();  // the first strike comes one frame after arrival
    ore = ChooseTargetOre();
    if (ore == nullptr) {
      // With nothing left to mine the miner goes home, even with a part-filled or empty bag.
      status = Status::BACKHOME;
      targetOre.Reset();
      return;
    }
    targetOre = ore->HandleAs<Ore>();
    targetIsChest_ = ore->IsTreasureChest();
    // A chest leaves the ore type alone, because ore already in the bag is delivered under that
    // type.
    if (!targetIsChest_) targetOreType = ore->OreType;
    // Claimed when chosen, not on arrival, so miners choosing later already see this one and
    // spread out. Ore::Break gives the claim back; the miner never does.
    ore->MiningCnt = SaturatingAdd(ore->MiningCnt, 1);
    if (MineManager* mine = mnm.Get()) mine->CurTotalMiningCnt = SaturatingAdd(mine->CurTotalMiningCnt, 1);
  }
  platform::Vec3 stand = ore->gameObject().WorldPosition() - platform::Vec3{0.0f, TARGET_Y_UNDER_MINUS, 0.0f};
  float dist = Move(stand);
  // At move speed 2 the miner arrives within 0.2 + 0.225 = 0.425 units. The speed part is five
  // times the step at time scale 1, so a fast miner does not jump past the spot.
  if (dist < MoveSpeed() * 0.1f + REACH_TARGET_MIN_DIST) status = Status::MINING;
}

void MiningController::Mine() {
  Ore* ore = targetOre.Get();
  // Another miner may have broken the shared block since the last frame.
  if (ore == nullptr || ore->IsDestroied) {
    attackWaitTime = ATTACK_SPEED_MAX_SEC;
    if (targetOreType == Enum::RSC::CRISTAL) {
      // A crystal miner looks for the next block at once and keeps to this frame's strike.
      status = Status::GO;
    } else {
      status = bagStorage_ >= BagStorageSize() ? Status::BACKHOME : Status::GO;
      return;
    }
  }
  // For a crystal miner the block can be null or broken here. The strike still fills the bag,
  // while DecreaseOreHpBar ignores null and Ore::DecreaseHp ignores a broken block.
  MineStep(ore);
}

void MiningController::MineStep(Ore* ore) {
  attackWaitTime += static_cast<float>(world().Time().deltaTime);
  if (IsPose(Pose::Run)) PlayPose(Pose::Idle);
  // Attack speed 2 gives an interval of 1.5 / 2 = 0.75 seconds.
  if (!(attackWaitTime > ATTACK_SPEED_MAX_SEC / AttackSpeed())) return;

  runlink::Sfx(runlink::SFX::AttackSFX);
  // Time beyond the interval is dropped, so a long frame yields one strike, not several.
  attackWaitTime = 0.0f;
  ++strikes_;
  // Read once so that the bag and the block get the same amount. The bag is not capped: 9 of 10
  // plus a strike of 4 holds 13.
  int atk = AttackVal();
  // Once the bag is full, strikes add nothing more; a chest fills no bag.
  if (!targetIsChest_ && bagStorage_ < BagStorageSize()) SetBagStorage(SaturatingAdd(bagStorage_, atk));
  PlayPose(Pose::Strike);
  platform::Handle<Ore> h = targetOre;
  // The bag is filled before the hit because AfterTargetBroke decides by how full it is.
  DecreaseOreHpBar(ore, atk, false);
  Ore* after = h.Get();
  bool broke = after == nullptr || after->IsDestroied;
  if (broke) AfterTargetBroke();
}

void MiningController::AfterTargetBroke() {
  // Crystal miners ignore a full bag and go on to the next block; they head home only when
  // GoToTarget finds none.
  if (targetOreType == Enum::RSC::CRISTAL) {
    status = Status::GO;
    return;
  }
  status = bagStorage_ >= BagStorageSize() ? Status::BACKHOME : Status::GO;
  // The bag can still be empty after a chest; dropping the handle makes the next GO choose afresh.
  if (bagStorage_ == 0) targetOre.Reset();
}

void MiningController::GoHome() {
  if (bagStorage_ >= 1) {
    if (!IsPose(Pose::Crawl)) PlayPose(Pose::Crawl);
  } else if (!IsPose(Pose::Run)) {
    PlayPose(Pose::Run);
  }
  float dist = Move(homePos);
  float ms = MoveSpeed();
  // Tighter than the arrival test at a block: move speed 2 gives 0.1 + 0.225 = 0.325 units.
  float reach = ms * 0.05f + REACH_TARGET_MIN_DIST;
  if (ms > 40.0f && MinerDebug::IsDebugging())
    MinerDebug::Log("moveSpeed=" + Num(ms) + ", distance(" + Num(dist) + ") < dynamicReachDist(" + Num(reach) + ")");
  if (!(dist < reach)) return;

  MinerDebug::Log("REACH HOME!");
  // Delivery must come before the bag is emptied, since it passes the stored amount.
  if (bagStorage_ >= 1) AcceptRsc(targetOreType, bagStorage_, false);
  SetBagStorage(0);
  MineManager* mine = mnm.Get();
  // Any standing block sends the miner out again, including blocks that others are already working
  // on.
  if (mine != nullptr && mine->BlockCount() > 0) {
    status = Status::GO;
    PlayPose(Pose::Idle);
  } else {
    status = Status::CLEARSTAGE;
    PlayPose(Pose::Death);  // lies down: this floor is done
    if (mine != nullptr) {
      // Each miner is counted once per floor, because CLEARSTAGE keeps Update from calling GoHome
      // again.
      mine->workerClearStageStatusCnt = SaturatingAdd(mine->workerClearStageStatusCnt, 1);
      // The number of miners is read afresh, so with three on the field the third arrival passes.
      if (mine->workerClearStageStatusCnt >= mine->MinerCount()) {
        StageManager* stage = runlink::Stage();
        if (stage != nullptr && stage->IsChallengeMode()) {
          runlink::SetState(GameState::TIMEOVER);
          if (PlayManager* pm = runlink::Play()) {
            pm->StopCorTimer();
            pm->Timeover(false);
          }
        } else {
          // Zeroed before the next floor starts, so its arrivals are counted from 0.
          mine->workerClearStageStatusCnt = 0;
          if (stage != nullptr) stage->StartNextStage();
        }
      }
    }
  }
  if (auto* a = anim.Get()) a->SetDust(false);
}

}  // namespace dd::game

// The run's skills: cooldown loop, random pick, grade draw, earthquake, meteors, all-clear
// chain, buff and skip.
#include "progression/skill_controller.h"

#include <algorithm>
#include <cstdio>

#include "game/game_hub.h"
#include "game/mine_manager.h"
#include "game/miner_debug.h"
#include "game/miner_util.h"
#include "game/mining_controller.h"
#include "game/numeric.h"
#include "game/ore.h"
#include "game/play_manager.h"
#include "game/presentation_screens.h"
#include "game/save/db.h"
#include "game/stage_manager.h"
#include "platform/random.h"
#include "progression/progression_links.h"
#include "progression/skill_manager.h"
#include "progression/skill_screens.h"

namespace dd::game {

namespace {

namespace sui = skill_ui;
namespace ui = platform::ui;
using platform::GameObject;
using SFX = proglink::SFX;

void SetActive(const platform::Handle<GameObject>& h, bool on) {
  // An empty handle is skipped, so an effect that the layout lacks is left out instead of stopping
  // the skill.
  if (auto* o = h.Get()) o->SetActive(on);
}

void Restart(const platform::Handle<platform::OneShotAnimation>& h) {
  if (auto* a = h.Get()) a->Restart();
}

// The blocks of the floor through handles: a hit may destroy a block at once.
std::vector<platform::Handle<Ore>> FloorBlocks(MineManager* mnm) {
  std::vector<platform::Handle<Ore>> out;
  if (mnm == nullptr) return out;
  for (Ore* o : mnm->Blocks()) out.push_back(o->HandleAs<Ore>());
  return out;
}

// Every block on the floor takes `dmg`; each one that is not a crystal block credits `dmg` of
// its ore first (silently), as a miner's delivery would.
void DamageFloor(MineManager* mnm, int dmg) {
  // The list is taken once for both passes, and each pass resolves the handles anew, since a block
  // may be gone by its turn.
  const auto blocks = FloorBlocks(mnm);
  // Crediting has its own pass ahead of the hits, because a destroyed block can no longer tell its
  // OreType. With dmg 5, three ore blocks and one crystal block, there are three credits of 5 and
  // then four hits of 5.
  for (const auto& h : blocks)
    if (Ore* o = h.Get(); o != nullptr && o->OreType != Enum::RSC::CRISTAL)
      MiningController::AcceptRsc(o->OreType, dmg, true);
  for (const auto& h : blocks)
    if (Ore* o = h.Get()) MiningController::DecreaseOreHpBar(o, dmg, true);
}

void HitSounds() {
  runlink::RandomSfx(SFX::Metal1SFX, SFX::Metal2SFX);
  runlink::RandomSfx(SFX::ItemDrop1SFX, SFX::ItemDrop2SFX);
}

}  // namespace

int SkillController::WAIT_COOLTIME() { return Skills().cooldownSeconds; }

int SkillController::CalcWaitTime(int skipLv, int rebornDecSec) {
  // The tree's factor is the share of the cooldown that is kept. With a base of 60 and a factor of
  // 0.8, 48 seconds remain; a rebirth reducer of 10 leaves 38, and one of 50 would give -2, which
  // becomes 0.
  const int base = RoundProduct(SkipSkillTree::DecSkillCoolTimePer(skipLv), static_cast<float>(WAIT_COOLTIME()));
  return std::max(0, SaturatingAdd(base, -rebornDecSec));
}

int SkillController::WaitTime() const {
  const DB* db = proglink::Db();
  // Without a database the rebirth reducer counts as 0 and the skill level alone decides.
  return CalcWaitTime(SkipSkillTree::Lv(), db ? db->rebornDB.upgDecSkillTime.Val() : 0);
}

SkillManager* SkillController::Skm() const { return GM::_ ? GM::_->skm.Get() : nullptr; }
// If a hub exists, its handle decides even when it is empty; the runlink lookup serves only when
// there is no hub.
MineManager* SkillController::Mnm() const { return GM::_ ? GM::_->mnm.Get() : runlink::Mine(); }

void SkillController::Awake() {
  platform::World& w = world();
  // Each part is looked up by its fixed name, and one that is not found leaves its handle empty.
  if (GameObject* o = w.FindAny(sui::kSkillCoolTimeObj)) coolTimeObj = o->GetHandle();
  coolTimeTxt = HandleUnder<ui::Text>(w, sui::kSkillCoolTimeObj, sui::kSkillCoolTimeTxt);
  cameraShake = w.FindComponentHandle<platform::OneShotAnimation>(sui::kSkillCameraShake);
  for (int g = 0; g < kSkillGradeCnt; ++g) {
    if (GameObject* o = w.FindAny(sui::EarthQuakeEFName(g))) earthQuakeObjs[static_cast<std::size_t>(g)] = o->GetHandle();
    if (GameObject* o = w.FindAny(sui::SkipPortalEFName(g))) portalEFs[static_cast<std::size_t>(g)] = o->GetHandle();
  }
  if (GameObject* o = w.FindAny(sui::kMeteoEF)) meteoEF = o->GetHandle();
  meteoStrikeEF = w.FindComponentHandle<platform::OneShotAnimation>(sui::kMeteoStrikeEF);
  if (GameObject* o = w.FindAny(sui::kAllClearBonusBanner)) {
    allClearBanner = o->GetHandle();
    allClearTween = o->GetComponentHandle<platform::OneShotAnimation>();
  }
  allClearTxt = HandleUnder<ui::Text>(w, sui::kAllClearBonusBanner, sui::kAllClearBonusTxt);
  skipDarkFade = w.FindComponentHandle<platform::OneShotAnimation>(sui::kSkipDarkFade);
  skipEmitter = w.FindComponentHandle<platform::OneShotAnimation>(sui::kSkipEmitter);
  skipFallIn = w.FindComponentHandle<platform::OneShotAnimation>(sui::kSkipFallIn);
  chestShowerEF = w.FindComponentHandle<platform::OneShotAnimation>(sui::kSkipChestShowerEF);
  // The text and its tween sit on the same object, hence two lookups by one name; the cooldown
  // loss below is built the same way.
  timerLossTxt = w.FindComponentHandle<ui::Text>(sui::kSkipTimerLossTxt);
  timerLossTween = w.FindComponentHandle<platform::OneShotAnimation>(sui::kSkipTimerLossTxt);
  timerLossEF = w.FindComponentHandle<platform::OneShotAnimation>(sui::kSkipTimerLossEF);
  coolTimeLossTxt = w.FindComponentHandle<ui::Text>(sui::kSkipCoolTimeLossTxt);
  coolTimeLossTween = w.FindComponentHandle<platform::OneShotAnimation>(sui::kSkipCoolTimeLossTxt);
  coolTimeLossEF = w.FindComponentHandle<platform::OneShotAnimation>(sui::kSkipCoolTimeLossEF);
  // Has to follow the lookups, because it hides the effects through the handles they fill.
  HideEffects();
}

// Only the flag is cleared here; EndBuff would also go through the miners.
void SkillController::OnDestroy() { isActiveBuff = false; }

// ---- the loop ----

void SkillController::ActiveSkill() {
  // Whatever a previous run left is ended first.
  StopActiveSkill();
  loop_ = StartRoutine(CoActiveSkill(), "SkillController.CoActiveSkill");
}

platform::Routine SkillController::CoActiveSkill() {
  // Read once per run, so a change to the skill level or the rebirth reducer takes effect with the
  // next ActiveSkill.
  const int waitTime = WaitTime();
  coolTime = waitTime;
  SetActive(coolTimeObj, true);
  for (;;) {
    // With a waitTime of 3 the display shows 3, 2, 1 and 0, one TIME1 apart, and the lap that
    // shows 0 goes on to fire.
    if (auto* t = coolTimeTxt.Get()) t->SetText(std::to_string(coolTime));
    if (coolTime > 0) {
      coolTime -= 1;
      co_await platform::WaitForSeconds(MinerUtil::TIME1);
      continue;
    }
    // The full cooldown is restored before the waits below, while the text keeps showing 0 until
    // the next lap.
    coolTime = waitTime;
    // A pending all-clear chain runs out before the next skill.
    while (ChainPending()) co_await platform::NextFrame();
    // This wait also keeps the loop from spinning without a pause when waitTime is 0.
    co_await platform::WaitForSeconds(MinerUtil::TIME1);
    RandomSkill();
  }
}

bool SkillController::ChainPending() const {
  const SkillManager* skm = Skm();
  return skm != nullptr && skm->atkSkill.allClearBonusCnt > 0;
}

void SkillController::RandomSkill() {
  PlayManager* pm = runlink::Play();
  // Too little time left costs only this lap: the player gets a notice and the loop begins the
  // next countdown.
  if (pm == nullptr || pm->TimerVal() < Skills().minRunSecondsToFire) {
    proglink::NoticeKey("UI_SkillUnActiveMsg");
    return;
  }
  // While a chain is pending, the category with value 0 is left out of the draw. The loop has
  // already waited the chain out, so this matters mainly to other callers. Range excludes its
  // upper end, so the cast stays within the categories.
  const int lo = ChainPending() ? 1 : 0;
  FireSkill(static_cast<SkillCate>(world().random().Range(lo, kSkillCateCnt)));
}

void SkillController::FireSkill(SkillCate cate) {
  switch (cate) {
    case SkillCate::Attack:
      // The earthquake and the meteors run under handles of their own, so CoAttackSkill stops and
      // restarts those itself.
      StopRoutine(attack_);
      attack_ = StartRoutine(CoAttackSkill(), "SkillController.CoAttackSkill");
      break;
    case SkillCate::Buff:
      // A new buff replaces one still running, so the old one's end cannot cut the new one short.
      StopRoutine(buff_);
      buff_ = StartRoutine(CoBuffSkill(), "SkillController.CoBuffSkill");
      break;
    case SkillCate::Skip:
      StopRoutine(skip_);
      skip_ = StartRoutine(CoSkipSkill(), "SkillController.CoSkipSkill");
      break;
  }
}

Enum::GRADE SkillController::DrawGrade() {
  MineManager* mnm = Mnm();
  if (mnm == nullptr || mnm->GetWorkerGradeTableArr().empty()) return Enum::GRADE::COMMON;
  const auto& table = mnm->GetWorkerGradeTableArr();
  // A grade listed more often is drawn more often: from a table of 0, 0, 0, 2 grade 0 comes up
  // three times in four.
  const int g = table[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(table.size())))];
  // The grade later indexes the intro, earthquake and portal arrays, so an entry outside their
  // range is moved to the nearest end.
  return static_cast<Enum::GRADE>(std::clamp(g, 0, kSkillGradeCnt - 1));
}

void SkillController::Count(SkillCate cate, Enum::GRADE g) {
  const auto c = static_cast<std::size_t>(cate);
  // The total and the tally by grade rise together, so a category's grades add up to its total
  // until a counter reaches its limit.
  fired_[c] = SaturatingAdd(fired_[c], 1);
  auto& byGrade = firedByGrade_[c][static_cast<std::size_t>(GradeIndex(g))];
  byGrade = SaturatingAdd(byGrade, 1);
}

int SkillController::FiredCount(SkillCate cate, Enum::GRADE g) const {
  return firedByGrade_[static_cast<std::size_t>(cate)][static_cast<std::size_t>(GradeIndex(g))];
}

bool SkillController::AnySkillRunning() const {
  // The countdown is left out because LoopRunning reports it; the floor count-up is not looked at
  // either.
  for (const auto* h : {&banner_, &attack_, &earthquake_, &meteoEf_, &meteoLoop_, &buff_, &skip_})
    if (h->IsRunning()) return true;
  return false;
}

void SkillController::StartGradeIntro(Enum::GRADE grade, SkillCate cate, int lv) {
  StopRoutine(banner_);
  // The routine just stopped can no longer hide its own banner, so every grade's banner is hidden
  // before the new one begins.
  if (SkillManager* skm = Skm())
    for (auto& a : skm->introGradeAnimArr) a.Hide();
  banner_ = StartRoutine(CoGradeIntro(GradeIndex(grade), cate, lv), "SkillController.CoGradeIntro");
}

platform::Routine SkillController::CoGradeIntro(int grade, SkillCate cate, int lv) {
  if (SkillManager* skm = Skm()) skm->introGradeAnimArr[static_cast<std::size_t>(grade)].Begin(cate, lv);
  co_await platform::WaitForSeconds(SkillGradeIntroAnim::kShowSeconds);
  // The manager is fetched again, since it may have gone during the wait.
  if (SkillManager* skm = Skm()) skm->introGradeAnimArr[static_cast<std::size_t>(grade)].Hide();
}

// ---- attack ----

platform::Routine SkillController::CoAttackSkill() {
  proglink::Sfx(SFX::OpenMushBoxSFX);
  SkillManager* skm = Skm();
  if (skm == nullptr) co_return;
  // The chain is filled before the earthquake starts, because the earthquake spends a link or
  // drops the chain.
  skm->atkSkill.SetAllClearBonusCntMax();
  // One number serves two purposes: how long the meteor effect stays on and how many strikes
  // CoMeteoLoop makes, one per TIME1.
  const int seconds = AttackSkillTree::MeteoTime(AttackSkillTree::Lv());
  StopRoutine(meteoEf_);
  StopRoutine(meteoLoop_);
  meteoEf_ = StartRoutine(CoActiveMeteoSkill(seconds), "SkillController.CoActiveMeteoSkill");
  meteoLoop_ = StartRoutine(CoMeteoLoop(seconds), "SkillController.CoMeteoLoop");
  StartEarthquake();
  // The earthquake has drawn its grade by now (it runs up to its first wait at once).
  Count(SkillCate::Attack, skm->atkSkill.skillGrade);
  // Keeps attack_ running until this earthquake ends; the meteors go on independently of it.
  co_await platform::WaitForRoutine(earthquake_);
}

void SkillController::StartEarthquake() {
  // An earthquake cut short here does not reach its own clean-up. The new one sets the same
  // effects again and hides them when it has run through.
  StopRoutine(earthquake_);
  earthquake_ = StartRoutine(CoAttackSkill_EarthQauke(), "SkillController.CoAttackSkill_EarthQauke");
}

platform::Routine SkillController::CoActiveMeteoSkill(int seconds) {
  SetActive(meteoEF, true);
  // With no duration the effect still gets one frame before it is switched off.
  if (seconds > 0) co_await platform::WaitForSeconds(seconds);
  else co_await platform::NextFrame();
  SetActive(meteoEF, false);
}

platform::Routine SkillController::CoMeteoLoop(int count) {
  for (int i = 0; i < count; ++i) {
    // The wait comes first, so a count of 3 strikes after one, two and three TIME1, and a count of
    // 0 not at all.
    co_await platform::WaitForSeconds(MinerUtil::TIME1);
    runlink::RandomSfx(SFX::FireballA_SFX, SFX::FireballB_SFX);
    MeteoAttack();
  }
}

void SkillController::MeteoAttack() {
  SkillManager* skm = Skm();
  MineManager* mnm = Mnm();
  if (skm == nullptr || mnm == nullptr) return;
  Restart(meteoStrikeEF);
  DamageFloor(mnm, skm->atkSkill.MeteoDmg());
  if (mnm->BlockCount() > 0) HitSounds();
}

platform::Routine SkillController::CoAttackSkill_EarthQauke() {
  SkillManager* skm = Skm();
  if (skm == nullptr) co_return;
  earthquakes_ = SaturatingAdd(earthquakes_, 1);
  // Drawn before the first wait, which CoAttackSkill relies on when it counts the attack. Each
  // link of a chain draws a grade of its own.
  skm->atkSkill.skillGrade = DrawGrade();
  StartGradeIntro(skm->atkSkill.skillGrade, SkillCate::Attack, AttackSkillTree::Lv());
  Restart(cameraShake);
  co_await platform::WaitForSeconds(MinerUtil::TIME1);

  // Both managers are fetched anew after every wait, since a pointer taken before it may no longer
  // be valid.
  skm = Skm();
  MineManager* mnm = Mnm();
  if (skm == nullptr || mnm == nullptr) co_return;
  runlink::RandomSfx(SFX::EarthQuakeA_SFX, SFX::EarthQuakeB_SFX);
  // The blocks are counted before the damage, so the sounds play even if this hit clears the
  // floor.
  if (mnm->BlockCount() > 0) HitSounds();
  ActiveEarthQuakeObj(GradeIndex(skm->atkSkill.skillGrade));
  DamageFloor(mnm, skm->atkSkill.EarthQuakeDmg());
  // The check for a cleared floor comes a frame later, so blocks whose removal takes effect at the
  // end of the frame are no longer counted.
  co_await platform::NextFrame();

  skm = Skm();
  mnm = Mnm();
  if (skm == nullptr) co_return;
  AttackSkillTree& atk = skm->atkSkill;
  // A cleared floor spends one link and leaves the rest for the next floor: a count of 3 goes to
  // 2, 1 and 0 over three cleared floors. A block left standing, or a missing mine, drops the
  // chain to 0 at once, which also lets the countdown loop go on.
  if (mnm != nullptr && mnm->BlockCount() == 0 && atk.allClearBonusCnt > 0) {
    atk.allClearBonusCnt -= 1;
    SetAllClearBonusEF(true);
  } else {
    atk.allClearBonusCnt = 0;
  }
  co_await platform::WaitForSeconds(MinerUtil::TIME2);
  InitEarthQuakeObj();
  SetAllClearBonusEF(false);
}

void SkillController::OnNextFloorStarted() {
  // A running loop is the sign that the run's skills are on; without this check a floor started
  // after StopActiveSkill could set off an earthquake.
  if (!loop_.IsRunning()) return;
  SkillManager* skm = Skm();
  if (skm != nullptr && skm->atkSkill.CheckAllClearBonusCnt()) StartEarthquake();
}

void SkillController::ActiveEarthQuakeObj(int maxIdx) {
  // A grade shows its own effect and all lower ones: maxIdx 2 turns on 0, 1 and 2 and turns off
  // the rest.
  for (int i = 0; i < kSkillGradeCnt; ++i) SetActive(earthQuakeObjs[static_cast<std::size_t>(i)], i <= maxIdx);
}

void SkillController::InitEarthQuakeObj() {
  for (auto& h : earthQuakeObjs) SetActive(h, false);
}

void SkillController::SetAllClearBonusEF(bool isActive) {
  // Hiding comes before the checks below, so it works without a skill manager and at any skill
  // level.
  if (!isActive) {
    SetActive(allClearBanner, false);
    return;
  }
  SkillManager* skm = Skm();
  // At a level without the banner the chain itself still runs; only its display is left out.
  if (skm == nullptr || !AttackSkillTree::ShowsAllClearBanner(AttackSkillTree::Lv())) return;
  if (auto* t = allClearTxt.Get()) t->SetText(skm->atkSkill.AllClearBonusText());
  SetActive(allClearBanner, true);
  Restart(allClearTween);
}

// ---- buff ----

platform::Routine SkillController::CoBuffSkill() {
  proglink::Sfx(SFX::OpenMushBoxSFX);
  SkillManager* skm = Skm();
  if (skm == nullptr) co_return;
  const Enum::GRADE g = DrawGrade();
  skm->buffSkill.skillGrade = g;
  Count(SkillCate::Buff, g);
  proglink::Sfx(g == Enum::GRADE::UNIQUE || g == Enum::GRADE::LEGEND ? SFX::SkillBuffWoman_SFX : SFX::SkillBuffMan_SFX);
  StartGradeIntro(g, SkillCate::Buff, BuffSkillTree::Lv());
  isActiveBuff = true;
  SetAllWorkerBuffFireEF(true, GradeIndex(g));
  // If the routine is stopped during this wait, the EndBuff below is not reached. StopActiveSkill
  // therefore calls it itself, and a new buff sets the flag and the fire colour again.
  co_await platform::WaitForSeconds(BuffSkillTree::Time(BuffSkillTree::Lv()));
  EndBuff();
}

void SkillController::EndBuff() {
  SetAllWorkerBuffFireEF(false, 0);
  isActiveBuff = false;
}

void SkillController::SetAllWorkerBuffFireEF(bool isActive, int buffColorIdx) {
  // Reaches the miners present at this moment; one that joins later is not touched by this call.
  if (MineManager* mnm = Mnm())
    for (MiningController* m : mnm->Miners()) m->SetBuffFireEF(isActive, buffColorIdx);
}

// ---- skip ----

platform::Routine SkillController::CoSkipSkill() {
  proglink::Sfx(SFX::Portal_SFX);
  SkillManager* skm = Skm();
  if (skm == nullptr) co_return;
  const Enum::GRADE g = DrawGrade();
  skm->skipSkill.grade = g;
  Count(SkillCate::Skip, g);
  StartGradeIntro(g, SkillCate::Skip, SkipSkillTree::Lv());
  co_await platform::WaitForSeconds(MinerUtil::TIME0_5);

  // The floor is cleared; the miners' targets read as gone and they pick anew or walk home.
  if (MineManager* mnm = Mnm()) {
    // The blocks below are removed without AcceptRsc or DecreaseOreHpBar, so the skip credits no
    // ore for them, and this count is reset by hand.
    mnm->CurTotalMiningCnt = 0;
    for (const auto& h : FloorBlocks(mnm))
      if (Ore* o = h.Get()) {
        // Set before Destroy, so whoever still holds the block reads it as gone even while the
        // object exists.
        o->IsDestroied = true;
        world().Destroy(o->gameObject());
      }
    if (GameObject* home = mnm->homeTf.Get()) {
      const platform::Vec3 at = home->WorldPosition();
      for (MiningController* m : mnm->Miners()) m->gameObject().SetWorldPosition(at);
    }
  }
  PlaySkipAnim(GradeIndex(g));
  CheckBonusChestLv4();

  const int lv = SkipSkillTree::Lv();
  const int skipped = SkipSkillTree::MoveNextFloor(g);
  if (StageManager* stgm = runlink::Stage()) {
    // From floor 12 with 5 skipped the target is 17. The count-up starts before SetFloor, so its
    // first part still finds 12 in Floor().
    const int target = SaturatingAdd(stgm->Floor(), skipped);
    // The count-up runs here, so that the end of the run stops it with the rest of the skip.
    stageUpAnim_ = StartRoutine(stgm->ShowStageUpAnim(target), "SkillController.ShowStageUpAnim");
    stgm->SetFloor(target);
    floorsSkipped_ += skipped;
  }
  if (PlayManager* pm = runlink::Play()) {
    const int lost = SkipSkillTree::LostSeconds(pm->TimerVal(), lv);
    if (auto* t = timerLossTxt.Get()) t->SetText(SkipSkillTree::LostText(lost));
    Restart(timerLossTween);
    Restart(timerLossEF);
    // Has to come before SetTimerVal, as it needs the old time. With 100 seconds left and 80 kept,
    // 20 are added here and the timer then becomes 80. The max keeps the sum from shrinking if the
    // kept time were ever the larger one.
    skipSeconds_ += std::max(0, pm->TimerVal() - SkipSkillTree::KeptSeconds(pm->TimerVal(), lv));
    pm->SetTimerVal(SkipSkillTree::KeptSeconds(pm->TimerVal(), lv));
  }
  if (lv >= 2) {
    // The share of coolTime that the tree's factor takes away: a factor of 0.8 and a coolTime of
    // 50 show as -10.
    const int saved = RoundProduct(1.0f - SkipSkillTree::DecSkillCoolTimePer(lv), static_cast<float>(coolTime));
    if (auto* t = coolTimeLossTxt.Get()) t->SetText("-" + std::to_string(saved));
    Restart(coolTimeLossTween);
    Restart(coolTimeLossEF);
  }
  // The portal stays open for TIME3 plus TIME1, and the floor title follows another TIME1 after it
  // closes.
  co_await platform::WaitForSeconds(MinerUtil::TIME3);
  co_await platform::WaitForSeconds(MinerUtil::TIME1);
  EndSkipAnim();
  co_await platform::WaitForSeconds(MinerUtil::TIME1);
  if (StageManager* stgm = runlink::Stage()) {
    const std::string floorWord = proglink::L("UI_Floor");
    // The floor is read again here, while the number in brackets is the one drawn before the
    // waits: 17 with +5 for a skip from floor 12.
    stgm->ShowStageTitleUIAnim(std::to_string(stgm->Floor()) + floorWord + "\n<color=yellow><size=30%>( +" +
                               std::to_string(skipped) + floorWord + " )</size></color>");
  }
}

void SkillController::PlaySkipAnim(int gradeIdx) {
  Restart(skipEmitter);
  Restart(skipDarkFade);
  PlayPortalEF(gradeIdx);
  Restart(skipFallIn);
}

void SkillController::PlayPortalEF(int gradeIdx) {
  // Unlike the earthquake's effects, only the portal of the drawn grade is on; a portal left from
  // an earlier skip goes off.
  for (int i = 0; i < kSkillGradeCnt; ++i) SetActive(portalEFs[static_cast<std::size_t>(i)], i == gradeIdx);
}

void SkillController::InitPortalEF() {
  for (auto& h : portalEFs) SetActive(h, false);
}

// Only the portals need closing, as the other skip effects are one-shot animations.
void SkillController::EndSkipAnim() { InitPortalEF(); }

void SkillController::CheckBonusChestLv4() {
  if (!SkipSkillTree::IsBonusChest(SkipSkillTree::Lv())) return;
  const SkillTable& t = Skills();
  Restart(chestShowerEF);
  // The bonus goes both to the run's tally and to the stored inventory, and if one of them is
  // missing the other still gets it. Both calls are given the chests gained, not a total.
  if (PlayManager* pm = runlink::Play()) {
    pm->AddTally(Enum::RWD::ORE_CHEST, t.skipBonusOreChests);
    pm->AddTally(Enum::RWD::TREASURE_CHEST, t.skipBonusTreasureChests);
  }
  if (StatusDB* stt = proglink::Status()) {
    stt->SetInventoryItemVal(Enum::INV::ORE_CHEST, t.skipBonusOreChests);
    stt->SetInventoryItemVal(Enum::INV::TREASURE_CHEST, t.skipBonusTreasureChests);
  }
}

// ---- the end of a run ----

void SkillController::HideEffects() {
  SetActive(coolTimeObj, false);
  InitEarthQuakeObj();
  InitPortalEF();
  SetActive(meteoEF, false);
  SetActive(allClearBanner, false);
  if (SkillManager* skm = Skm())
    for (auto& a : skm->introGradeAnimArr) a.Hide();
}

void SkillController::StopActiveSkill() {
  // Read ahead of the loop below, which empties the handle.
  const bool countingUp = stageUpAnim_.IsRunning();
  // A stopped routine does not reach its closing lines, so whatever it would have tidied up is
  // done after this loop.
  for (auto* h : {&loop_, &banner_, &meteoEf_, &meteoLoop_, &attack_, &earthquake_, &buff_, &skip_, &stageUpAnim_}) {
    StopRoutine(*h);
    *h = {};
  }
  // A floor count-up cut short gives the stage caption back.
  if (StageManager* stgm = runlink::Stage(); stgm != nullptr && countingUp) {
    if (auto* t = stgm->stageTxt.Get()) t->SetVisible(true);
    if (auto* t = stgm->floorCountUpTxt.Get()) t->SetVisible(false);
  }
  EndBuff();
  HideEffects();
  // A count left above 0 would hold the next run's countdown loop in its wait for the chain.
  if (SkillManager* skm = Skm()) skm->atkSkill.allClearBonusCnt = 0;
}

}  // namespace dd::game

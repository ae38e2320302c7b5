// The mine's floors: run start, block field, next floor.
#include "game/stage_manager.h"

#include <algorithm>
#include <cstdint>

#include "game/challenge_manager.h"
#include "game/employ_manager.h"
#include "game/game_hub.h"
#include "game/mine_manager.h"
#include "game/miner_debug.h"
#include "game/miner_util.h"
#include "game/mining_controller.h"
#include "game/numeric.h"
#include "game/ore.h"
#include "game/play_manager.h"
#include "game/run_links.h"
#include "platform/random.h"

namespace dd::game {


// Runs the floors of a mine: it keeps the floor number, fills a ring-shaped grid with ores at
// random points and moves on when a floor is cleared. StartStage sets up the run and starts
// CoUpdateAndCreateOre, which removes the old ores and builds the new field. StartNextStage starts
// CoNextStage, which raises the floor, runs that same field routine, waits for it and then sets
// the miners going. The handles fieldRoutine_ and nextStageRoutine_ let a new run stop what is
// still in progress, and events tell other systems about each stage of this.
void StageManager::Awake() {
  stageTxt = world().FindComponentHandle<platform::ui::Text>("StageTxt");
  stageTitleTxt = world().FindComponentHandle<platform::ui::Text>("StageTitleTxt");
  stageTitleAnim = world().FindComponentHandle<platform::OneShotAnimation>("StageTitleTxt");
  skipFloorAnims.clear();
  for (const char* n : {"FloorSkipChara", "FloorSkipTitle1", "FloorSkipTitle2"})
    skipFloorAnims.push_back(world().FindComponentHandle<platform::OneShotAnimation>(n));
  floorCountUpTxt = world().FindComponentHandle<platform::ui::Text>("FloorCountUpTxt");
  cutoutMaskAnim = world().FindComponentHandle<platform::OneShotAnimation>("CutoutMask");
  stageTileMapArr.clear();
  for (int i = 0; i < Enum::RSC_CNT; ++i) {
    platform::GameObject* o = world().FindAny("StageTileMap" + std::to_string(i));
    // A missing map still takes a slot as an empty handle, so index i stays ore type i, which
    // SetSelectMap relies on.
    stageTileMapArr.push_back(o ? o->GetHandle() : platform::Handle<platform::GameObject>{});
  }
}

// Returns hit points and ore count. Up to floor 100 both grow with the floor: floor 30 gives 3000
// and 30. Beyond it the count stays at 100 and hit points rise by 200 a floor. Both formulas give
// 10000 at floor 100, so floor 101 follows smoothly with 10200. The 64-bit f keeps the product
// from overflowing before it is saturated.
std::pair<int, int> StageManager::FloorOreValues(int floor) {
  std::int64_t f = floor;
  if (f <= 100) return {SaturateToInt(100 * f), floor};
  return {SaturateToInt(200 * f - 10000), 100};
}

void StageManager::SetFloor(int f) {
  floor_ = f;
  if (auto* t = stageTxt.Get()) t->SetText(GetStageName());
}

std::string StageManager::MineNameKey() const {
  if (IsChallengeMode()) return "UI_ChallengeMine";
  return "UI_MineStage" + std::to_string(ToInt(oreType_) + 1);
}

std::string StageManager::GetStageName() const {
  return runlink::L(MineNameKey()) + " " + std::to_string(floor_) + runlink::L("UI_Floor");
}

void StageManager::ShowStageTitleUIAnim(const std::string& str) {
  if (auto* t = stageTitleTxt.Get()) t->SetText(str);
  if (auto* a = stageTitleAnim.Get()) a->Restart();
}

void StageManager::SetGachaUI(platform::GameObject* closeWindowObj) {
  if (closeWindowObj != nullptr) closeWindowObj->SetActive(false);
  runlink::ShowTopRscGroup(false);
  runlink::HideHomeWindow();
  if (PlayManager* pm = runlink::Play())
    if (auto* t = pm->timerTxt.Get()) t->SetText("");
  if (auto* t = stageTxt.Get()) t->SetText(runlink::L("UI_PickCharaMsg"));
  if (EmployManager* epm = runlink::Employ()) epm->ShowPopUp(true);
}

void StageManager::SetSelectMap() {
  for (std::size_t i = 0; i < stageTileMapArr.size(); ++i)
    if (auto* map = stageTileMapArr[i].Get()) map->SetActive(static_cast<int>(i) == ToInt(oreType_));
}

void StageManager::StartStage() {
  MinerDebug::Log("StartStage()::");
  runlink::SetState(GameState::PLAY);
  if (IsChallengeMode()) {
    ChallengeManager* clm = runlink::Challenge();
    SetFloor(clm ? clm->BestFloor() : 1);
  } else {
    SetFloor(SaturatingAdd(runlink::ExtraStartFloor(), 1));
  }
  if (MineManager* mnm = runlink::Mine()) mnm->InitData();
  if (auto* t = stageTxt.Get()) t->SetText(GetStageName());
  if (IsChallengeMode()) SetSelectMap();
  PlayManager* pm = runlink::Play();
  if (pm != nullptr) pm->StartCowndownTimer();
  if (pm != nullptr) pm->playResRwdArr.assign(Enum::RWD_CNT, 0);
  ShowStageTitleUIAnim(runlink::L(MineNameKey()));
  // A field or next-floor routine left from an earlier run could destroy or add ores in the new
  // one, so both end before the new field starts.
  StopFieldRoutines();
  fieldRoutine_ = StartRoutine(CoUpdateAndCreateOre(oreAreaInterval), "Stage.CoUpdateAndCreateOre");
  // The run's skills (outside the challenge mine) and the time pieces start in the subscribers.
  if (auto* ev = runlink::Events()) ev->runStarted.Emit(RunStart{oreType_, IsChallengeMode(), floor_});
}

platform::Routine StageManager::CoUpdateAndCreateOre(int interval) {
  double wait = MinerUtil::TIME0_1;
  if (EmployManager* epm = runlink::Employ()) wait = epm->waitCreateCharaSec;
  // StartStage sends runStarted without waiting for this routine, so its subscribers cannot count
  // on the new ores; floorBuilt is the event for that.
  co_await platform::WaitForSeconds(wait);
  if (MineManager* mnm = runlink::Mine()) {
    if (platform::GameObject* group = mnm->oreGroupTf.Get()) {
      auto children = group->Children();
      for (auto& c : children) world().Destroy(*c);
    }
  }
  auto [hp, cnt] = FloorOreValues(floor_);
  oreHp = hp;
  oreCnt = cnt;
  // Each floor lays out the whole grid afresh, so no point is listed twice.
  orePosList.clear();
  InitOrePosList(interval);
  CreateOres(oreHp, oreCnt);
  if (auto* ev = runlink::Events()) ev->floorBuilt.Emit(floor_);
}

// Collects the grid points inside the outer rectangle but outside the inner one, whose edges are
// left out too. Rows run from the top down, 1.5 times as far apart as columns: interval 2 gives
// columns 2 apart and rows 3 apart. An interval of 0 would not advance the loops, so it returns at
// once and no ores are made.
void StageManager::InitOrePosList(int interval) {
  if (interval <= 0) return;
  const float step = static_cast<float>(interval);
  const float yStep = 1.5f * step;
  for (float x = outerTopLeft.x; x <= outerBottomRight.x; x += step) {
    for (float y = outerTopLeft.y; y >= outerBottomRight.y; y -= yStep) {
      bool inner = innerTopLeft.x <= x && x <= innerBottomRight.x && innerBottomRight.y <= y && y <= innerTopLeft.y;
      if (!inner) orePosList.push_back({x, y});
    }
  }
}

void StageManager::CreateOres(int oreHpVal, int oreCntVal) {
  int n = std::min(static_cast<int>(orePosList.size()), oreCntVal);
  if (n <= 0) return;
  MineManager* mnm = runlink::Mine();
  platform::GameObject* group = mnm ? mnm->oreGroupTf.Get() : nullptr;
  if (group == nullptr || orePrefs.empty()) return;
  platform::Random& rnd = world().random();
  for (int i = 0; i < n; ++i) {
    int idx = rnd.Range(0, static_cast<int>(orePosList.size()));
    const OreTemplate* tpl = nullptr;
    if (IsChallengeMode()) {
      tpl = &orePrefs[static_cast<std::size_t>(rnd.Range(0, static_cast<int>(orePrefs.size())))];
    } else {
      int r = rnd.Range(0, 1000);
      // Chances are counted in thousandths to match the roll of 0 to 999: an extra chance of 0.05
      // adds 50 to treasureChestSpawnDefPer.
      int spawn = SaturatingAdd(treasureChestSpawnDefPer, RoundProduct(runlink::ExtraChestSpawnPer(), 1000.0f));
      if (MinerDebug::IsDebugging())
        MinerDebug::Log("CreateOres():: treasure chest roll: randPer(" + std::to_string(r) + ") <= spawnPer(" +
                        std::to_string(spawn) + ")");
      // With more ore types than templates, the higher types share the last template.
      std::size_t oreIdx = std::min(static_cast<std::size_t>(ToInt(oreType_)), orePrefs.size() - 1);
      tpl = r <= spawn ? &treasureChestPref : &orePrefs[oreIdx];
    }
    platform::Vec2 p = orePosList[static_cast<std::size_t>(idx)];
    Ore::Create(world(), *tpl, group, {p.x, p.y, 0.0f}, oreHpVal);
    // Removing the point keeps two ores off the same spot and narrows the next pick. As n is at
    // most the starting size, the list still has a point at every pick.
    orePosList.erase(orePosList.begin() + idx);
  }
}

void StageManager::StartNextStage() {
  // One move at a time: a trigger while the field is being rebuilt is the same floor's.
  if (nextStageRoutine_.IsRunning()) return;
  // Sent before the routine starts, because CoNextStage raises floor_ as its first step and
  // subscribers should get the number of the floor just cleared.
  if (auto* ev = runlink::Events()) ev->floorCleared.Emit(floor_);
  nextStageRoutine_ = StartRoutine(CoNextStage(), "Stage.CoNextStage");
}

platform::Routine StageManager::CoNextStage() {
  SetFloor(SaturatingAdd(floor_, 1));
  int skip = RoundProduct(runlink::ExtraNextSkipPer(), 1000.0f);
  int r = world().random().Range(0, 1000);
  if (MinerDebug::IsDebugging())
    MinerDebug::Log("Floor skip chance:: skipFloorPer(randPer(" + std::to_string(r) + ") <= " + std::to_string(skip) + ")");
  if (r <= skip) {
    runlink::Sfx(runlink::SFX::SkipFloor_SFX);
    // A skip is a second step up: clearing floor 12 leads to floor 14, and no field is built for
    // 13.
    SetFloor(SaturatingAdd(floor_, 1));
    for (auto& a : skipFloorAnims)
      if (auto* anim = a.Get()) anim->Restart();
  } else {
    runlink::Sfx(runlink::SFX::NextFloor_SFX);
  }
  co_await platform::WaitForSeconds(MinerUtil::TIME0_5);

  if (auto* mask = cutoutMaskAnim.Get()) mask->Restart();
  fieldRoutine_ = StartRoutine(CoUpdateAndCreateOre(oreAreaInterval), "Stage.CoUpdateAndCreateOre");
  co_await platform::WaitForRoutine(fieldRoutine_);
  co_await platform::WaitForSeconds(MinerUtil::TIME1);

  // Handles instead of raw pointers, because the loop waits before each miner and one may be
  // destroyed meanwhile; it is then skipped.
  std::vector<platform::Handle<MiningController>> miners;
  if (MineManager* mnm = runlink::Mine())
    for (MiningController* m : mnm->Miners()) miners.push_back(m->HandleAs<MiningController>());
  for (std::size_t i = 0; i < miners.size(); ++i) {
    co_await platform::WaitForSeconds(MinerUtil::TIME0_1);
    if (MiningController* m = miners[i].Get()) m->StartInitStatus();
  }
  // The attack skill tree's all-clear chain starts its next earthquake in its subscriber.
  if (auto* ev = runlink::Events()) ev->nextFloorStarted.Emit(floor_);
}

// Changes the display but not floor_; the count runs in shown. From floor 3 to target 6 it
// displays 4, 5 and 6 with a sound for each. A target at or below floor_ swaps the texts back
// without counting.
platform::Routine StageManager::ShowStageUpAnim(int targetFloor) {
  int shown = floor_;
  if (auto* t = stageTxt.Get()) t->SetVisible(false);
  if (auto* t = floorCountUpTxt.Get()) t->SetVisible(true);
  while (shown < targetFloor) {
    runlink::Sfx(runlink::SFX::CountDown_SFX);
    ++shown;
    if (auto* t = floorCountUpTxt.Get())
      t->SetText(runlink::L(MineNameKey()) + " " + std::to_string(shown) + runlink::L("UI_Floor"));
    co_await platform::WaitForSeconds(MinerUtil::TIME0_2);
  }
  if (auto* t = stageTxt.Get()) t->SetVisible(true);
  if (auto* t = floorCountUpTxt.Get()) t->SetVisible(false);
}

void StageManager::StopFieldRoutines() {
  // Both have to stop: a CoNextStage left alive could start another field routine after the
  // current one was ended.
  StopRoutine(nextStageRoutine_);
  StopRoutine(fieldRoutine_);
}

}  // namespace dd::game

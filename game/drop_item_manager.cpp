// Bonus drops of broken blocks and their message bars.
#include "game/drop_item_manager.h"

#include <array>
#include <cstddef>
#include <string>

#include "game/game_hub.h"
#include "game/localize_hook.h"
#include "game/miner_debug.h"
#include "game/miner_util.h"
#include "game/numeric.h"
#include "game/reward_ui_manager.h"
#include "game/save/data_manager.h"
#include "game/sound_manager.h"
#include "game/stage_manager.h"
#include "platform/random.h"

namespace dd::game {

namespace {

using RWD = Enum::RWD;

// Rolls a bonus item for a broken block, announces it and adds it to the save. The candidates in
// the table are rolled one by one, one of the winners is picked, a message bar is claimed for it
// and the unit is granted. Bars are known by their index in bars_, which Awake fills once, and
// they move between an idle and an active group. Each bar's routine hides it again unless the bar
// is reused first.
struct Candidate {
  RWD rwd;
  // Exclusive upper bound of the draw, so the values 0 to maxRandom - 1 are possible.
  int maxRandom;
  // When set, the threshold passed to Gacha is 0 instead of the floor, so only a draw of exactly 0
  // wins.
  bool isFixPercent;
};

// The drop table in roll order. A floor-bound candidate wins on floor f with chance
// (f + 1) / maxRandom; the gem's chance is fixed at 1 / 2000.
constexpr std::array<Candidate, 18> kDropTable{{
    {RWD::CRISTAL, 1000, false},
    {RWD::MUSH1, 10000, false},
    {RWD::MUSH2, 10000, false},
    {RWD::MUSH3, 10000, false},
    {RWD::MUSH4, 10000, false},
    {RWD::MUSH5, 10000, false},
    {RWD::MUSH6, 10000, false},
    {RWD::MUSH7, 100000, false},
    {RWD::MUSH8, 10000000, false},
    {RWD::MAT1, 1000, false},
    {RWD::MAT2, 1000, false},
    {RWD::MAT3, 1000, false},
    {RWD::MAT4, 1000, false},
    {RWD::MAT5, 10000, false},
    {RWD::MAT6, 100000, false},
    {RWD::MAT7, 1000000, false},
    {RWD::MAT8, 10000000, false},
    {RWD::GOLDCOIN, 2000, true},
}};

StageManager* Stage() { return GM::_ ? GM::_->stgm.Get() : nullptr; }

void PlaySfx(SoundManager::SFX sfx) {
  if (SoundManager::_) SoundManager::_->PlaySfx(sfx);
}

}  // namespace

void DropItemManager::Awake() {
  if (platform::GameObject* g = world().FindAny("DropMsgInActiveGroup")) inActiveGroup = g->GetHandle();
  if (platform::GameObject* g = world().FindAny("DropMsgActiveGroup")) activeGroup = g->GetHandle();
  bars_.clear();
  // Both groups are scanned, so a bar placed in either one gets an index. The bars are returned
  // only after this loop, because ReturnMsgBar reparents them and would change the child lists
  // being walked.
  for (auto* group : {inActiveGroup.Get(), activeGroup.Get()}) {
    if (group == nullptr) continue;
    for (const auto& child : group->Children()) {
      MsgBar bar;
      bar.obj = child->GetHandle();
      if (auto* t = child->GetComponentInChildren<platform::ui::Text>()) bar.txt = t->HandleAs<platform::ui::Text>();
      bars_.push_back(std::move(bar));
    }
  }
  // Every bar starts idle.
  for (std::size_t i = 0; i < bars_.size(); ++i) ReturnMsgBar(static_cast<int>(i));
}

void DropItemManager::DropBonusItem() {
  StageManager* stage = Stage();
  if (stage == nullptr || stage->IsChallengeMode()) return;
  DropBonusItemOnFloor(stage->Floor());
}

// Candidates are rolled independently, so several can win at once. One of them is then picked with
// equal chance, which makes the real chance of an item slightly lower than its own roll suggests.
Enum::RWD DropItemManager::DropBonusItemOnFloor(int floor) {
  std::vector<RWD> winners;
  for (const Candidate& c : kDropTable) Gacha(winners, c.rwd, c.maxRandom, c.isFixPercent ? 0 : floor);
  if (winners.empty()) return RWD::NONE;
  const RWD won = winners[static_cast<std::size_t>(world().random().Range(0, static_cast<int>(winners.size())))];

  // With no bar available the message is skipped, but the reward is still granted.
  const int bar = TakeMsgBar();
  if (bar >= 0) ShowDropMsgBar(won, bar);
  // Bonus drops are the player's at once and are not part of the run's tally.
  Grant(won);
  return won;
}

void DropItemManager::ItemGacha(std::vector<Enum::RWD>& rwdList, Enum::RWD rwd, int maxRandom, bool isFixPercent) {
  int floor = 0;
  if (StageManager* stage = Stage()) floor = stage->Floor();
  Gacha(rwdList, rwd, maxRandom, isFixPercent ? 0 : floor);
}

void DropItemManager::Gacha(std::vector<Enum::RWD>& rwdList, Enum::RWD rwd, int maxRandom, int winPer) {
  const int randPer = world().random().Range(0, maxRandom);
  // The comparison includes the threshold because draws start at 0: on floor 4 with maxRandom
  // 1000, the five draws 0 to 4 win, a chance of 5 in 1000.
  const bool won = randPer <= winPer;
  if (MinerDebug::IsDebugging())
    MinerDebug::Log("ItemGacha(rwd=" + std::string(RewardEnumName(rwd)) + ", max=" + std::to_string(maxRandom) +
                    "):: randPer= " + std::to_string(randPer) + ", winPer= " + std::to_string(winPer) +
                    ", 결과 : " + (won ? "True" : "False"));
  if (won) rwdList.push_back(rwd);
}

int DropItemManager::BarIndexOf(const platform::GameObject* obj) const {
  for (std::size_t i = 0; i < bars_.size(); ++i)
    if (bars_[i].obj.Get() == obj) return static_cast<int>(i);
  return -1;
}

int DropItemManager::TakeMsgBar() {
  if (auto* idle = inActiveGroup.Get(); idle && !idle->Children().empty()) {
    const int i = BarIndexOf(idle->Children().front().get());
    if (i >= 0) return i;
  }
  // No idle bar: the oldest one on screen is taken back first.
  if (auto* shown = activeGroup.Get(); shown && !shown->Children().empty()) {
    const int i = BarIndexOf(shown->Children().front().get());
    if (i >= 0) {
      ReturnMsgBar(i);
      return i;
    }
  }
  return -1;
}

// Expects a valid index, so callers must rule out the -1 of BarIndexOf first. The handle is
// cleared after the stop, leaving the bar with no routine until ShowDropMsgBar starts one.
void DropItemManager::ReturnMsgBar(int barIdx) {
  MsgBar& bar = bars_[static_cast<std::size_t>(barIdx)];
  // A routine still showing this bar would otherwise hide it later, in the middle of the next
  // message it carries.
  if (bar.routine.IsRunning()) StopRoutine(bar.routine);
  bar.routine = {};
  if (auto* o = bar.obj.Get()) {
    o->SetActive(false);
    if (auto* idle = inActiveGroup.Get()) o->SetParent(idle);
  }
}

void DropItemManager::ShowDropMsgBar(Enum::RWD rwd, int barIdx) {
  MsgBar& bar = bars_[static_cast<std::size_t>(barIdx)];
  if (bar.routine.IsRunning()) StopRoutine(bar.routine);
  bar.routine = StartRoutine(CoShowDropMsgBar(rwd, barIdx), "DropItemManager.CoShowDropMsgBar");
}

platform::Routine DropItemManager::CoShowDropMsgBar(Enum::RWD rwd, int barIdx) {
  {
    // This reference ends with the block and is taken again after the wait, so nothing held across
    // the suspension points into bars_.
    MsgBar& bar = bars_[static_cast<std::size_t>(barIdx)];
    if (auto* o = bar.obj.Get()) {
      if (auto* shown = activeGroup.Get()) o->SetParent(shown);
      o->SetActive(true);
    }
    const std::string name(RewardEnumName(rwd));
    if (auto* t = bar.txt.Get())
      t->SetText("<sprite name=" + name + "> " + Localize(name) + " " + Localize("UI_DropItemMsg"));
  }
  co_await platform::WaitForSeconds(MSG_BAR_SEC);
  MsgBar& bar = bars_[static_cast<std::size_t>(barIdx)];
  // The bar is put away by hand rather than through ReturnMsgBar, which would find this very
  // routine still running and stop it.
  if (auto* o = bar.obj.Get()) {
    o->SetActive(false);
    if (auto* idle = inActiveGroup.Get()) o->SetParent(idle);
  }
}

void DropItemManager::Grant(Enum::RWD rwd) {
  if (DM::_ == nullptr || DM::_->DB() == nullptr) return;
  StatusDB& stt = DM::_->DB()->statusDB;
  // The range tests and the subtractions below rely on MAT1 to MAT8 and MUSH1 to MUSH8 each being
  // consecutive enum values. MAT3, for instance, becomes index 2 of the material array. A reward
  // outside the handled cases grants nothing and plays no sound.
  const int r = ToInt(rwd);
  if (rwd == RWD::CRISTAL) {
    stt.SetRscArr(ToInt(Enum::RSC::CRISTAL), 1, false);  // the crystal bonus applies
    PlaySfx(SoundManager::SFX::DropItemSFX);
  } else if (r >= ToInt(RWD::MAT1) && r <= ToInt(RWD::MAT8)) {
    stt.SetMatArr(r - ToInt(RWD::MAT1), 1);
    PlaySfx(SoundManager::SFX::DropItemSFX);
  } else if (r >= ToInt(RWD::MUSH1) && r <= ToInt(RWD::MUSH8)) {
    stt.SetMsrArr(r - ToInt(RWD::MUSH1), 1);
    PlaySfx(SoundManager::SFX::DropItemSFX);
  } else if (rwd == RWD::GOLDCOIN) {
    GrantReward(stt, RWD::GOLDCOIN, 1, false);  // through the gem setter, stopping at the cap
    PlaySfx(SoundManager::SFX::SummonMythSFX);
  }
}

}  // namespace dd::game

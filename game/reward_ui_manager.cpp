// The reward pop-up: granting rewards, the slots that show them, and the run's tally.
#include "game/reward_ui_manager.h"

#include <algorithm>
#include <array>

#include "game/game_hub.h"
#include "game/localize_hook.h"
#include "game/numeric.h"
#include "game/play_manager.h"
#include "game/save/data_manager.h"
#include "game/status_manager.h"
#include "platform/ui/bind.h"

namespace dd::game {

namespace {

using RWD = Enum::RWD;

// Indexed by RWD number, so the order has to follow the enum. The last number has no entry, which
// is why the size is RWD_CNT - 1.
constexpr std::array<std::string_view, Enum::RWD_CNT - 1> kRewardNames{
    "ORE1",       "ORE2",       "ORE3",      "ORE4",       "ORE5",          "ORE6",           "ORE7",
    "ORE8",       "CRISTAL",    "MAT1",      "MAT2",       "MAT3",          "MAT4",           "MAT5",
    "MAT6",       "MAT7",       "MAT8",      "MUSH1",      "MUSH2",         "MUSH3",          "MUSH4",
    "MUSH5",      "MUSH6",      "MUSH7",     "MUSH8",      "ORE_TICKET",    "RED_TICKET",     "MUSH_BOX1",
    "MUSH_BOX2",  "MUSH_BOX3",  "ORE_CHEST", "TREASURE_CHEST", "SKILLPOTION", "LIGHTSTONE",   "TIMEPOTION",
    "GOLDCOIN",   "FAME",       "REMOVE_ADS",
};
// These stop the build when a name is left out or added further up, since that would shift the
// entries near the end. A list that is too short would otherwise compile, with empty names at its
// tail.
static_assert(kRewardNames[ToInt(RWD::GOLDCOIN)] == "GOLDCOIN");
static_assert(kRewardNames[ToInt(RWD::REMOVE_ADS)] == "REMOVE_ADS");

// `cur` + n, stopping at MAX_ITEM_CNT. A count that some other path already carried above the
// cap is kept as it is rather than lowered.
int AddCapped(int cur, std::int64_t n) {
  // Summed in 64 bits so that a large grant cannot wrap. If the cap were 100, 95 + 10 would give
  // 100, and a count already at 120 would stay 120.
  const std::int64_t sum = static_cast<std::int64_t>(cur) + n;
  return SaturateToInt(std::max<std::int64_t>(cur, std::min<std::int64_t>(sum, Enum::MAX_ITEM_CNT)));
}

// Without a scene hub or a status manager the bonus is 0, so fame can still be granted by its base
// amount.
int IncFameBonus() {
  if (GM::_ == nullptr) return 0;
  if (auto* sttm = GM::_->sttm.Get()) return sttm->IncFame();
  return 0;
}

// The pointer leads into the loaded save and is null while there is none. Callers fetch it anew
// for each grant and do not keep it.
StatusDB* LiveStatus() {
  if (DM::_ == nullptr || DM::_->DB() == nullptr) return nullptr;
  return &DM::_->DB()->statusDB;
}

}  // namespace

std::string_view RewardEnumName(Enum::RWD reward) {
  const int r = ToInt(reward);
  // A number outside the table, negative ones included, gives an empty view instead of reading
  // past the array.
  return r >= 0 && r < static_cast<int>(kRewardNames.size()) ? kRewardNames[static_cast<std::size_t>(r)]
                                                              : std::string_view{};
}

// Books one reward into the save and returns the amount to show, which need not be n: the
// resource, material and mushroom setters report their own figure, and fame includes its bonus.
// The item counters return n even where the cap held the balance back.
int GrantReward(StatusDB& stt, Enum::RWD reward, int n, bool isAutoMine) {
  if (n <= 0) return 0;
  const int r = ToInt(reward);
  // These range tests rely on each group having consecutive RWD numbers. Resources pass their
  // number on unchanged, while materials and mushrooms are shifted to start at 0, so MAT3 goes to
  // index 2.
  if (r >= ToInt(RWD::ORE1) && r <= ToInt(RWD::CRISTAL)) return stt.SetRscArr(r, n, isAutoMine);
  if (r >= ToInt(RWD::MAT1) && r <= ToInt(RWD::MAT8)) return stt.SetMatArr(r - ToInt(RWD::MAT1), n);
  if (r >= ToInt(RWD::MUSH1) && r <= ToInt(RWD::MUSH8)) return stt.SetMsrArr(r - ToInt(RWD::MUSH1), n);
  switch (reward) {
    case RWD::ORE_TICKET: stt.SetOreTicket(AddCapped(stt.OreTicket(), n)); return n;
    case RWD::RED_TICKET: stt.SetRedTicket(AddCapped(stt.RedTicket(), n)); return n;
    case RWD::MUSH_BOX1: stt.SetMushBox1(AddCapped(stt.MushBox1(), n)); return n;
    case RWD::MUSH_BOX2: stt.SetMushBox2(AddCapped(stt.MushBox2(), n)); return n;
    case RWD::MUSH_BOX3: stt.SetMushBox3(AddCapped(stt.MushBox3(), n)); return n;
    case RWD::ORE_CHEST: stt.SetOreChest(AddCapped(stt.OreChest(), n)); return n;
    case RWD::TREASURE_CHEST: stt.SetTreasureChest(AddCapped(stt.TreasureChest(), n)); return n;
    case RWD::SKILLPOTION: stt.SetSkillPotion(AddCapped(stt.SkillPotion(), n)); return n;
    case RWD::LIGHTSTONE: stt.SetLightStone(AddCapped(stt.LightStone(), n)); return n;
    case RWD::TIMEPOTION: stt.SetTimePotion(AddCapped(stt.TimePotion(), n)); return n;
    case RWD::GOLDCOIN: stt.SetGoldCoin(AddCapped(stt.GoldCoin(), n)); return n;
    case RWD::FAME: {
      // The bonus is added once per grant, not per point: 5 fame with a bonus of 2 books and shows
      // 7. The sum is 64 bits wide and is narrowed only for the return value.
      const std::int64_t total = static_cast<std::int64_t>(n) + IncFameBonus();
      stt.SetFame(AddCapped(stt.Fame(), total));
      return SaturateToInt(total);
    }
    case RWD::NONE: return 0;
    default: return n;  // shown, but nothing to count (such as the removal of ads)
  }
}

void GrantAndShowRewards(const RewardUIManager::RewardList& rewards, bool isAutoMine) {
  if (GM::_ != nullptr) {
    if (auto* rwm = GM::_->rwm.Get()) {
      // ShowReward does the granting itself, so returning here keeps the rewards from being booked
      // twice. The loop below serves only when there is no pop-up manager, and grants without
      // showing.
      rwm->ShowReward(rewards, isAutoMine);
      return;
    }
  }
  StatusDB* stt = LiveStatus();
  if (stt == nullptr) return;
  for (const auto& [rwd, n] : rewards) GrantReward(*stt, rwd, n, isAutoMine);
}

void RewardUIManager::Awake() {
  if (platform::GameObject* o = world().FindAny("RewardUIPopUp")) rewardUIPopUp = o->GetHandle();
  if (auto* t = platform::ui::FindWidget<platform::ui::Text>(world(), "NewBestFloorMsgTxt"))
    newBestFloorMsgTxt = t->HandleAs<platform::ui::Text>();
  platform::ui::BindClick(platform::ui::FindWidget<platform::ui::Button>(world(), "RewardDimScreenBtn"), *this,
                          &RewardUIManager::OnClickDimScreenBtn);

  // Slots are rebuilt from the children of RewardContent, in their order. SlotIndex uses the RWD
  // number as the position, so the children have to stand in the order of the enum or rewards
  // would appear under the wrong icon.
  rewardSlotUIArr.clear();
  if (platform::GameObject* content = world().FindAny("RewardContent")) {
    contentTf = content->GetHandle();
    const auto kinds = Enum::GetEnumRWDArr();
    for (const auto& child : content->Children()) {
      const std::size_t i = rewardSlotUIArr.size();
      RewardSlotUI slot;
      // Children beyond the known kinds become NONE, which ShowGameoverReward passes over.
      slot.rwdType = i < kinds.size() ? kinds[i] : RWD::NONE;
      slot.name = Enum::GetRewardItemName(slot.rwdType);
      slot.obj = child->GetHandle();
      slot.popAnim = child->GetComponentHandle<platform::OneShotAnimation>();
      // The icon is the slot's second child.
      if (child->Children().size() > 1)
        if (auto* img = child->Children()[1]->GetComponent<platform::ui::Image>())
          slot.icon = img->HandleAs<platform::ui::Image>();
      if (platform::GameObject* c = child->FindChild("CntTxt"))
        if (auto* t = c->GetComponent<platform::ui::Text>()) slot.cntTxt = t->HandleAs<platform::ui::Text>();
      rewardSlotUIArr.push_back(std::move(slot));
    }
  }
  // Needs one counter per slot before the reset, because ResetAllSlotUI walks both arrays with the
  // same index.
  shownCnt_.assign(rewardSlotUIArr.size(), 0);
  ResetAllSlotUI();
}

int RewardUIManager::SlotIndex(Enum::RWD reward) {
  const int r = ToInt(reward);
  // The last RWD number is left out on purpose, as it has no slot. The result may still lie beyond
  // the slots actually built, so callers compare it with the array size too.
  return r >= 0 && r < Enum::RWD_CNT - 1 ? r : -1;
}

// The pointer leads into rewardSlotUIArr and does not outlive a rebuild of that array in Awake.
const RewardSlotUI* RewardUIManager::Slot(Enum::RWD reward) const {
  const int i = SlotIndex(reward);
  if (i < 0 || static_cast<std::size_t>(i) >= rewardSlotUIArr.size()) return nullptr;
  return &rewardSlotUIArr[static_cast<std::size_t>(i)];
}

// Gives the amount on display since the last reset, not what the player owns.
std::int64_t RewardUIManager::ShownCount(Enum::RWD reward) const {
  const int i = SlotIndex(reward);
  if (i < 0 || static_cast<std::size_t>(i) >= shownCnt_.size()) return 0;
  return shownCnt_[static_cast<std::size_t>(i)];
}

bool RewardUIManager::IsOpen() const {
  auto* p = rewardUIPopUp.Get();
  // Asks for the pop-up's own active flag, the one ShowReward and the close button switch. This
  // decides whether new rewards are added to the slots or start from empty ones.
  return p != nullptr && p->ActiveSelf();
}

void RewardUIManager::ResetAllSlotUI() {
  for (std::size_t i = 0; i < rewardSlotUIArr.size(); ++i) {
    auto& slot = rewardSlotUIArr[i];
    if (auto* t = slot.cntTxt.Get()) t->SetText("0");
    if (auto* o = slot.obj.Get()) o->SetActive(false);
    shownCnt_[i] = 0;
  }
}

std::string RewardUIManager::GetRewardItemSprite(Enum::RWD reward) const {
  const RewardSlotUI* slot = Slot(reward);
  if (slot == nullptr) return "";
  auto* img = slot->icon.Get();
  return img ? img->sprite : "";
}

// `count` is the new total and not an increment; the caller does the adding. The index is not
// checked here, so it has to be within the slots.
void RewardUIManager::ShowSlot(std::size_t idx, std::int64_t count) {
  auto& slot = rewardSlotUIArr[idx];
  shownCnt_[idx] = count;
  if (auto* o = slot.obj.Get()) o->SetActive(true);
  slot.RestartPop();
  if (auto* t = slot.cntTxt.Get()) t->SetText(std::to_string(count));
}

void RewardUIManager::RaiseAboveOpenWindows() {
  platform::GameObject* popUp = rewardUIPopUp.Get();
  auto* panel = popUp ? popUp->GetComponent<platform::ui::Widget>() : nullptr;
  if (panel == nullptr || popUp->Parent() == nullptr) return;
  // The layout's order is remembered once, before the first change. Otherwise an order raised for
  // one dialog would become the base for the next opening. Designed at 10 with an open modal at
  // 20, the pop-up goes to 21, and returns to 10 when it next opens without that modal.
  if (designedOrder_ < 0) designedOrder_ = panel->sortingOrder;
  // A grant can arrive while a window drawn above the game's own is open (a shell dialog, when
  // a paid order is claimed): the pop-up then opens above it, else at its designed place.
  int order = designedOrder_;
  for (const auto& c : popUp->Parent()->Children()) {
    // Only siblings that are modal and really on screen count; hidden windows keep their order
    // without pushing the pop-up up.
    if (c.get() == popUp || !c->ActiveInHierarchy()) continue;
    if (auto* w = c->GetComponent<platform::ui::Widget>(); w != nullptr && w->modal)
      order = std::max(order, w->sortingOrder + 1);
  }
  panel->sortingOrder = order;
}

void RewardUIManager::ShowReward(const RewardList& rwdDic, bool isAutoMine) {
  // A pop-up already on screen keeps its slots: the new rewards add to what it shows.
  if (!IsOpen()) {
    RaiseAboveOpenWindows();
    if (auto* p = rewardUIPopUp.Get()) p->SetActive(true);
    // Clears what the previous opening left in the slots, so the sums below start from 0. It is
    // skipped while the pop-up is open, which lets several grants in a row add up.
    ResetAllSlotUI();
  }
  StatusDB* stt = LiveStatus();
  if (stt == nullptr) return;
  for (const auto& [rwd, n] : rwdDic) {
    // Skipped before the slot is touched, so a zero or negative amount neither opens a slot nor
    // changes the save.
    if (n <= 0) continue;
    // NONE and numbers outside the rewards have nothing to grant and no slot.
    const int idx = SlotIndex(rwd);
    if (idx < 0) continue;
    if (static_cast<std::size_t>(idx) >= rewardSlotUIArr.size()) {
      // A pop-up built with fewer slots: the reward is still the player's, only not shown.
      GrantReward(*stt, rwd, n, isAutoMine);
      continue;
    }
    // Granted first, because the slot has to show what GrantReward reports. A slot showing 3 that
    // receives 5 more then reads 8.
    const int shown = GrantReward(*stt, rwd, n, isAutoMine);
    ShowSlot(static_cast<std::size_t>(idx), shownCnt_[static_cast<std::size_t>(idx)] + shown);
  }
  // The upgrade and mushroom screens refresh their alert dots.
  if (GM::_ != nullptr) GM::_->events.itemsChanged.Emit();
}

// Shows the finished run's tally without granting it, as the rewards were booked during the run
// and in PlayManager::Timeover. Unlike ShowReward it always starts from empty slots, even when the
// pop-up is already open.
void RewardUIManager::ShowGameoverReward(const std::vector<int>& gameoverRwdArr) {
  RaiseAboveOpenWindows();
  if (auto* p = rewardUIPopUp.Get()) p->SetActive(true);
  ResetAllSlotUI();
  // The tally may be empty or of another length than the slots, so only the part both have is
  // read.
  const std::size_t n = std::min(gameoverRwdArr.size(), rewardSlotUIArr.size());
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (gameoverRwdArr[i] <= 0 || rewardSlotUIArr[i].rwdType == RWD::NONE) continue;
    ShowSlot(i, gameoverRwdArr[i]);
    any = true;
  }
  // A run that brought nothing (given up, failed) says so instead of showing an empty screen.
  if (auto* t = newBestFloorMsgTxt.Get(); t != nullptr && !any && !t->Visible()) {
    // Reached only when no slot was shown and the message line is still hidden, so a message
    // already on display is not overwritten.
    t->SetText(Localize("UI_NothingBroughtBack"));
    t->SetVisible(true);
  }
}

void RewardUIManager::OnClickDimScreenBtn() {
  // Hidden before the run logic is told, since OnResultClosed may reload the scene. For a pop-up
  // opened outside a finished run that call normally returns at its state check, and closing does
  // nothing more.
  if (auto* p = rewardUIPopUp.Get()) p->SetActive(false);
  if (GM::_ == nullptr) return;
  if (auto* pm = GM::_->pm.Get()) pm->OnResultClosed();
}

}  // namespace dd::game

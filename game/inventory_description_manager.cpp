// The item description window and the bulk openings of chests and mushroom boxes.
#include "game/inventory_description_manager.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_hub.h"
#include "game/game_systems.h"
#include "game/inventory_ui_manager.h"
#include "game/localize_hook.h"
#include "game/miner_debug.h"
#include "game/numeric.h"
#include "game/reward_ui_manager.h"
#include "game/save/data_manager.h"
#include "game/sound_manager.h"
#include "platform/random.h"
#include "platform/ui/bind.h"

namespace dd::game {

namespace {

using INV = Enum::INV;
using RWD = Enum::RWD;

// Shows one inventory item in a window and, for chests and mushroom boxes, opens as many as one
// press allows. A slot click fills the window and stores the matching action in
// OnConfirmBtnClicked, which the confirm button later runs. Every opening takes the same path: cap
// the held count, roll all rewards, take the opened items out of the status record, grant the
// rewards in one call, then refresh the slots and the window. The two chest openings also credit
// proficiency just before the removal. The record is reached through Stt(), and clicks and
// openings end early while it is null.
void PlaySfx(SoundManager::SFX sfx) {
  if (SoundManager::_) SoundManager::_->PlaySfx(sfx);
}

bool IsOpenable(INV type) {
  switch (type) {
    case INV::MUSH_BOX1:
    case INV::MUSH_BOX2:
    case INV::MUSH_BOX3:
    case INV::ORE_CHEST:
    case INV::TREASURE_CHEST: return true;
    default: return false;
  }
}

// The clamp runs on the 64-bit value before the cast, so a large ore sum ends at MAX_ITEM_CNT
// instead of being cut down to its low bits.
int CappedCount(std::int64_t v) { return static_cast<int>(Clamp64(v, 0, Enum::MAX_ITEM_CNT)); }

}  // namespace

// Null until both the data manager and its record exist, so callers test the result before use.
StatusDB* InventoryDescriptionManager::Stt() {
  if (DM::_ == nullptr || DM::_->DB() == nullptr) return nullptr;
  return &DM::_->DB()->statusDB;
}

void InventoryDescriptionManager::Awake() {
  // A widget missing from the scene yields an empty handle, which the later Get() checks skip.
  auto text = [this](const char* name) {
    auto* t = platform::ui::FindWidget<platform::ui::Text>(world(), name);
    return t ? t->HandleAs<platform::ui::Text>() : platform::Handle<platform::ui::Text>{};
  };
  if (platform::GameObject* w = world().FindAny("InvDescWindow")) window = w->GetHandle();
  titleTxt = text("InvDescTitleTxt");
  contentTxt = text("InvDescContentTxt");
  cntTxt = text("InvDescCntTxt");
  confirmBtnTxt = text("InvDescConfirmBtnTxt");
  if (auto* img = platform::ui::FindWidget<platform::ui::Image>(world(), "InvDescIcon"))
    icon = img->HandleAs<platform::ui::Image>();
  platform::ui::BindClick(platform::ui::FindWidget<platform::ui::Button>(world(), "InvDescConfirmBtn"), *this,
                          &InventoryDescriptionManager::OnClickConfirmBtn);
  platform::ui::BindClick(platform::ui::FindWidget<platform::ui::Button>(world(), "InvDescCloseBtn"), *this,
                          &InventoryDescriptionManager::Close);
}

void InventoryDescriptionManager::Start() { StartRoutine(CoStart(), "InventoryDescriptionManager.CoStart"); }

platform::Routine InventoryDescriptionManager::CoStart() {
  while (Stt() == nullptr) co_await platform::NextFrame();
  // One frame later every manager of the scene has started, so the localisation lookup is in.
  co_await platform::NextFrame();
  INV_ITEM_INFO = BuildInvItemCatalogue();
}

int InventoryDescriptionManager::ProficiencyExpCredited(Enum::PROFICIENCY type) const {
  // A negative value turns into a huge unsigned index, so the one size check covers both ends of
  // the range.
  const auto i = static_cast<std::size_t>(ToInt(type));
  return i < proficiencyExp_.size() ? proficiencyExp_[i] : 0;
}

void InventoryDescriptionManager::CreditProficiency(Enum::PROFICIENCY type, int exp) {
  const auto i = static_cast<std::size_t>(ToInt(type));
  // An opening of zero chests stops here and publishes no event.
  if (i >= proficiencyExp_.size() || exp <= 0) return;
  // The array keeps the running total, while the event below carries only this opening's amount.
  proficiencyExp_[i] = SaturatingAdd(proficiencyExp_[i], exp);
  // The ore proficiency gains the experience in its subscriber.
  if (GM::_ != nullptr) GM::_->events.chestsOpened.Emit(ChestsOpened{type, exp});
}

void InventoryDescriptionManager::OnClickInvItemSlot(Enum::INV invIdx) {
  PlaySfx(SoundManager::SFX::InvSlotClickSFX);
  StatusDB* stt = Stt();
  const auto i = static_cast<std::size_t>(ToInt(invIdx));
  if (stt == nullptr || i >= INV_ITEM_INFO.size()) return;

  // The slot's own name, icon and description; the catalogue when the inventory has no slot.
  std::string name = INV_ITEM_INFO[i].name;
  std::string content = INV_ITEM_INFO[i].content;
  // The item's number is reused as a reward number to get the icon name, so an item and its reward
  // must have the same value in both enums.
  std::string sprite(RewardEnumName(static_cast<RWD>(ToInt(invIdx))));
  if (GM::_ != nullptr)
    if (auto* ivm = GM::_->ivm.Get())
      if (const InvSlotUI* slot = ivm->Slot(invIdx)) {
        name = slot->name;
        content = slot->contentMsg;
        if (auto* img = slot->itemSpr.Get()) sprite = img->sprite;
      }

  // An item for a system the game does not have yet says so under what it is for.
  if (const GameSystem sys = SystemOfItem(invIdx); !SystemPresent(sys)) content += "\n\n" + SystemComingText(sys);

  if (auto* w = window.Get()) w->SetActive(true);
  if (auto* t = titleTxt.Get()) t->SetText(name);
  if (auto* img = icon.Get()) img->sprite = sprite;
  if (auto* t = contentTxt.Get()) t->SetText(content);
  if (auto* t = cntTxt.Get()) t->SetText(std::to_string(stt->GetInventoryItemVal(invIdx)));

  // The action is replaced on each slot click, so the confirm button acts on the item now shown
  // rather than the one before.
  if (IsOpenable(invIdx)) {
    if (auto* t = confirmBtnTxt.Get()) t->SetText(Localize("UI_OpenAll"));
    switch (invIdx) {
      case INV::TREASURE_CHEST: OnConfirmBtnClicked = [this] { OpenTreasureChests(); }; break;
      case INV::ORE_CHEST: OnConfirmBtnClicked = [this] { OpenOreChests(); }; break;
      // Only the three mushroom boxes reach the default, since IsOpenable let through nothing else
      // but the two chests. The box is captured by value because the lambda outlives this call.
      default: OnConfirmBtnClicked = [this, invIdx] { OpenMushBoxes(invIdx); }; break;
    }
  } else {
    if (auto* t = confirmBtnTxt.Get()) t->SetText(Localize("UI_Confirm"));
    OnConfirmBtnClicked = [this] {
      MinerDebug::Log("닫기");
      Close();
    };
  }
}

void InventoryDescriptionManager::OnClickConfirmBtn() {
  // The action may still be empty if no slot has been clicked, and calling an empty std::function
  // throws.
  if (OnConfirmBtnClicked) OnConfirmBtnClicked();
}

void InventoryDescriptionManager::Close() {
  if (auto* w = window.Get()) w->SetActive(false);
}

// Closes the window once nothing is left to open. Otherwise the window stays up with the new
// count, and the same stored action can be run again.
void InventoryDescriptionManager::UpdateConsumedItemCntUI(int curCnt) {
  if (curCnt <= 0) {
    Close();
    return;
  }
  if (auto* t = cntTxt.Get()) t->SetText(std::to_string(curCnt));
}

void InventoryDescriptionManager::AfterOpening(int remaining) {
  if (GM::_ != nullptr)
    if (auto* ivm = GM::_->ivm.Get()) ivm->UpdateSlotUI();
  UpdateConsumedItemCntUI(remaining);
}

int InventoryDescriptionManager::OpenTreasureChests() {
  StatusDB* stt = Stt();
  if (stt == nullptr) return 0;
  MinerDebug::Log("보물상자 오픈!");
  PlaySfx(SoundManager::SFX::OpenTreasureChestSFX);
  platform::Random& rnd = world().random();

  // One press opens at most MAX_CHEST_OPENCNT chests; the rest stay in the record for the next
  // press.
  const int n = std::min(stt->TreasureChest(), MAX_CHEST_OPENCNT);
  int oreTicket = 0, redTicket = 0, cristal = 0, skillPotion = 0, timePotion = 0;
  for (int i = 0; i < n; ++i) {
    // The upper bound of Range is exclusive, so the roll is 0 to 99 and each chest gives exactly
    // one ticket, ore or red with equal chance. The two ticket counts therefore add up to n.
    if (rnd.Range(0, 100) < 50)
      ++oreTicket;
    else
      ++redTicket;
    // Gives 1 to 5 per chest, so 10 chests yield between 10 and 50.
    cristal += rnd.Range(1, 6);
    // Rolls of 0 to 4 win, a 5% chance. The two potions roll separately, so one chest can give
    // both, one or neither.
    if (rnd.Range(0, 100) < 5) ++skillPotion;
    if (rnd.Range(0, 100) < 5) ++timePotion;
  }

  // Only the chests opened count: the rest stay held and credit when they are opened.
  CreditProficiency(Enum::PROFICIENCY::TREASURE_CHEST, n);
  stt->SetTreasureChest(stt->TreasureChest() - n);
  GrantAndShowRewards({{RWD::ORE_TICKET, oreTicket},
                       {RWD::RED_TICKET, redTicket},
                       {RWD::CRISTAL, cristal},
                       {RWD::SKILLPOTION, skillPotion},
                       {RWD::TIMEPOTION, timePotion}},
                      false);
  AfterOpening(stt->TreasureChest());
  return n;
}

int InventoryDescriptionManager::OpenOreChests() {
  StatusDB* stt = Stt();
  if (stt == nullptr) return 0;
  MinerDebug::Log("광석상자 오픈!");
  PlaySfx(SoundManager::SFX::OpenOreChestSFX);
  platform::Random& rnd = world().random();

  // From 100 chests on they open in batches of ten, each pick worth ten chests' ore plus the
  // flat 100. The batches and the single chests left over both come out of the chests opened
  // by this press, so every chest rewarded is also removed.
  const int n = std::min(stt->OreChest(), MAX_CHEST_OPENCNT);
  // With 237 chests opened, a is 10 and rem is 7: 23 batches and 7 single chests, so 30 rounds of
  // picks. Below the threshold a is 1, rem is 0 and each chest gets its own round.
  const int a = n < ORE_CHEST_BATCH_FROM ? 1 : ORE_CHEST_BATCH;
  const int rem = n % a;
  MinerDebug::Log("ORE CHEST openCnt= " + std::to_string(n) + ", remainCnt= " + std::to_string(rem));

  // Stt() returned a record above, so neither DM::_ nor its DB is null here.
  const DB* db = DM::_->DB();
  // A missing or negative best floor counts as 0, which leaves only the flat 100 for that ore.
  auto bestFloor = [db](int k) -> std::int64_t {
    const auto& arr = db->stageDB.bestFloorArr;
    return static_cast<std::size_t>(k) < arr.size() ? std::max(arr[static_cast<std::size_t>(k)], 0) : 0;
  };
  std::array<std::int64_t, 8> ore{};
  // Three different ore kinds per chest (or batch), each drawn among the kinds not yet drawn.
  auto pickThree = [&](std::int64_t chests) {
    std::vector<int> left{0, 1, 2, 3, 4, 5, 6, 7};
    for (int pick = 0; pick < 3; ++pick) {
      // The index is drawn from the shrinking list, 8 entries, then 7, then 6, so the bound must
      // be read again for each pick.
      const int randIdx = rnd.Range(0, static_cast<int>(left.size()));
      MinerDebug::Log("randIdx= " + std::to_string(randIdx));
      const int k = left[static_cast<std::size_t>(randIdx)];
      left.erase(left.begin() + randIdx);
      // A batch of 10 with a best floor of 20 adds 100 * 10 * 20 + 100 = 20100 to the picked ore.
      // A single chest adds 2100. The flat 100 is added once per pick, not once per chest.
      ore[static_cast<std::size_t>(k)] += 100 * chests * bestFloor(k) + 100;
    }
  };
  for (int b = 0; b < n / a; ++b) pickThree(a);
  for (int r = 0; r < rem; ++r) pickThree(1);

  CreditProficiency(Enum::PROFICIENCY::ORE_CHEST, n);
  stt->SetOreChest(stt->OreChest() - n);
  RewardUIManager::RewardList rewards;
  // The ore index doubles as the reward number, so the first eight RWD values must be the ores in
  // the order of bestFloorArr. Ores that were not picked go into the list with 0.
  for (int k = 0; k < 8; ++k)
    rewards.emplace_back(static_cast<RWD>(k), CappedCount(ore[static_cast<std::size_t>(k)]));
  GrantAndShowRewards(rewards, false);
  AfterOpening(stt->OreChest());
  return n;
}

// Unlike the chest openings, this credits no proficiency. The held count is read once, and both
// the cap and the removal work from it.
int InventoryDescriptionManager::OpenMushBoxes(Enum::INV box) {
  StatusDB* stt = Stt();
  if (stt == nullptr) return 0;
  int held = 0;
  switch (box) {
    case INV::MUSH_BOX1: held = stt->MushBox1(); MinerDebug::Log("버섯상자1 오픈!"); break;
    case INV::MUSH_BOX2: held = stt->MushBox2(); MinerDebug::Log("버섯상자2 오픈!"); break;
    case INV::MUSH_BOX3: held = stt->MushBox3(); MinerDebug::Log("버섯상자3 오픈!"); break;
    // Any other item leaves before the sound, the rolls and the removal.
    default: return 0;
  }
  PlaySfx(SoundManager::SFX::OpenMushBoxSFX);
  platform::Random& rnd = world().random();
  const int n = std::min(held, MAX_CHEST_OPENCNT);

  // The five kinds a box can give, in the order they are granted; a roll below 320, 640, 960,
  // 995 picks the first four, anything above the last.
  RewardUIManager::RewardList rewards;
  if (box == INV::MUSH_BOX3) {
    // The third box needs no roll: each one gives a single MUSH8.
    rewards = {{RWD::MUSH8, n}};
  } else {
    constexpr std::array<RWD, 5> kBox1{RWD::MUSH1, RWD::MUSH2, RWD::MUSH4, RWD::MUSH7, RWD::MUSH8};
    constexpr std::array<RWD, 5> kBox2{RWD::MUSH3, RWD::MUSH5, RWD::MUSH6, RWD::MUSH7, RWD::MUSH8};
    const std::array<RWD, 5>& kinds = box == INV::MUSH_BOX1 ? kBox1 : kBox2;
    // These are running totals out of 1000, so the chances are 32%, 32%, 32%, 3.5% and 0.5%. They
    // must stay in ascending order, because the search stops at the first limit above the roll.
    constexpr std::array<int, 4> kBelow{320, 640, 960, 995};
    std::array<int, 5> cnt{};
    for (int i = 0; i < n; ++i) {
      // A roll of 970 passes 320, 640 and 960 but not 995, so k ends at 3 and the box gives MUSH7.
      // From 995 on, k reaches 4, the last kind.
      const int r = rnd.Range(0, 1000);
      std::size_t k = 0;
      while (k < kBelow.size() && r >= kBelow[k]) ++k;
      ++cnt[k];
    }
    for (std::size_t k = 0; k < kinds.size(); ++k) rewards.emplace_back(kinds[k], cnt[k]);
  }

  // The count is read back after the setter, so the window shows what the record now holds.
  int remaining = 0;
  switch (box) {
    case INV::MUSH_BOX1: stt->SetMushBox1(held - n); remaining = stt->MushBox1(); break;
    case INV::MUSH_BOX2: stt->SetMushBox2(held - n); remaining = stt->MushBox2(); break;
    default: stt->SetMushBox3(held - n); remaining = stt->MushBox3(); break;
  }
  GrantAndShowRewards(rewards, false);
  AfterOpening(remaining);
  return n;
}

}  // namespace dd::game

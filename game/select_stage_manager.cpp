// Stage selection: mine entries, unlocking, and the ore-ticket countdown.
#include "game/select_stage_manager.h"

#include <algorithm>
#include <cstdint>

#include "game/game_hub.h"
#include "game/miner_debug.h"
#include "game/miner_util.h"
#include "game/numeric.h"
#include "game/run_links.h"
#include "game/save/data_manager.h"
#include "game/save/launch_offline_time.h"
#include "game/stage_manager.h"
#include "platform/settings_store.h"
#include "platform/ui/bind.h"
#include "platform/wall_clock.h"

namespace dd::game {

// ---- StgInfo ----

void StgInfo::Awake() { FindWidgets(); }

// A child that isn't found leaves its handle as it was, so calling this again is harmless; the
// code that uses the handles tests Get() first.
void StgInfo::FindWidgets() {
  platform::GameObject& o = gameObject();
  if (platform::GameObject* c = o.FindChild("LockedPanel")) lockedPanel = c->GetHandle();
  if (platform::GameObject* c = o.FindChild("NameTxt")) nameTxt = c->GetComponentHandle<platform::ui::Text>();
  if (platform::GameObject* c = o.FindChild("BestFloorTxt")) BestFloorTxt = c->GetComponentHandle<platform::ui::Text>();
  if (platform::GameObject* c = o.FindChild("EnterBtn")) EnterBtn = c->GetComponentHandle<platform::ui::Button>();
  if (platform::GameObject* c = o.FindChild("UnlockPriceBtn")) {
    UnlockPriceBtn = c->GetComponentHandle<platform::ui::Button>();
    // The price text is looked up under the price button, not under the entry, so moving it out of
    // the button leaves unlockPriceTxt unset.
    if (platform::GameObject* t = c->FindChild("UnlockPriceTxt"))
      unlockPriceTxt = t->GetComponentHandle<platform::ui::Text>();
  }
}

// Without a save, or with an id outside the stored array, the mine counts as locked.
bool StgInfo::IsUnlocked() const {
  DB* db = runlink::Db();
  if (db == nullptr || id < 0 || id >= static_cast<int>(db->stageDB.isUnlockArr.size())) return false;
  return db->stageDB.isUnlockArr[static_cast<std::size_t>(id)];
}

// Grows the stored array when the id lies past its end: with 3 entries and id 5 it becomes 6 long,
// and entries 3 and 4 are filled in as locked.
void StgInfo::SetIsUnlocked(bool v) {
  DB* db = runlink::Db();
  if (db == nullptr || id < 0) return;
  auto& arr = db->stageDB.isUnlockArr;
  if (id >= static_cast<int>(arr.size())) arr.resize(static_cast<std::size_t>(id) + 1, false);
  arr[static_cast<std::size_t>(id)] = v;
}

// At level 0 of the rebirth upgrade the base price is returned without reading Val(), which at
// that level would give the upgrade's DefVal.
int StgInfo::UnlockPrice() const {
  DB* db = runlink::Db();
  if (db == nullptr || db->rebornDB.upgDecUpgradePricePer.Lv == 0) return unlockPrice;
  return DiscountedPrice(unlockPrice, db->rebornDB.upgDecUpgradePricePer.Val());
}

// Redraws the entry from the save. With no save it shows a best floor of 0 and the locked state.
// The enter button and the price button are opposites: one flag decides both, and the locked panel
// goes with the price button.
void StgInfo::InitUI() {
  DB* db = runlink::Db();
  int best = 0;
  if (db != nullptr && id >= 0 && id < static_cast<int>(db->stageDB.bestFloorArr.size()))
    best = db->stageDB.bestFloorArr[static_cast<std::size_t>(id)];
  if (auto* t = BestFloorTxt.Get())
    t->SetText(runlink::L("UI_BestRecord") + " : " + std::to_string(best) + " " + runlink::L("UI_Floor"));
  if (auto* t = nameTxt.Get()) t->SetText(runlink::L(name));
  bool unlocked = IsUnlocked();
  if (auto* b = EnterBtn.Get()) b->SetVisible(unlocked);
  if (auto* b = UnlockPriceBtn.Get()) b->SetVisible(!unlocked);
  if (auto* t = unlockPriceTxt.Get()) t->SetText(std::to_string(UnlockPrice()));
  if (auto* p = lockedPanel.Get()) p->SetActive(!unlocked);
}

void StgInfo::OnClickEnterBtn() {
  MinerDebug::Log("Click EnterBtn:: ");
  runlink::Sfx(runlink::SFX::EnterSFX);
  StageManager* stgm = runlink::Stage();
  if (stgm == nullptr) return;
  // The ore type has to be set before SetSelectMap below, which shows the backdrop of the mine
  // chosen at that moment. The id doubles as the RSC value.
  stgm->SetOreType(static_cast<Enum::RSC>(id));
  platform::GameObject* popUp = nullptr;
  if (SelectStageManager* ssm = runlink::SelectStage()) popUp = ssm->popUp.Get();
  stgm->SetGachaUI(popUp);
  stgm->SetSelectMap();
}

// Pays with the ore of the mine before this one: the mine with id 3 takes inventory item 2.
// Nothing is changed until the amount held has been checked, so a refused click leaves the save
// untouched.
void StgInfo::OnClickUnlockPriceBtn() {
  StatusDB* stt = runlink::Status();
  if (stt == nullptr || id <= 0) return;  // the first mine is open from the start and has no price
  int price = UnlockPrice();
  int held = stt->GetInventoryItemVal(static_cast<Enum::INV>(id - 1));
  // Holding exactly the price is enough.
  if (held < price) {
    runlink::Warning(runlink::L("UI_NotEnoughItemMsg"));
    return;
  }
  runlink::Sfx(runlink::SFX::UnlockSFX);
  runlink::Notice(runlink::L("UI_UnlockOreMineMsg"));
  // The amount is negative, so the gain bonuses, which apply only to positive hand-mined amounts,
  // leave the price as it is.
  stt->SetRscArr(id - 1, -price, false);
  // Automatic mining of this ore opens with the mine.
  if (DB* db = runlink::Db(); db != nullptr && id < static_cast<int>(db->autoMiningDB.saveDts.size()))
    db->autoMiningDB.saveDts[static_cast<std::size_t>(id)].IsUnlock = true;
  if (GM::_ != nullptr) GM::_->events.minesChanged.Emit();
  SetIsUnlocked(true);
  // Switches the same three widgets that InitUI would, without rewriting the entry's texts.
  if (auto* b = EnterBtn.Get()) b->SetVisible(true);
  if (auto* b = UnlockPriceBtn.Get()) b->SetVisible(false);
  if (auto* p = lockedPanel.Get()) p->SetActive(false);
}

// ---- SelectStageManager ----

void SelectStageManager::Awake() {
  if (platform::GameObject* o = world().FindAny("SelectStagePopUp")) popUp = o->GetHandle();
  if (auto* t = platform::ui::FindWidget<platform::ui::Text>(world(), "StageTicketCntTxt"))
    stageTicketCntTxt = t->gameObject().GetComponentHandle<platform::ui::Text>();
  if (auto* t = platform::ui::FindWidget<platform::ui::Text>(world(), "StageTicketTimerTxt"))
    timerTxt = t->gameObject().GetComponentHandle<platform::ui::Text>();
  // Emptied first so that a repeated call does not append a second set of entries.
  stgInfoArr.clear();
  for (int i = 0; i < StageDB::kStageCnt; ++i) {
    // Object names count from 1 and the array from 0, so StgInfo1 lands at index 0. An object that
    // isn't found still gets an empty handle, which keeps the later entries at their own index.
    platform::GameObject* o = world().FindAny("StgInfo" + std::to_string(i + 1));
    stgInfoArr.push_back(o ? o->GetComponentHandle<StgInfo>() : platform::Handle<StgInfo>{});
  }
  platform::ui::BindClick(platform::ui::FindWidget<platform::ui::Button>(world(), "SelectStageCloseBtn"), *this,
                          &SelectStageManager::OnClickCloseBtn);
}

void SelectStageManager::Start() { StartRoutine(CoStart(), "SelectStage.CoStart"); }

// Checks once per frame until the save is there, because Begin reads the tickets and unlock flags
// from it and adds the offline tickets to it.
platform::Routine SelectStageManager::CoStart() {
  while (runlink::Db() == nullptr) co_await platform::NextFrame();
  Begin();
}

// Runs once per start, from CoStart. A second run would grant the tickets of the same time away
// again.
void SelectStageManager::Begin() {
  for (auto& h : stgInfoArr) {
    StgInfo* info = h.Get();
    if (info == nullptr) continue;
    info->FindWidgets();
    platform::ui::BindClick(info->EnterBtn.Get(), *info, &StgInfo::OnClickEnterBtn);
    platform::ui::BindClick(info->UnlockPriceBtn.Get(), *info, &StgInfo::OnClickUnlockPriceBtn);
  }

  // Time away counts as countdown time: it adds the tickets it earned (never above the
  // maximum, never taking any away) and carries the rest into the countdown.
  std::int64_t passed = LaunchOfflineSeconds(world());
  // A negative span would break the remainder below: -10 % 60 is -10, which would set the
  // countdown to 70 seconds.
  if (passed < 0) passed = 0;
  MinerDebug::Log("SelectStage: offline seconds " + std::to_string(passed) + ", tickets earned " +
                  std::to_string(passed / ONE_MINUTE));
  // The result lies between 1 and 60. After 150 seconds away, 2 tickets are earned, the remaining
  // 30 seconds count as elapsed and 30 are left; after exactly 120 seconds a full minute is left.
  time = ONE_MINUTE - static_cast<int>(passed % ONE_MINUTE);
  offlineTickets_ = 0;
  // Skipped at or above the maximum, where the room would be zero or negative. With 9 tickets held
  // and 300 seconds away, 5 are earned but there is room for only 1.
  if (StatusDB* stt = runlink::Status(); stt != nullptr && stt->OreTicket() < ORE_TICKET_MAX) {
    std::int64_t room = ORE_TICKET_MAX - stt->OreTicket();
    // The smaller value is picked in 64 bits and only then narrowed, so a very long absence cannot
    // overflow the int.
    offlineTickets_ = static_cast<int>(std::min<std::int64_t>(passed / ONE_MINUTE, room));
    if (offlineTickets_ > 0) stt->SetOreTicket(stt->OreTicket() + offlineTickets_);
  }
  // Sent even when no ticket was added. It carries the full seconds away, not just the part that
  // was turned into tickets.
  if (GM* gm = GM::_) gm->events.offlineGranted.Emit(OfflineGranted{OfflineSource::Tickets, passed, {offlineTickets_}});

  if (auto* t = stageTicketCntTxt.Get()) {
    int held = runlink::Status() ? runlink::Status()->OreTicket() : 0;
    t->SetText("(" + std::to_string(held) + " / " + std::to_string(ORE_TICKET_MAX) + ")");
  }
  UpdateUI();
}

// Refreshes the entries at each opening, since the rebirth discount or an unlock may have changed
// what they show since the last time.
void SelectStageManager::ShowPopUp() {
  runlink::ShowTopRscGroup(true);
  if (auto* p = popUp.Get()) p->SetActive(true);
  UpdateUI();
}

void SelectStageManager::OnClickCloseBtn() {
  runlink::Sfx(runlink::SFX::Tap2SFX);
  if (auto* p = popUp.Get()) p->SetActive(false);
}

void SelectStageManager::UpdateUI() {
  for (auto& h : stgInfoArr) {
    StgInfo* info = h.Get();
    if (info == nullptr) continue;
    // Logged before InitUI, so the log shows the button states left by the previous refresh, not
    // the new ones.
    if (MinerDebug::IsDebugging()) {
      auto* e = info->EnterBtn.Get();
      auto* u = info->UnlockPriceBtn.Get();
      MinerDebug::Log(info->name + ": EnterBtn= " + (e && e->gameObject().ActiveSelf() ? "True" : "False") +
                      ", UnlockPriceBtn= " + (u && u->gameObject().ActiveSelf() ? "True" : "False"));
    }
    info->InitUI();
  }
}

// Expects one call per second, as each call takes one off the countdown. While the tickets are at
// the maximum, time is not touched, so the countdown goes on from the same value once a ticket is
// spent.
void SelectStageManager::SetOreTicketTimer() {
  StatusDB* stt = runlink::Status();
  if (stt == nullptr) return;
  if (stt->OreTicket() < ORE_TICKET_MAX) {
    time -= 1;
    if (auto* t = timerTxt.Get()) t->SetText(MinerUtil::ConvertTimeFormat(time));
    // The text was already written above, so the last second shows zero; the next call then shows
    // 59.
    if (time <= 0) {
      time = ONE_MINUTE;
      stt->SetOreTicket(SaturatingAdd(stt->OreTicket(), 1));
    }
  } else if (auto* t = timerTxt.Get(); t != nullptr && t->GetText() != "00 : 00") {
    // Written only when the text differs, so a full ticket count does not rewrite the widget every
    // second.
    t->SetText("00 : 00");
  }
}

}  // namespace dd::game

// Links from the progression managers to the game core.
#include "progression/progression_links.h"

#include "game/game_hub.h"
#include "game/localize_hook.h"
#include "game/numeric.h"
#include "game/save/data_manager.h"
#include "game/save/upgrade_format.h"
#include "game/ui_manager.h"

namespace dd::game::proglink {

bool IsPC() { return DM::_ == nullptr || DM::_->isPC; }

// Null both before the hub exists and when its UI manager is gone, so callers test the result
// before use.
UIManager* Ui() { return GM::_ ? GM::_->ui.Get() : nullptr; }

void WarningKey(const std::string& key) {
  if (UIManager* u = Ui()) u->ShowWarningMsgPopUp(L(key));
}

void NoticeKey(const std::string& key) { Notice(L(key)); }

// The checks run before anything changes, so a refusal leaves inventory and level untouched.
// Without a save it returns false silently, with no warning.
bool BuyNextLevel(UpgradeFormat& upg, SFX sfx, UpgradeCount count) {
  StatusDB* stt = Status();
  if (stt == nullptr) return false;
  if (upg.IsMax()) {
    WarningKey("UI_MaxLvMsg");
    return false;
  }
  if (stt->GetInventoryItemVal(upg.NeedRsc) < upg.Price) {
    WarningKey("UI_NotEnoughItemMsg");
    return false;
  }
  Sfx(sfx);
  NoticeKey("UI_UpgradeCompleteMsg");
  // Spending ore goes through its resource cell, where no gain bonus touches negative amounts.
  stt->SetInventoryItemVal(upg.NeedRsc, -upg.Price);
  // Raised only after the payment has read `Price`, and before the event, so subscribers see the
  // new level already paid for.
  upg.Lv = SaturatingAdd(upg.Lv, 1);
  // The fame mission UPGRADE_CNT counts it in its subscriber.
  if (count == UpgradeCount::Counted && GM::_ != nullptr) GM::_->events.upgradeBought.Emit(upg);
  return true;
}

bool BuyNextMushLevel(UpgradeMushFormat& upg, SFX sfx) {
  StatusDB* stt = Status();
  if (stt == nullptr) return false;
  if (upg.IsMax()) {
    WarningKey("UI_MaxLvMsg");
    return false;
  }
  const int idx = ToInt(upg.NeedMush);
  const auto& mush = stt->MsrArr();
  // An index outside the mushroom array counts as not having enough, so the player gets the
  // warning instead of an out-of-range read.
  if (idx < 0 || static_cast<std::size_t>(idx) >= mush.size() || mush[static_cast<std::size_t>(idx)] < upg.Price) {
    WarningKey("UI_NotEnoughItemMsg");
    return false;
  }
  Sfx(sfx);
  NoticeKey("UI_UpgradeCompleteMsg");
  // The amount is a change, not a new total: a price of 5 is passed as -5.
  stt->SetMsrArr(idx, -upg.Price);
  upg.Lv = SaturatingAdd(upg.Lv, 1);
  return true;
}

std::string L(const std::string& key) { return Localize(key); }

}  // namespace dd::game::proglink

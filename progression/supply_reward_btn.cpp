// The shared behaviour of the shop's supply buttons.
#include "progression/supply_reward_btn.h"

#include "game/game_data.h"
#include "game/game_hub.h"
#include "game/reward_ui_manager.h"
#include "game/save/db.h"
#include "platform/ui/bind.h"
#include "progression/progression_links.h"
#include "progression/shop_manager.h"

namespace dd::game {

// Lets each supply button be claimed once. The flag at index id, in the list that Flags picks from
// the live shop record, decides whether the button can be pressed, and UpdateUI redraws the
// widgets from it. InitCommon has to run first, as it sets id and finds the widgets; a click then
// grants the reward, sets the flag and redraws. Without a save record or with a negative id, the
// button reads as unclaimed and setting its flag does nothing.
bool SupplyRewardBtn::IsAccept() const {
  DB* db = proglink::Db();
  if (db == nullptr || id < 0) return false;
  const std::vector<bool>& arr = Flags(db->shopDB);
  return static_cast<std::size_t>(id) < arr.size() && arr[static_cast<std::size_t>(id)];
}

void SupplyRewardBtn::SetIsAccept(bool v) {
  DB* db = proglink::Db();
  if (db == nullptr || id < 0) return;
  db->shopDB.CheckNewDataErr();  // a save with a short list gets the full one first
  std::vector<bool>& arr = Flags(db->shopDB);
  if (static_cast<std::size_t>(id) < arr.size()) arr[static_cast<std::size_t>(id)] = v;
}

void SupplyRewardBtn::InitCommon(int id_, Enum::RWD rwdType_, int rwdCnt_) {
  id = id_;
  rwdType = rwdType_;
  rwdCnt = rwdCnt_;
  platform::GameObject& o = gameObject();
  // A child absent from the layout gives an empty handle, which UpdateUI skips.
  auto text = [&o](const char* name) {
    platform::GameObject* c = o.FindDescendant(name);
    return c ? c->GetComponentHandle<platform::ui::Text>() : platform::Handle<platform::ui::Text>{};
  };
  auto object = [&o](const char* name) {
    platform::GameObject* c = o.FindDescendant(name);
    return c ? c->GetHandle() : platform::Handle<platform::GameObject>{};
  };
  itemTxt = text("ItemTxt");
  unlockTxt = text("UnlockTxt");
  redDot = object("RedDot");
  lockedPanel = object("LockedPanel");
  btn = o.GetComponentHandle<platform::ui::Button>();
  UpdateUI();
  // hooked_ keeps BindClick's result, so a repeated InitCommon refreshes the fields without
  // binding the click twice.
  if (!hooked_) hooked_ = platform::ui::BindClick(btn.Get(), *this, &SupplyRewardBtn::OnClickRewardItemBtn);
}

void SupplyRewardBtn::UpdateUI() {
  UpdateExtras();
  if (auto* t = unlockTxt.Get()) t->SetText(UnlockText());
  if (auto* t = itemTxt.Get())
    t->SetText("<sprite name=" + std::string(RewardEnumName(rwdType)) + ">\n" + std::to_string(rwdCnt));
  const bool locked = IsLocked();
  const bool accepted = IsAccept();
  if (auto* p = lockedPanel.Get()) p->SetActive(locked);
  // A locked button stays interactable here, so the click handler has to test IsLocked itself.
  if (auto* b = btn.Get()) b->interactable = !accepted;
  if (auto* d = redDot.Get()) d->SetActive(!locked && !accepted);
  // The shop's tab and menu dots follow every button.
  if (ShopManager* shop = GM::_ ? GM::_->spm.Get() : nullptr) shop->UpdateCatetory();
}

void SupplyRewardBtn::OnClickRewardItemBtn() {
  // The locked panel covers the button; a claim waits for the list's next reset.
  if (IsLocked() || IsAccept()) return;
  proglink::Sfx(proglink::SFX::FameCompleteSFX);
  GrantAndShowRewards({{rwdType, rwdCnt}}, false);
  // Set before UpdateUI, which reads the flag back to disable the button and clear its dot.
  SetIsAccept(true);
  UpdateUI();
}

}  // namespace dd::game

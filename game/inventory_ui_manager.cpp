// The inventory window: slots by item kind, their counts, and the button's alert dot.
#include "game/inventory_ui_manager.h"

#include <cstddef>
#include <string>

#include "game/game_hub.h"
#include "game/inventory_description_manager.h"
#include "game/item_catalogue.h"
#include "game/miner_debug.h"
#include "game/numeric.h"
#include "game/save/data_manager.h"
#include "game/sound_manager.h"
#include "platform/ui/bind.h"

namespace dd::game {

// Shows the counted items of the save record as slots and lights the alert dot while chests or
// boxes are left. Awake binds the widgets and builds the slot array, in which a slot's index
// equals its item's enum value; lookups and tap handlers depend on that. CoStart then waits for
// the record before it fills in the texts and the dot. Later refreshes read the counts from the
// record again, since the slots keep no count of their own.
void InvSlotUI::Active(int cnt) {
  const bool isExist = cnt > 0;
  MinerDebug::Log("Active(cnt=" + std::to_string(cnt) + "):: name= " + name +
                  ", isExist= " + (isExist ? "True" : "False"));
  if (auto* o = obj.Get()) o->SetActive(isExist);
  if (isExist)
    if (auto* t = cntTxt.Get()) t->SetText(CountText(cnt));
}

// Null until both the data manager and its record exist, so callers test it on each use instead of
// keeping the pointer.
StatusDB* InventoryUIManager::Stt() {
  if (DM::_ == nullptr || DM::_->DB() == nullptr) return nullptr;
  return &DM::_->DB()->statusDB;
}

void InventoryUIManager::Awake() {
  if (platform::GameObject* w = world().FindAny("InventoryWindow")) window = w->GetHandle();
  if (platform::GameObject* d = world().FindAny("InvAlertRedDot")) alertRedDotObj = d->GetHandle();
  platform::ui::BindClick(platform::ui::FindWidget<platform::ui::Button>(world(), "InventoryCloseBtn"), *this,
                          [](InventoryUIManager& m) {
                            if (SoundManager::_ != nullptr) SoundManager::_->PlaySfx(SoundManager::SFX::Tap2SFX);
                            if (auto* w = m.window.Get()) w->SetActive(false);
                          });

  // Slot i of the content container holds item i; tapping it opens that item's description.
  invSlotUIArr.clear();
  if (platform::GameObject* content = world().FindAny("InvContent")) {
    for (const auto& child : content->Children()) {
      const int i = static_cast<int>(invSlotUIArr.size());
      // Children beyond the last item kind get no slot, which keeps the cast to the enum in range.
      if (i >= Enum::INV_CNT) break;
      InvSlotUI slot;
      slot.invType = static_cast<Enum::INV>(i);
      // A lookup key stands in as the name until FillCatalogue replaces it.
      slot.name = std::string(InvNameKey(slot.invType));
      slot.obj = child->GetHandle();
      // The icon is the slot's second child.
      if (child->Children().size() > 1)
        if (auto* img = child->Children()[1]->GetComponent<platform::ui::Image>())
          slot.itemSpr = img->HandleAs<platform::ui::Image>();
      if (platform::GameObject* c = child->FindChild("CntTxt"))
        if (auto* t = c->GetComponent<platform::ui::Text>()) slot.cntTxt = t->HandleAs<platform::ui::Text>();
      if (auto* btn = child->GetComponent<platform::ui::Button>()) {
        // The handler captures a copy of the type, because the local slot is gone by the time of a
        // tap.
        const Enum::INV type = slot.invType;
        btn->onClick.Add([type] {
          if (GM::_ == nullptr) return;
          if (auto* idm = GM::_->idm.Get()) idm->OnClickInvItemSlot(type);
        });
      }
      // Pushed even when the icon, count or button is absent: skipping a child would shift each
      // later slot to the wrong item.
      invSlotUIArr.push_back(std::move(slot));
    }
  }
}

void InventoryUIManager::Start() { StartRoutine(CoStart(), "InventoryUIManager.CoStart"); }

// Waiting for the record matters for the dot, as UpdateAlertRedDot returns without touching it
// when there is none.
platform::Routine InventoryUIManager::CoStart() {
  while (Stt() == nullptr) co_await platform::NextFrame();
  // One frame later every manager of the scene has started, so the localisation lookup is in.
  co_await platform::NextFrame();
  FillCatalogue();
  UpdateAlertRedDot();
}

void InventoryUIManager::FillCatalogue() {
  const InvItemCatalogue catalogue = BuildInvItemCatalogue();
  for (auto& slot : invSlotUIArr) {
    const auto& entry = catalogue[static_cast<std::size_t>(ToInt(slot.invType))];
    slot.name = entry.name;
    slot.contentMsg = entry.content;
  }
}

// Null for a type without a built slot: with 5 slots, index 4 is found and 5 is not. The pointer
// lasts only until the array is rebuilt.
const InvSlotUI* InventoryUIManager::Slot(Enum::INV type) const {
  const int i = ToInt(type);
  if (i < 0 || static_cast<std::size_t>(i) >= invSlotUIArr.size()) return nullptr;
  return &invSlotUIArr[static_cast<std::size_t>(i)];
}

void InventoryUIManager::ShowInventory() {
  // The window opens even without a record; the slots then stay as they were.
  if (auto* w = window.Get()) w->SetActive(true);
  UpdateSlotUI();
}

void InventoryUIManager::UpdateSlotUI() {
  StatusDB* stt = Stt();
  if (stt == nullptr) return;
  for (auto& slot : invSlotUIArr) slot.Active(stt->GetInventoryItemVal(slot.invType));
}

void InventoryUIManager::UpdateAlertRedDot() {
  MinerDebug::Log("인벤토리:: UpdateAlertRedDot()::");
  StatusDB* stt = Stt();
  if (stt == nullptr) return;
  // One item of these five kinds is enough, and other items never light the dot.
  const bool any = stt->OreChest() > 0 || stt->TreasureChest() > 0 || stt->MushBox1() > 0 ||
                   stt->MushBox2() > 0 || stt->MushBox3() > 0;
  if (auto* d = alertRedDotObj.Get()) d->SetActive(any);
}

}  // namespace dd::game

// The inventory: one slot per held item kind, the alert dot of the inventory button, and the
// slot records shared with the reward screen.
#pragma once

#include <string>
#include <vector>

#include "game/enums.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"

namespace dd::game {

struct StatusDB;

// One item slot on screen: its object and count text.
struct ItemSlotUI {
  std::string name;
  platform::Handle<platform::GameObject> obj;
  platform::Handle<platform::ui::Text> cntTxt;
};

// A slot of the reward pop-up, by reward kind, with the pop animation that plays each time the
// slot is granted.
struct RewardSlotUI : ItemSlotUI {
  Enum::RWD rwdType = Enum::RWD::NONE;
  platform::Handle<platform::ui::Image> icon;
  platform::Handle<platform::OneShotAnimation> popAnim;

  void RestartPop() {
    if (auto* a = popAnim.Get()) a->Restart();
  }
};

// A slot of the inventory, by item kind.
struct InvSlotUI : ItemSlotUI {
  Enum::INV invType = Enum::INV::ORE1;
  platform::Handle<platform::ui::Image> itemSpr;
  std::string contentMsg;

  // Shown only while something is held, with the count in its text.
  void Active(int cnt);
};

class InventoryUIManager : public platform::Component {
 public:
  // Shows the window and refreshes every slot.
  void ShowInventory();
  // Every slot shows the held count of its item, or hides at 0.
  void UpdateSlotUI();
  // The inventory button's dot shows while any chest or mushroom box is held.
  void UpdateAlertRedDot();

  const std::vector<InvSlotUI>& Slots() const { return invSlotUIArr; }
  // The slot of an item kind, or null.
  const InvSlotUI* Slot(Enum::INV type) const;

  platform::Handle<platform::GameObject> window;
  platform::Handle<platform::GameObject> alertRedDotObj;
  // One slot per child of the content container, indexed by INV number.
  std::vector<InvSlotUI> invSlotUIArr;

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine CoStart();
  // Fills the slots' names and descriptions from the item catalogue.
  void FillCatalogue();
  static StatusDB* Stt();
};

}  // namespace dd::game

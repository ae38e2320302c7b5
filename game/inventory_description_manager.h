// The description window of an inventory item, and opening chests and mushroom boxes in bulk.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "game/enums.h"
#include "game/item_catalogue.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

struct StatusDB;

class InventoryDescriptionManager : public platform::Component {
 public:
  // Most chests or boxes opened by one press.
  static constexpr int MAX_CHEST_OPENCNT = 1000;
  // From this many ore chests on, they open ten at a time.
  static constexpr int ORE_CHEST_BATCH_FROM = 100;
  static constexpr int ORE_CHEST_BATCH = 10;

  // Opens the description of an item. Chests and boxes get an "open all" confirm button,
  // every other item a plain one that closes the window.
  void OnClickInvItemSlot(Enum::INV invIdx);
  void OnClickConfirmBtn();
  // Closes the window at 0 or less, else shows the count.
  void UpdateConsumedItemCntUI(int curCnt);
  void Close();

  // The openings the confirm button runs; each returns the number opened.
  int OpenTreasureChests();
  int OpenOreChests();
  // `box` is MUSH_BOX1, MUSH_BOX2 or MUSH_BOX3; any other kind opens nothing.
  int OpenMushBoxes(Enum::INV box);

  // Experience credited to an ore proficiency by the openings, for the chests actually opened
  // (also announced as the hub's chestsOpened event).
  int ProficiencyExpCredited(Enum::PROFICIENCY type) const;

  std::function<void()> OnConfirmBtnClicked;

  platform::Handle<platform::GameObject> window;
  platform::Handle<platform::ui::Text> titleTxt;
  platform::Handle<platform::ui::Image> icon;
  platform::Handle<platform::ui::Text> contentTxt;
  platform::Handle<platform::ui::Text> cntTxt;
  platform::Handle<platform::ui::Text> confirmBtnTxt;

  // The localised item catalogue, built when the manager starts.
  InvItemCatalogue INV_ITEM_INFO;

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine CoStart();
  void CreditProficiency(Enum::PROFICIENCY type, int exp);
  // After an opening: the inventory slots refresh and the window shows what is left.
  void AfterOpening(int remaining);
  static StatusDB* Stt();

  std::array<int, 10> proficiencyExp_{};
};

}  // namespace dd::game

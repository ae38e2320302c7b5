// Ore blessings: each ore mine has a slot that opens when the mine's best floor reaches its
// unlock floor and then holds one to three random abilities; a reroll, paid with the slot's item,
// draws them anew. The abilities of all slots add up per type into the status totals.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/enums.h"
#include "game/save/records.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/ore_bless_table.h"

namespace dd::game {

// One slot on screen. Its unlock flag, count and abilities are the save entry `id`, read and
// written in place.
class OreBlessFormat {
 public:
  int id = 0;
  Enum::RSC Type = Enum::RSC::ORE1;
  ResetNeedItem resetNeedItem;

  platform::Handle<platform::GameObject> lockedPanel;
  platform::Handle<platform::ui::Text> titleTxt;
  platform::Handle<platform::ui::Text> abilityTxt;
  platform::Handle<platform::ui::Text> unlockFloorTxt;
  platform::Handle<platform::ui::Button> resetBtn;
  platform::Handle<platform::ui::Text> resetNeedItemTxt;

  // Takes the slot's widgets, children of `slot` by name.
  void Bind(platform::GameObject* slot);

  // The save entry, or null while no save is loaded.
  OreBlessSaveData* Entry() const;
  bool IsUnlock() const;
  // Also shows the locked panel exactly while locked, and makes the reroll button usable
  // exactly while unlocked.
  void SetIsUnlock(bool v);
  int AbilityCnt() const;
  void SetAbilityCnt(int v);
  // The rolled abilities (empty before the first roll).
  const std::vector<OreBlessAbilityData>& AbilityList() const;
  void SetAbilityList(std::vector<OreBlessAbilityData> list);

  // "<sprite name=ORE1> 3000".
  void SetResetNeedItemTxtUI();
  // Unlocked slots: the grey look while the player cannot pay a reroll, yellow otherwise.
  void SetResetBtnColorUI();
  // Whether the held amount of the reroll item covers one reroll.
  bool CanPayReset() const;
  // The look SetResetBtnColorUI last gave the button.
  bool ResetBtnYellow() const { return resetBtnYellow_; }

 private:
  bool resetBtnYellow_ = false;
};

class OreBlessManager : public platform::Component {
 public:
  static constexpr int INT_TYPE = 0;
  static constexpr int FLOAT_TYPE = 1;

  std::array<OreBlessFormat, kOreBlessSlotCnt> oreBlessFormatArr;

  platform::Handle<platform::GameObject> window;
  platform::Handle<platform::OneShotAnimation> windowTween;
  platform::Handle<platform::GameObject> alertRedDot;

  // The tuning: ability tables, unlock floors and reroll costs.
  const OreBlessData& Data() const { return *data_; }
  const std::array<int, kOreBlessSlotCnt>& UnlockFloorArr() const { return data_->UnlockFloorArr; }

  // The sum of `val` over every ability of `type` in every slot that holds abilities.
  float GetAbilityValue(Enum::OREBLESS_ABT type) const;
  static float SumAbilityValue(const OreBlessDB& db, Enum::OREBLESS_ABT type);

  // Opens the window and turns the menu's alert dot off.
  void ShowPopUp();
  void OnClickCloseBtn();
  bool IsOpen() const;

  // Unlocks (with a free first roll and the unlock pop-up) every slot whose mine's best floor
  // has reached its unlock floor; the third slot also offers the one-time review gift on phones.
  void CheckUnlock();
  // The reroll button of slot `idx`: refuses with "UI_NotEnoughItemMsg" when the player holds
  // too little of the slot's item, else pays, rerolls and refreshes. Returns whether it rerolled.
  bool OnClickAbilityResetBtn(int idx);
  // Draws slot `idx`'s abilities anew (no payment).
  void ResetAbilities(int idx);
  // Adds one ability of kind `dataType` (INT_TYPE or FLOAT_TYPE) and grade `gradeIdx` to slot
  // `idx`, and its line to the slot's text.
  void SetRandomAbilities(int dataType, int gradeIdx, int idx);
  void UpdateUI();

  // For a spending strategy: whether slot `idx` is open and its reroll affordable, and the reroll
  // itself (the same as the button).
  bool CanReroll(int idx) const;
  bool RerollSlot(int idx) { return OnClickAbilityResetBtn(idx); }

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine CoStart();
  // The slot's text from its saved abilities.
  void WriteAbilityText(OreBlessFormat& slot) const;
  void OfferReviewGift();
  // The unlock pop-up of each mine in `mines` from `at` on, one after the other: closing one
  // shows the next.
  void ShowUnlockPopUps(std::vector<int> mines, std::size_t at);
  OreBlessFormat* Slot(int idx);

  const OreBlessData* data_ = &OreBlessTable();
};

}  // namespace dd::game

// The mushroom dictionary: eight lasting upgrades, each paid in one kind of mushroom along a
// fixed curve (attack, move speed, bag capacity, floor skip, run time, chest spawn, attack speed,
// crew size). Locked until the first mushroom box is made in alchemy; the levels outlive a
// rebirth, the mushrooms do not.
#pragma once

#include <array>
#include <span>
#include <string>

#include "game/save/records.h"
#include "platform/ui/widgets.h"
#include "progression/upgrade_screen.h"

namespace dd::game {

// Price of the next level: ceiling(Lv × Lv × 0.5) + 1 in single precision (1, 2, 3, 6, 9, 14…),
// saturating at the int range.
int MushPrice(int lv);
void UpdateMushPrice(UpgradeMushFormat& upg);

// The eight formats of the record by mushroom index 0..7 (MUSH order).
UpgradeMushFormat& MushFormat(MushDB& db, int idx);
const UpgradeMushFormat& MushFormat(const MushDB& db, int idx);

// Repairs stored limits: the first seven take MaxLv 1000 when it is 0 or above 999 and a level
// above 999 becomes 1000; the crew-size upgrade takes MaxLv 20 when it is 0 or above 19 and a
// level above 19 becomes 20.
void RepairMushLimits(MushDB& db);

class MushroomManager : public UpgradeScreen {
 public:
  static constexpr int kMushCnt = Enum::MUSH_CNT;
  // The mushroom buttons' faces: the selected one, the others.
  static constexpr platform::ui::Color kSelectedColor{0.95f, 0.70f, 0.24f, 1};
  static constexpr platform::ui::Color kUnselectedColor{0.24f, 0.30f, 0.44f, 1};

  // How each format reads on screen.
  enum class Shown : int { Count = 0, Seconds = 1, Percent = 2 };
  struct RowDef {
    const char* nameKey;
    Shown shown;
    // The floor skip reads "name 0.1%", the others "name +0.1%".
    bool noPlus = false;
    // Listed among the active bonuses once the level is above 0 (else once the value is).
    bool activeByLevel = false;
  };
  static std::span<const RowDef> RowDefs();

  MushroomManager();

  int mushIdx = 0;
  platform::Handle<platform::GameObject> lockFrame;
  platform::Handle<platform::GameObject> content;
  platform::Handle<platform::ui::Image> mushImg;
  platform::Handle<platform::ui::Text> cntTxt, nameTxt, lvTxt, abilityTxt, bonusListTxt;
  platform::Handle<platform::ui::Button> upgradeBtn;
  std::array<platform::Handle<platform::ui::Button>, kMushCnt> mushBtns;

  // Hides the lock frame (alchemy calls it when the first mushroom box is made).
  void Unlock();
  // Shows the lock frame in place of the dictionary, or the dictionary.
  void ShowLock(bool on);
  bool IsLocked() const;
  void OnClickLockFrameBtn();
  void OnClickMushroomBtn(int idx);
  // Buys the selected mushroom's next level.
  void OnClickUpgradeBtn();
  // Buys mushroom `idx`'s next level (for a strategy): selects it and buys. Returns whether
  // the level was bought.
  bool UpgradeMush(int idx);

  // Every format's price.
  void UpdateData();
  void UpdateUI();
  void UpdateDataAndUI() override;
  // The dot is on while some mushroom's count reaches its format's price (the level is not
  // looked at).
  void UpdateAlertRedDotUI();

  // The texts as the screen writes them, from the live save.
  std::string AbilityText(int idx) const;
  std::string BonusListText() const;

 protected:
  void Awake() override;
  void Start() override;
  void OnShowPopUp() override;
  bool CanBuy() const override { return !IsLocked(); }

 private:
  platform::Routine CoStart();
};

}  // namespace dd::game

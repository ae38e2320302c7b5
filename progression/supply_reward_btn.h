// What the shop's two supply lists share: a button that grants one reward once, until its list
// resets, and shows whether it is locked, claimed or waiting (a red dot). The fame and rebirth
// supplies differ only in what unlocks a button, where its claim flag is kept and how the
// unlock condition reads.
#pragma once

#include <vector>

#include "game/enums.h"
#include "game/save/records.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

class SupplyRewardBtn : public platform::Component {
 public:
  int id = 0;
  Enum::RWD rwdType = Enum::RWD::NONE;
  int rwdCnt = 0;

  platform::Handle<platform::ui::Text> itemTxt;
  platform::Handle<platform::ui::Text> unlockTxt;
  platform::Handle<platform::GameObject> redDot;
  platform::Handle<platform::GameObject> lockedPanel;
  platform::Handle<platform::ui::Button> btn;

  // Claimed since the list's last reset: element `id` of the list's claim flags.
  bool IsAccept() const;
  void SetIsAccept(bool v);
  // The player has not yet reached what opens it.
  virtual bool IsLocked() const = 0;

  void UpdateUI();
  // Grants the reward once (a locked or claimed button does nothing).
  void OnClickRewardItemBtn();

 protected:
  // Takes the children "ItemTxt", "UnlockTxt", "RedDot", "LockedPanel", fills them and hooks the
  // button once.
  void InitCommon(int id, Enum::RWD rwdType, int rwdCnt);
  // The list's claim flags in the shop record.
  virtual std::vector<bool>& Flags(ShopDB& shop) const = 0;
  // What the button's unlock line says.
  virtual std::string UnlockText() const = 0;
  // Anything else the button shows (the fame list's advert icon).
  virtual void UpdateExtras() {}

 private:
  bool hooked_ = false;
};

}  // namespace dd::game

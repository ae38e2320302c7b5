// The rebirth supply list of the shop: thirty rewards, each opened by the gem points the player
// has reached and claimable once per rebirth. One button per reward.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/enums.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"
#include "progression/supply_reward_btn.h"

namespace dd::game {

struct RebornSupplyEntry {
  int unlockedGoldPoint = 0;
  Enum::RWD rwdType = Enum::RWD::NONE;
  int rwdCnt = 0;
  bool operator==(const RebornSupplyEntry&) const = default;
};

inline constexpr const char* kRebornSupplyFile = "data/reborn_supply.json";

// Parses the list; throws GameDataError naming `source` and the entry at fault when the text is
// malformed, a reward is unknown, a count is not positive, or the list does not hold exactly
// REBORN_SUPPLY_ARRCNT entries.
std::vector<RebornSupplyEntry> ParseRebornSupplyTable(const std::string& text,
                                                      const std::string& source = "reborn_supply.json");
// The list of the asset folder, read on first use and kept for the process.
const std::vector<RebornSupplyEntry>& RebornSupplyTable();

// One button. It sits on the button's object; its texts, dot and locked panel are children:
// "ItemTxt", "UnlockTxt", "RedDot", "LockedPanel".
class RebornSupplyBtn : public SupplyRewardBtn {
 public:
  int unlockedGoldPoint = 0;

  // The player's gem points are below what opens it.
  bool IsLocked() const override;
  // Stores the four values, takes the widgets, fills them and hooks the button.
  void Init(int id, int unlockedGoldPoint, Enum::RWD rwdType, int rwdCnt);

 private:
  std::vector<bool>& Flags(ShopDB& shop) const override { return shop.IsAcceptRebornSupplyArr; }
  std::string UnlockText() const override;
};

}  // namespace dd::game

// The fame supply list of the shop: fifteen rewards, each opened by a fame level and claimable
// once until the supply resets (every twelve hours of real time, and at rebirth). One button
// per reward; the reset clock counts in the save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/enums.h"
#include "game/save/records.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"
#include "progression/supply_reward_btn.h"

namespace dd::game {

struct FameSupplyEntry {
  int unlockedLv = 0;
  Enum::RWD rwdType = Enum::RWD::NONE;
  int rwdCnt = 0;
  bool operator==(const FameSupplyEntry&) const = default;
};

struct FameSupplyTable {
  int resetSeconds = 43200;  // real seconds between two resets of the claims
  std::vector<FameSupplyEntry> entries;
};

inline constexpr const char* kFameSupplyFile = "data/fame_supply.json";

// Parses the list; throws GameDataError naming `source` and the entry at fault when the text is
// malformed, a reward is unknown, a count or level is not positive, or the list does not hold
// exactly FAME_SUPPLY_ARRCNT entries.
FameSupplyTable ParseFameSupplyTable(const std::string& text, const std::string& source = "fame_supply.json");
// The list of the asset folder, read on first use and kept for the process.
const FameSupplyTable& FameSupply();

// One real second of the reset clock: the time left drops by one; at 0 or below it starts over
// at `resetSeconds` and every claim is cleared. Returns whether the claims were cleared.
bool TickFameSupplyTimer(ShopDB& shop, int resetSeconds);
// The time away at start: longer than what was left makes the reset come on the next tick.
void CatchUpFameSupplyTimer(ShopDB& shop, std::int64_t passedSeconds);

// One button. It sits on the button's object; its texts, dot, locked panel and advert icon are
// children: "ItemTxt", "UnlockTxt", "RedDot", "LockedPanel", "AdIcon".
class FameSupplyBtn : public SupplyRewardBtn {
 public:
  int unlockedLv = 0;
  platform::Handle<platform::GameObject> adIcon;

  // The fame level is below what opens it.
  bool IsLocked() const override;
  // Stores the four values, takes the widgets, fills them and hooks the button.
  void Init(int id, int unlockedLv, Enum::RWD rwdType, int rwdCnt);

 private:
  std::vector<bool>& Flags(ShopDB& shop) const override { return shop.IsAcceptFameSupplyArr; }
  std::string UnlockText() const override;
  void UpdateExtras() override;
};

}  // namespace dd::game

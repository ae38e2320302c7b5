// What the progression managers need from the game core, each behind one small function that
// checks the piece is there: the live save, the hub's state, sounds, pop-ups and texts.
#pragma once

#include <string>

#include "game/enums.h"
#include "game/run_links.h"

namespace dd::game {

struct UpgradeFormat;
struct UpgradeMushFormat;
class UIManager;

namespace proglink {

// The save record, the game state, sounds and pop-ups, as the run's managers reach them.
using runlink::Db;
using runlink::Notice;
using runlink::Sfx;
using runlink::ShowTopRscGroup;
using runlink::State;
using runlink::Status;
using runlink::Warning;
using SFX = runlink::SFX;

// The data manager's desktop switch (true without one).
bool IsPC();

UIManager* Ui();
// Warning and notice pop-ups with the localised text of `key`.
void WarningKey(const std::string& key);
void NoticeKey(const std::string& key);

// The localised text of `key`.
std::string L(const std::string& key);

// Whether a bought level is announced on upgradeBought, where the fame mission UPGRADE_CNT
// counts it. The time-piece upgrades are bought without counting.
enum class UpgradeCount : int { Counted = 0, Uncounted = 1 };

// Buys the next level of `upg` at its current price, paid in its item: refuses with the
// max-level or not-enough warning, else plays `sfx`, shows the completion notice, pays and
// raises the level (announcing it unless `count` is Uncounted). Returns whether the level was
// bought. The caller refreshes its screen.
bool BuyNextLevel(UpgradeFormat& upg, SFX sfx, UpgradeCount count = UpgradeCount::Counted);
// The same for a level paid in mushrooms: the count is the player's mushrooms of `NeedMush`,
// paid through their cell. Mushroom levels are not upgrades of the upgrade mission, so nothing
// is announced on upgradeBought.
bool BuyNextMushLevel(UpgradeMushFormat& upg, SFX sfx);

}  // namespace proglink
}  // namespace dd::game

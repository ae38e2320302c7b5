// The widgets of the status window, the inventory with its description window, the reward
// pop-up and the drop message bars, and the managers that run them.
#pragma once

#include "platform/scene.h"

namespace dd::game {

// Number of drop message bars; with all of them on screen the oldest is reused.
inline constexpr int kDropMsgBarCnt = 5;

// The named widgets only (the managers find them by name when they wake).
void BuildStatusAndRewardWidgets(platform::World& world);
// The widgets, then the manager objects: StatusManager, InventoryUIManager,
// InventoryDescriptionManager, RewardUIManager, DropItemManager.
void BuildStatusAndRewardScreens(platform::World& world);

}  // namespace dd::game

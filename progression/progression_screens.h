// The widgets of the progression screens (base upgrades, automatic mining, rebirth), made from
// the layout package Progression (assets/ui/Progression.json) under fixed names, and the scene
// extension that adds them and their managers to the game scene and wires the managers to the hub.
#pragma once

#include <string>

#include "game/game_scene.h"
#include "game/presentation_screens.h"
#include "game/scene_extension.h"
#include "platform/scene.h"

namespace dd::game {

namespace progression_ui {
inline constexpr const char* kMenuPopUp = presentation_ui::kMenuPopUp;
inline constexpr const char* kMenuChallengeBtn = presentation_ui::kMenuChallengeBtn;

// Children every row has (each row is looked up by its own name first).
inline constexpr const char* kTitleTxt = "TitleTxt";
inline constexpr const char* kInfoTxt = "InfoTxt";
inline constexpr const char* kPriceTxt = "PriceTxt";
inline constexpr const char* kUpgradeBtn = "UpgradeBtn";
// Automatic mining rows also have these.
inline constexpr const char* kStorageTxt = "StorageTxt";
inline constexpr const char* kProductionTxt = "ProductionTxt";
inline constexpr const char* kTakeBtn = "TakeBtn";
inline constexpr const char* kLockedPanel = "LockedPanel";
inline constexpr const char* kRedDot = "RedDot";

// Base upgrades: the menu entry with the alert dot, the window and its eight rows.
inline constexpr const char* kMenuUpgradeBtn = "MenuUpgradeBtn";
inline constexpr const char* kUpgradeAlertRedDot = "UpgradeAlertRedDot";
inline constexpr const char* kUpgradeWindow = "UpgradeWindow";
inline constexpr const char* kUpgradeCloseBtn = "UpgradeCloseBtn";
inline constexpr const char* kUpgAttackRow = "UpgAttackRow";
inline constexpr const char* kUpgIncTimerRow = "UpgIncTimerRow";
inline constexpr const char* kUpgAttackSpeedRow = "UpgAttackSpeedRow";
inline constexpr const char* kUpgBagStorageRow = "UpgBagStorageRow";
inline constexpr const char* kUpgNextStageSkipRow = "UpgNextStageSkipRow";
inline constexpr const char* kUpgIncPopulationRow = "UpgIncPopulationRow";
inline constexpr const char* kUpgMoveSpeedRow = "UpgMoveSpeedRow";
inline constexpr const char* kUpgIncCristalRow = "UpgIncCristalRow";

// Automatic mining: the menu entry (with the ore dot), the window with its nine rows
// "AutoMiningRow0".."AutoMiningRow8" (by RSC), the two countdowns and the collect-all button;
// the crystal dot sits on the challenge entry of the menu.
inline constexpr const char* kMenuAutoMiningBtn = "MenuAutoMiningBtn";
inline constexpr const char* kAutoMiningOreAlertRedDot = "AutoMiningOreAlertRedDot";
inline constexpr const char* kAutoMiningCristalAlertRedDot = "AutoMiningCristalAlertRedDot";
inline constexpr const char* kAutoMiningWindow = "AutoMiningWindow";
inline constexpr const char* kAutoMiningCloseBtn = "AutoMiningCloseBtn";
inline constexpr const char* kAutoMiningOreTimerTxt = "AutoMiningOreTimerTxt";
inline constexpr const char* kAutoMiningCristalTimerTxt = "AutoMiningCristalTimerTxt";
inline constexpr const char* kAutoMiningAcceptAllBtn = "AutoMiningAcceptAllBtn";
inline constexpr const char* kAcceptAllAlertRedDot = "AutoMiningAcceptAllRedDot";
inline std::string AutoMiningRowName(int i) { return "AutoMiningRow" + std::to_string(i); }

// Rebirth: the menu entry, the window with its texts, button and eight rows, and the white
// full-screen fade.
inline constexpr const char* kMenuRebornBtn = "MenuRebornBtn";
inline constexpr const char* kRebornWindow = "RebornWindow";
inline constexpr const char* kRebornCloseBtn = "RebornCloseBtn";
inline constexpr const char* kRebornBtn = "RebornBtn";
inline constexpr const char* kRebornLightStoneCntTxt = "RebornLightStoneCntTxt";
inline constexpr const char* kRebornTotalBestFloorTxt = "RebornTotalBestFloorTxt";
inline constexpr const char* kRebornWhiteFade = "RebornWhiteFade";
inline constexpr const char* kRebornIncLightStonePerRow = "RebornIncLightStonePerRow";
inline constexpr const char* kRebornIncOrePerRow = "RebornIncOrePerRow";
inline constexpr const char* kRebornDecSkillTimeRow = "RebornDecSkillTimeRow";
inline constexpr const char* kRebornMinOreBlessCntRow = "RebornMinOreBlessCntRow";
inline constexpr const char* kRebornDecUpgradePricePerRow = "RebornDecUpgradePricePerRow";
inline constexpr const char* kRebornDecConsumePricePerRow = "RebornDecConsumePricePerRow";
inline constexpr const char* kRebornDecDecoPricePerRow = "RebornDecDecoPricePerRow";
inline constexpr const char* kRebornDecTranscendPircePerRow = "RebornDecTranscendPircePerRow";
// The icon of the unlock pop-up that announces the shop after the first rebirth.
// The shop's unlock pop-up shows the shop's own icon.
inline constexpr const char* kShopUnlockIconSprite = "ShopIcon";  // drawn by RegisterShopIcon

// Lengths of the opening tweens and the fade.
inline constexpr double kWindowTweenSeconds = 0.3;
inline constexpr double kWhiteFadeSeconds = 2.0;
}  // namespace progression_ui

// The widgets only (the fame screens too). Windows, dots and the fade start hidden.
void BuildProgressionWidgets(platform::World& world);
// The widgets, then the manager objects UpgradeManager, AutoMiningManager, RebornManager,
// FameManager, the skills' SkillManager and SkillController, and those of the later systems.
void BuildProgressionScreens(platform::World& world);

// The extension that adds the progression screens to the game scene: it builds them, hands the
// hub its upgrade, automatic mining and rebirth managers, ticks automatic mining on the hub's
// game-time clock and refreshes the upgrade screen's alert dot when the inventory changes.
GameSceneExtension ProgressionSceneExtension();

// `settings` with the progression extension added.
GameSceneSettings WithProgression(GameSceneSettings settings);

}  // namespace dd::game

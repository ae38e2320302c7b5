// The fame screens, made from the layout package Fame (assets/ui/Fame.json) under fixed names:
// the menu entry with its alert dot, the fame window with its bar and six mission rows, the
// level table pop-up, and the fame supply button template the shop makes its buttons from. And
// how the fame system joins the game scene.
#pragma once

#include <string>

#include "platform/scene.h"

namespace dd::game {

class GM;

namespace fame_ui {
inline constexpr const char* kPackage = "Fame";

inline constexpr const char* kMenuFameBtn = "MenuFameBtn";
inline constexpr const char* kFameAlertRedDot = "FameAlertRedDot";

// The window: level, experience bar and text, the level table button, the mission rows
// "MissionRow0".."MissionRow5" (by MISSION).
inline constexpr const char* kFameWindow = "FameWindow";
inline constexpr const char* kFameCloseBtn = "FameCloseBtn";
inline constexpr const char* kFameLvTxt = "FameLvTxt";
inline constexpr const char* kFameExpBar = "FameExpBar";
inline constexpr const char* kFameExpTxt = "FameExpTxt";
inline constexpr const char* kFameLvTableBtn = "FameLvTableBtn";
inline constexpr const char* kMissionRows = "MissionRows";
inline std::string MissionRowName(int i) { return "MissionRow" + std::to_string(i); }

// Children of every mission row.
inline constexpr const char* kTitleTxt = "TitleTxt";
inline constexpr const char* kMissionLvTxt = "LvTxt";
inline constexpr const char* kMissionExpBar = "ExpBar";
inline constexpr const char* kMissionExpTxt = "ExpTxt";
inline constexpr const char* kMissionClaimBtn = "ClaimBtn";
inline constexpr const char* kReward1Txt = "Reward1Txt";
inline constexpr const char* kReward1Img = "Reward1Img";
inline constexpr const char* kReward2Txt = "Reward2Txt";
inline constexpr const char* kReward2Img = "Reward2Img";

// The level table: the current level's (or a level-up's) hiring odds and storage multiplier,
// or the next level's beside them.
inline constexpr const char* kFameLevelUpPopUp = "FameLevelUpPopUp";
inline constexpr const char* kFameLevelUpCloseBtn = "FameLevelUpCloseBtn";
inline constexpr const char* kFameLevelUpTitleTxt = "FameLevelUpTitleTxt";
inline constexpr const char* kFameLevelUpLvTxt = "FameLevelUpLvTxt";
inline constexpr const char* kEmployRandomTableValTxt = "EmployRandomTableValTxt";
inline constexpr const char* kAllAutoMiningStorageMultiplyValTxt = "AllAutoMiningStorageMultiplyValTxt";
inline constexpr const char* kNextLvInfoToggle = "NextLvInfoToggle";

// The fame supply button template and its children.
inline constexpr const char* kFameSupplyBtn = "FameSupplyBtn";
inline constexpr const char* kItemTxt = "ItemTxt";
inline constexpr const char* kUnlockTxt = "UnlockTxt";
inline constexpr const char* kRedDot = "RedDot";
inline constexpr const char* kLockedPanel = "LockedPanel";
inline constexpr const char* kAdIcon = "AdIcon";

inline constexpr double kWindowTweenSeconds = 0.3;
}  // namespace fame_ui

// The widgets: windows hidden, the menu entry on the menu board.
void BuildFameWidgets(platform::World& world);
// Hands the hub its fame manager; counts the missions from the core's events, ticks the fame
// supply clock, answers the hiring odds, refreshes the alert dot when items change, opens the
// level table for the hiring screen, and lets automatic mining follow the fame level.
void AttachFame(GM& gm);

}  // namespace dd::game

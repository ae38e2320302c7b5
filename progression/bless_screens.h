// The widgets of the ore-bless and ore-proficiency screens, made from the layout package Bless
// (assets/ui/Bless.json) under fixed names, and the scene extension pieces that add both
// managers to the game scene and wire them to the hub: unlocks and refreshes at home, counting
// from broken ores and opened chests, and the bonus providers behind the status totals.
#pragma once

#include <string>

#include "game/scene_extension.h"
#include "platform/scene.h"

namespace dd::game {

class GM;

namespace bless_ui {
// Ore bless: the menu entry with its alert dot, the window and its eight slots
// "OreBlessSlot0".."OreBlessSlot7" (in mine order).
inline constexpr const char* kMenuOreBlessBtn = "MenuOreBlessBtn";
inline constexpr const char* kOreBlessAlertRedDot = "OreBlessAlertRedDot";
inline constexpr const char* kOreBlessWindow = "OreBlessWindow";
inline constexpr const char* kOreBlessCloseBtn = "OreBlessCloseBtn";
inline constexpr const char* kOreBlessSlots = "OreBlessSlots";
std::string OreBlessSlotName(int i);
// Children of a slot.
inline constexpr const char* kTitleTxt = "TitleTxt";
inline constexpr const char* kAbilityTxt = "AbilityTxt";
inline constexpr const char* kResetBtn = "ResetBtn";
inline constexpr const char* kResetNeedItemTxt = "ResetNeedItemTxt";
inline constexpr const char* kLockedPanel = "LockedPanel";
inline constexpr const char* kUnlockFloorTxt = "UnlockFloorTxt";
// The icon of the unlock pop-up of a slot.
inline constexpr const char* kBlessUnlockIconSprite = "star";

// Ore proficiency: the menu entry with its alert dot, the window, the total attack text and the
// ten rows "ProficiencyRow0".."ProficiencyRow9" (in PROFICIENCY order).
inline constexpr const char* kMenuProficiencyBtn = "MenuProficiencyBtn";
inline constexpr const char* kProficiencyAlertRedDot = "ProficiencyAlertRedDot";
inline constexpr const char* kProficiencyWindow = "ProficiencyWindow";
inline constexpr const char* kProficiencyCloseBtn = "ProficiencyCloseBtn";
inline constexpr const char* kProficiencyTotalAtkTxt = "ProficiencyTotalAtkTxt";
inline constexpr const char* kProficiencyRows = "ProficiencyRows";
std::string ProficiencyRowName(int i);
// Children of a row.
inline constexpr const char* kLvTxt = "LvTxt";
inline constexpr const char* kExpBar = "ExpBar";
inline constexpr const char* kExpTxt = "ExpTxt";
inline constexpr const char* kAcceptBtn = "AcceptBtn";

inline constexpr double kWindowTweenSeconds = 0.3;
}  // namespace bless_ui

// The two windows with their slots and rows, the menu entries and the alert dots (windows and
// dots start hidden); then the OreBlessManager and OreProficiencyManager objects.
void BuildBlessScreens(platform::World& world);
// Hands the hub both managers, refreshes them when the home screen shows, counts broken ores and
// opened chests, and registers the bonus providers (one per ability kind, and the proficiency
// attack).
void AttachBless(GM& gm);

}  // namespace dd::game

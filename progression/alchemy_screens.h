// The widgets of the mushroom dictionary, alchemy and transcend screens (layout packages
// Mushroom, Alchemy and Transcend in assets/ui/), the decorations of the home scene, and how
// the three managers join the game scene.
#pragma once

#include <string>

#include "platform/scene.h"

namespace dd::game {

class GM;

namespace alchemy_ui {
// Mushroom dictionary.
inline constexpr const char* kMenuMushroomBtn = "MenuMushroomBtn";
inline constexpr const char* kMushroomAlertRedDot = "MushroomAlertRedDot";
inline constexpr const char* kMushroomWindow = "MushroomWindow";
inline constexpr const char* kMushroomCloseBtn = "MushroomCloseBtn";
inline constexpr const char* kMushLockFrame = "MushLockFrame";
inline constexpr const char* kMushContent = "MushContent";
inline constexpr const char* kMushImg = "MushImg";
inline constexpr const char* kMushCntTxt = "MushCntTxt";
inline constexpr const char* kMushNameTxt = "MushNameTxt";
inline constexpr const char* kMushLvTxt = "MushLvTxt";
inline constexpr const char* kMushAbilityTxt = "MushAbilityTxt";
inline constexpr const char* kMushBonusListTxt = "MushBonusListTxt";
inline constexpr const char* kMushUpgradeBtn = "MushUpgradeBtn";
inline std::string MushBtnName(int i) { return "MushBtn" + std::to_string(i); }
// The icon inside each mushroom button.
inline constexpr const char* kMushBtnImg = "MushBtnImg";

// Alchemy.
inline constexpr const char* kMenuAlchemyBtn = "MenuAlchemyBtn";
inline constexpr const char* kAlchemyWindow = "AlchemyWindow";
inline constexpr const char* kAlchemyCloseBtn = "AlchemyCloseBtn";
inline constexpr const char* kAlchemyTargetImg = "AlchemyTargetImg";
inline constexpr const char* kAlchemyInfoTxt = "AlchemyInfoTxt";
inline constexpr const char* kAlchemySlider = "AlchemyAmountSlider";
inline constexpr const char* kAlchemyAmountTxt = "AlchemyAmountTxt";
inline constexpr const char* kAlchemyCreateBtn = "AlchemyCreateBtn";
inline constexpr int kNeedRowCnt = 4;
inline std::string NeedRowName(int i) { return "AlchemyNeedRow" + std::to_string(i); }
inline constexpr const char* kNeedTxt = "NeedTxt";
inline std::string CategoryTabName(int cate) { return "AlchemyTab" + std::to_string(cate); }
inline std::string CategoryListName(int cate) { return "AlchemyList" + std::to_string(cate); }
inline std::string ItemBtnName(int cate, int i) {
  return "AlchemyItem" + std::to_string(cate) + "_" + std::to_string(i);
}
// Inside each recipe button: its icon and its label.
inline constexpr const char* kItemImg = "ItemImg";
inline constexpr const char* kItemTxt = "ItemTxt";
// The decorations drawn in the home scene, by id.
inline std::string HomeDecoName(int id) { return "HomeDeco" + std::to_string(id); }
inline constexpr const char* kHomeDecoLayer = "HomeDecoLayer";

// Transcend.
inline constexpr const char* kMenuTranscendBtn = "MenuTranscendBtn";
inline constexpr const char* kTranscendWindow = "TranscendWindow";
inline constexpr const char* kTranscendCloseBtn = "TranscendCloseBtn";
inline constexpr const char* kTranscendLockFrame = "TranscendLockFrame";
inline constexpr const char* kTranscendRows = "TranscendRows";
inline constexpr const char* kTranscendIncAutoOrePerRow = "TranscendIncAutoOrePerRow";
inline constexpr const char* kTranscendIncAutoCristalPerRow = "TranscendIncAutoCristalPerRow";
inline constexpr const char* kTranscendDecAlchemyMaterialPerRow = "TranscendDecAlchemyMaterialPerRow";
inline constexpr const char* kTranscendIncTreasureChestRow = "TranscendIncTreasureChestRow";
inline constexpr const char* kTranscendIncAutoOreBagStoragePerRow = "TranscendIncAutoOreBagStoragePerRow";
inline constexpr const char* kTranscendIncAutoCristalBagStoragePerRow = "TranscendIncAutoCristalBagStoragePerRow";
inline constexpr const char* kTranscendIncStartFloorRow = "TranscendIncStartFloorRow";
inline constexpr const char* kTranscendIncFameRow = "TranscendIncFameRow";

// Icons of the unlock pop-ups.
inline constexpr const char* kMushroomUnlockIcon = "MUSH8";
inline constexpr const char* kTranscendUnlockIcon = "star";
}  // namespace alchemy_ui

// The three windows, their menu entries and the home-scene decorations; then the managers
// MushroomManager, AlchemyManager and TranscendManager.
void BuildAlchemyScreens(platform::World& world);
// Hands the hub the three managers, registers one bonus provider per decoration and refreshes
// the mushroom dot and the transcend lock on the events that concern them.
void AttachAlchemyScreens(GM& gm);

}  // namespace dd::game

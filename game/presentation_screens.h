// The widgets of the presentation services (top bars, menu, standard pop-ups, settings window,
// version caption), made from the layout packages under assets/ui; the managers find them by
// the names below, which the layout files give their nodes.
#pragma once

#include <string>

#include "platform/scene.h"

namespace dd::game {

namespace presentation_ui {
// Top bars: resource texts "TopRscTxt0".."TopRscTxt8" (by RSC) and mushroom texts
// "TopMushTxt0".."TopMushTxt7" (by MUSH), each group with a close button.
inline constexpr const char* kTopRscGroup = "TopRscGroup";
inline constexpr const char* kTopRscTxtPrefix = "TopRscTxt";
inline constexpr const char* kTopRscCloseBtn = "TopRscCloseBtn";
inline constexpr const char* kTopMushGroup = "TopMushGroup";
inline constexpr const char* kTopMushTxtPrefix = "TopMushTxt";
inline constexpr const char* kTopMushCloseBtn = "TopMushCloseBtn";

// Home icons and the menu pop-up with its entries.
inline constexpr const char* kHomeUIGroup = "HomeUIGroup";
inline constexpr const char* kTitleLogoImg = "TitleLogoImg";
inline constexpr const char* kMenuIconBtn = "MenuIconBtn";
inline constexpr const char* kInventoryIconBtn = "InventoryIconBtn";
inline constexpr const char* kMenuPopUp = "MenuPopUp";
inline constexpr const char* kMenuPopUpCloseBtn = "MenuPopUpCloseBtn";
inline constexpr const char* kMenuStatusBtn = "MenuStatusBtn";
inline constexpr const char* kMenuSettingBtn = "MenuSettingBtn";
inline constexpr const char* kMenuChallengeBtn = "MenuChallengeBtn";
inline constexpr const char* kMenuRankBtn = "MenuRankBtn";
inline constexpr const char* kMenuGoldMineBtn = "MenuGoldMineBtn";
inline constexpr const char* kMenuEternalBlessBtn = "MenuEternalBlessBtn";
inline constexpr const char* kMenuBossBtn = "MenuBossBtn";

// Message pop-ups.
inline constexpr const char* kWarningMsgPopUp = "WarningMsgPopUp";
inline constexpr const char* kWarningMsgTxt = "WarningMsgTxt";
inline constexpr const char* kNoticeMsgPopUp = "NoticeMsgPopUp";
inline constexpr const char* kNoticeMsgTxt = "NoticeMsgTxt";

// Confirm pop-up; the two button captions are texts under their buttons.
inline constexpr const char* kConfirmPopUp = "ConfirmPopUp";
inline constexpr const char* kConfirmTitleTxt = "ConfirmTitleTxt";
inline constexpr const char* kConfirmMsgTxt = "ConfirmMsgTxt";
inline constexpr const char* kConfirmYesBtn = "ConfirmYesBtn";
inline constexpr const char* kConfirmYesBtnTxt = "ConfirmYesBtnTxt";
inline constexpr const char* kConfirmNoBtn = "ConfirmNoBtn";
inline constexpr const char* kConfirmNoBtnTxt = "ConfirmNoBtnTxt";
inline constexpr const char* kConfirmAdsBtn = "ConfirmAdsBtn";

// Unlock pop-up.
inline constexpr const char* kUnlockPopUp = "UnlockPopUp";
inline constexpr const char* kUnlockDimScreenBtn = "UnlockDimScreenBtn";
inline constexpr const char* kUnlockLogoImg = "UnlockLogoImg";
inline constexpr const char* kUnlockTitleTxt = "UnlockTitleTxt";
inline constexpr const char* kUnlockMsgTxt = "UnlockMsgTxt";

// Ore-to-bar effects "OreAttractionPtc0".."OreAttractionPtc8" (by RSC) and the chest effect.
inline constexpr const char* kAttractionPtcGroup = "AttractionPtcGroup";
inline constexpr const char* kOreAttractionPtcPrefix = "OreAttractionPtc";
inline constexpr const char* kTreasureChestAttractionPtc = "TreasureChestAttractionPtc";

// Settings window.
inline constexpr const char* kSettingWindow = "SettingWindow";
inline constexpr const char* kSettingCloseBtn = "SettingCloseBtn";
inline constexpr const char* kRebornCntTxt = "RebornCntTxt";
inline constexpr const char* kBgmSlider = "BgmSlider";
inline constexpr const char* kSfxSlider = "SfxSlider";
inline constexpr const char* kSelectLanguageBtn = "SelectLanguageBtn";
inline constexpr const char* kLanguagePanel = "LanguagePanel";
inline constexpr const char* kLanguageBtnPrefix = "LanguageBtn";  // one per language: LanguageBtn0, ...
inline constexpr const char* kResetBtn = "ResetBtn";
inline constexpr const char* kTestModeBtn = "TestModeBtn";
inline constexpr const char* kReviewBtn = "ReviewBtn";
inline constexpr const char* kAppQuitBtn = "AppQuitBtn";

// Version caption.
inline constexpr const char* kVersionTxt = "VersionTxt";

// Number of languages with a button on the language panel.
inline constexpr int kLanguageCnt = 1;

// Name of a numbered child: Numbered("TopRscTxt", 3) is "TopRscTxt3".
inline std::string Numbered(const char* prefix, int i) { return prefix + std::to_string(i); }
}  // namespace presentation_ui

// Name of the object carrying the UI root under which every screen lives.
inline constexpr const char* kUiRootName = "UIRoot";

// The scene's UI root object, made (with its UiRoot widget) on first use.
platform::GameObject& GameUiRoot(platform::World& world);

// Creates the component `resource` of the UI package `package` (assets/ui/<package>.json)
// under `parent` (null: the UI root). Returns its root object; null, with the reason logged,
// when the package or the component cannot be had.
platform::GameObject* CreateScreen(platform::World& world, const std::string& package, const std::string& resource,
                                   platform::GameObject* parent = nullptr);

// Creates every widget above from the layout packages TopBars, Home, Menu, PopUps and Setting.
// Pop-ups, the menu, the language panel, the effects and the settings window start hidden.
void BuildPresentationScreens(platform::World& world);

// Moves the entries other screens added straight under the menu pop-up onto its board, into the
// free cells after the board's own entries, with the board's entry look.
void ArrangeMenuEntries(platform::World& world);

// The object `name` under the root object `root` (the root itself when the names are equal),
// inactive ones too; null when either is missing.
platform::GameObject* FindObjectUnder(const platform::World& world, const std::string& root, const std::string& name);

// The widget of type W on that object, or null.
template <typename W>
W* FindUnder(const platform::World& world, const std::string& root, const std::string& name) {
  platform::GameObject* o = FindObjectUnder(world, root, name);
  return o ? o->GetComponent<W>() : nullptr;
}

// The same as a handle (empty when missing).
template <typename W>
platform::Handle<W> HandleUnder(const platform::World& world, const std::string& root, const std::string& name) {
  platform::GameObject* o = FindObjectUnder(world, root, name);
  return o ? o->GetComponentHandle<W>() : platform::Handle<W>{};
}

}  // namespace dd::game

// The widgets of the skill screen, the grade banners and the run's skill texts, made from the
// layout package Skill (assets/ui/Skill.json) under fixed names; the field-effect objects the
// skill controller switches and the skill view draws; and the scene extension pieces that add
// the skill manager and controller to the game scene and wire them to the hub.
#pragma once

#include <string>

#include "game/game_scene.h"
#include "game/scene_extension.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"
#include "progression/skill_tree.h"

namespace dd::game {

namespace skill_ui {
// The menu entry and the window.
inline constexpr const char* kMenuSkillBtn = "MenuSkillBtn";
inline constexpr const char* kSkillWindow = "SkillWindow";
inline constexpr const char* kSkillCloseBtn = "SkillCloseBtn";
inline constexpr const char* kSkillPotionCntTxt = "SkillPotionCntTxt";
inline constexpr const char* kSkillBigIconImg = "SkillBigIconImg";
inline constexpr const char* kSkillTitleTxt = "SkillTitleTxt";
inline constexpr const char* kSkillDescTxt = "SkillDescTxt";
inline constexpr const char* kSkillLearnBtn = "SkillLearnBtn";
inline constexpr const char* kSkillPriceTxt = "SkillPriceTxt";
inline constexpr const char* kSkillLearnEF = "SkillLearnEF";
inline constexpr const char* kSkillResetBtn = "SkillResetBtn";
// Children of every node: its frame, icon and locked dim.
inline constexpr const char* kNodeBorder = "Border";
inline constexpr const char* kNodeIcon = "Icon";
inline constexpr const char* kNodeDim = "Dim";
// "AttackSkillNode0".."AttackSkillNode4", "BuffSkillNode0".., "SkipSkillNode0"..
std::string NodeName(SkillCate cate, int idx);
// The icon sprite of a tree's nodes.
const char* CateIconSprite(SkillCate cate);

// The run HUD: the cooldown display, the grade banners "SkillGradeIntro0".."5" (each with a
// title, a message bar and a character, the last two tweened), the all-clear banner, and the
// skip's timer-loss and cooldown-loss texts.
inline constexpr const char* kSkillCoolTimeObj = "SkillCoolTimeObj";
inline constexpr const char* kSkillCoolTimeTxt = "SkillCoolTimeTxt";
inline constexpr const char* kGradeIntroTitleTxt = "GradeIntroTitleTxt";
inline constexpr const char* kGradeIntroMsgBar = "GradeIntroMsgBar";
inline constexpr const char* kGradeIntroChara = "GradeIntroChara";
std::string GradeIntroName(int grade);
inline constexpr const char* kAllClearBonusBanner = "AllClearBonusBanner";
inline constexpr const char* kAllClearBonusTxt = "AllClearBonusTxt";
inline constexpr const char* kSkipTimerLossTxt = "SkipTimerLossTxt";
inline constexpr const char* kSkipCoolTimeLossTxt = "SkipCoolTimeLossTxt";

// Field effects (plain objects under "SkillEffects"): the camera shake, the earthquake by grade
// "EarthQuakeEF0".."5", the meteor shower and each meteor strike, the skip's dark fade, emitter,
// portals "SkipPortalEF0".."5", the crew's fall-in, the chest shower and the two text bursts.
inline constexpr const char* kSkillEffects = "SkillEffects";
inline constexpr const char* kSkillCameraShake = "SkillCameraShake";
std::string EarthQuakeEFName(int grade);
inline constexpr const char* kMeteoEF = "MeteoEF";
inline constexpr const char* kMeteoStrikeEF = "MeteoStrikeEF";
inline constexpr const char* kSkipDarkFade = "SkipDarkFade";
inline constexpr const char* kSkipEmitter = "SkipEmitter";
std::string SkipPortalEFName(int grade);
inline constexpr const char* kSkipFallIn = "SkipFallIn";
inline constexpr const char* kSkipChestShowerEF = "SkipChestShowerEF";
inline constexpr const char* kSkipTimerLossEF = "SkipTimerLossEF";
inline constexpr const char* kSkipCoolTimeLossEF = "SkipCoolTimeLossEF";

// The colour of a grade (COMMON..MYTH) on banners and effects.
platform::ui::Color GradeColor(int grade);

// Lengths of the tweens, in game seconds.
inline constexpr double kCameraShakeSeconds = 1.6;
inline constexpr double kMeteoStrikeSeconds = 0.6;
inline constexpr double kSkipDarkFadeSeconds = 2.0;
inline constexpr double kSkipFallInSeconds = 1.2;
inline constexpr double kLossTextSeconds = 2.0;
}  // namespace skill_ui

// The skill widgets and effect objects (windows, banners and effects start hidden); the
// progression screens create the SkillManager and SkillController objects beside them.
void BuildSkillWidgets(platform::World& world);
// Hands the hub its skill manager and controller, starts and stops the run's skills on the
// hub's run events and adds the buff to the status totals.
void AttachSkills(GM& gm);

// "Skills fired: N (attack A, buff B, skip S)" for the live scene's controller.
std::string SkillsFiredLine();

}  // namespace dd::game

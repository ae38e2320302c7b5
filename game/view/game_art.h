// The game's own art, made by code: ore blocks in three damage states, treasure chests, floor
// backdrops per mine, the home point, miners in every pose (coloured by kind, helmeted by grade),
// their portraits, card backgrounds, item icons and the small effect sprites of the field. All of
// it is registered into a sprite library under the names the game data and the screens use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/game_data.h"
#include "game/setting_manager.h"
#include "platform/sprite.h"
#include "platform/ui/sprites.h"

namespace dd::game::view {

// Adds every sprite of the game to `library`, named as `data` names them (miner bodies and
// portraits, block and chest sprites, backdrops, card backgrounds), plus the item icons (each
// reward's own name: "ORE1", "GOLDCOIN", ...) and the field's effect sprites.
// Each sprite is made when it is first looked up.
void RegisterGameArt(platform::ui::SpriteLibrary& library, const GameData& data);
// The language button icons and the home title logos the settings name.
void RegisterLanguageArt(platform::ui::SpriteLibrary& library, const SettingSettings& settings);
// Both, with the game data and the settings of the asset folder.
void RegisterGameArt(platform::ui::SpriteLibrary& library);

// Frames of each miner pose.
int MinerPoseFrames(platform::CharacterAnimator::Pose pose);
// The sprite of one frame of a pose of the miner whose body sprite is `body`: "<body>_run2".
// The body sprite itself is the first idle frame.
std::string MinerFrameSprite(std::string_view body, platform::CharacterAnimator::Pose pose, int frame);

// Names of the item icons (one per reward, as rich texts name them).
std::vector<std::string> ItemIconNames();

// Effect sprites the field view draws.
namespace fx {
inline constexpr const char* kHome = "home_point";
inline constexpr const char* kShadow = "fx_shadow";
inline constexpr const char* kGlow = "fx_glow";
inline constexpr const char* kSpark = "fx_spark";
inline constexpr const char* kChunk = "fx_chunk";
inline constexpr const char* kDust = "fx_dust";
inline constexpr const char* kFlame = "fx_flame";  // frames "fx_flame0".."fx_flame3", white to tint
inline constexpr int kFlameFrames = 4;
inline constexpr const char* kGradeGem = "fx_grade_gem";
}  // namespace fx

}  // namespace dd::game::view

// The makers of the sprite families, shared between the art files and the registry.
#pragma once

#include "game/view/art_shapes.h"
#include <string>
#include <vector>

#include "platform/sprite.h"

namespace dd::game::view::art {

// A miner's colours: skin by kind, clothes by kind, helmet by grade.
struct MinerLook {
  Color skin, skinDark, cloth, clothDark, helmet, helmetLight, helmetDark;
  int grade = 0;
};
MinerLook MinerLookFor(int kind, int grade);
// Miner frames are kMinerSize pixels square, facing right, feet on the bottom row.
inline constexpr int kMinerSize = 20;
SpriteImage MinerFrame(const MinerLook& look, platform::CharacterAnimator::Pose pose, int frame);
SpriteImage MinerPortrait(const MinerLook& look);

// Blocks: `rsc` 0-7 ores, 8 the crystal; stage 0 large (whole) .. 2 small (nearly broken).
SpriteImage OreBlock(int rsc, int stage);
SpriteImage ChestBlock(int stage);
// Floor of mine `mine` (0-7 ore mines, 8 the challenge mine).
SpriteImage Backdrop(int mine);
SpriteImage HomePoint();
SpriteImage CardBackground(int grade);
// Item icon by reward name; an invalid image for names it does not know.
SpriteImage ItemIcon(const std::string& name);
std::vector<std::string> IconMakerNames();

SpriteImage FxShadow();
SpriteImage FxGlow();
SpriteImage FxSpark();
SpriteImage FxChunk();
SpriteImage FxDust();
SpriteImage FxFlame(int frame);
SpriteImage FxGradeGem();
// The title logo, and a language's badge with its two-letter code.
SpriteImage TitleLogo();
SpriteImage LanguageBadge(const std::string& code);

}  // namespace dd::game::view::art

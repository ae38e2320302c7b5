// The registry of the game art: makes each family of sprites once and adds it to the library
// under the names the data and the screens use.
#include "game/view/game_art.h"

#include <array>

#include "game/assets.h"
#include "game/reward_ui_manager.h"
#include "game/view/art_parts.h"

namespace dd::game::view {

namespace {

using Pose = platform::CharacterAnimator::Pose;

constexpr std::array<Pose, 5> kPoses{Pose::Idle, Pose::Run, Pose::Crawl, Pose::Strike, Pose::Death};

std::string_view PoseName(Pose pose) {
  switch (pose) {
    case Pose::Idle: return "idle";
    case Pose::Run: return "run";
    case Pose::Crawl: return "crawl";
    case Pose::Strike: return "strike";
    case Pose::Death: return "death";
  }
  return "idle";
}

}  // namespace

int MinerPoseFrames(Pose pose) {
  switch (pose) {
    case Pose::Idle: return 2;
    case Pose::Run: return 4;
    case Pose::Crawl: return 4;
    case Pose::Strike: return 2;
    case Pose::Death: return 1;
  }
  return 1;
}

std::string MinerFrameSprite(std::string_view body, Pose pose, int frame) {
  int n = MinerPoseFrames(pose);
  int f = ((frame % n) + n) % n;
  return std::string(body) + "_" + std::string(PoseName(pose)) + std::to_string(f);
}

std::vector<std::string> ItemIconNames() {
  std::vector<std::string> names;
  for (Enum::RWD r : Enum::GetEnumRWDArr())
    if (r != Enum::RWD::NONE) names.emplace_back(RewardEnumName(r));
  return names;
}

void RegisterGameArt(platform::ui::SpriteLibrary& library, const GameData& data) {
  // Miners: every pose frame, the body (first idle frame) and the portrait.
  for (const MinerTemplate& m : data.miners) {
    art::MinerLook look = art::MinerLookFor(m.kind, ToInt(m.grade));
    for (Pose pose : kPoses)
      for (int f = 0; f < MinerPoseFrames(pose); ++f) {
        platform::ui::SpriteImage img = art::MinerFrame(look, pose, f);
        if (pose == Pose::Idle && f == 0) library.Add(m.sprite, img);
        library.Add(MinerFrameSprite(m.sprite, pose, f), std::move(img));
      }
    library.Add(m.portrait, art::MinerPortrait(look));
  }
  for (int g = 0; g < kGradeCnt; ++g)
    library.Add(data.cardGradeBgSprites[static_cast<std::size_t>(g)], art::CardBackground(g));

  // Blocks in their three states, by the kind each template mines.
  for (const OreTemplate& t : data.stage.oreBlocks)
    for (int s = 0; s < 3; ++s) library.Add(t.sprites[static_cast<std::size_t>(s)], art::OreBlock(ToInt(t.oreType), s));
  for (int s = 0; s < 3; ++s) library.Add(data.stage.treasureChest.sprites[static_cast<std::size_t>(s)], art::ChestBlock(s));
  for (int i = 0; i < Enum::RSC_CNT; ++i)
    library.Add(data.stage.backdrops[static_cast<std::size_t>(i)], art::Backdrop(i));

  library.Add(fx::kHome, art::HomePoint());
  library.Add(fx::kShadow, art::FxShadow());
  library.Add(fx::kGlow, art::FxGlow());
  library.Add(fx::kSpark, art::FxSpark());
  library.Add(fx::kChunk, art::FxChunk());
  library.Add(fx::kDust, art::FxDust());
  library.Add(fx::kGradeGem, art::FxGradeGem());
  for (int f = 0; f < fx::kFlameFrames; ++f) library.Add(std::string(fx::kFlame) + std::to_string(f), art::FxFlame(f));

  for (const std::string& name : ItemIconNames()) {
    platform::ui::SpriteImage icon = art::ItemIcon(name);
    if (icon.Valid()) library.Add(name, std::move(icon));
  }
}

void RegisterLanguageArt(platform::ui::SpriteLibrary& library, const SettingSettings& settings) {
  for (const SettingSettings::Language& l : settings.languages) {
    // "LanguageIcon_EN": the badge shows the code after the last underscore.
    std::string code = l.icon.substr(l.icon.rfind('_') == std::string::npos ? 0 : l.icon.rfind('_') + 1);
    if (!l.icon.empty()) library.Add(l.icon, art::LanguageBadge(code.substr(0, 2)));
    if (!l.titleLogo.empty()) library.Add(l.titleLogo, art::TitleLogo());
  }
}

void RegisterGameArt(platform::ui::SpriteLibrary& library) {
  RegisterGameArt(library, GameData::Get());
  RegisterLanguageArt(library, SettingSettings::Load(AssetPath(kSettingSettingsFile)));
}

}  // namespace dd::game::view

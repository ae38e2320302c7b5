// The registry of the game art: adds each family of sprites to the library under the names the
// data and the screens use, each made when it is first drawn.
#include "game/view/game_art.h"

#include <algorithm>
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
  // Every sprite is made when it is first drawn: a start-up shows only a few of them.
  // Miners: every pose frame, the body (first idle frame) and the portrait.
  for (const MinerTemplate& m : data.miners) {
    art::MinerLook look = art::MinerLookFor(m.kind, ToInt(m.grade));
    for (Pose pose : kPoses)
      for (int f = 0; f < MinerPoseFrames(pose); ++f) {
        auto frame = [look, pose, f] { return art::MinerFrame(look, pose, f); };
        if (pose == Pose::Idle && f == 0) library.AddLazy(m.sprite, frame);
        library.AddLazy(MinerFrameSprite(m.sprite, pose, f), frame);
      }
    library.AddLazy(m.portrait, [look] { return art::MinerPortrait(look); });
  }
  for (int g = 0; g < kGradeCnt; ++g)
    library.AddLazy(data.cardGradeBgSprites[static_cast<std::size_t>(g)], [g] { return art::CardBackground(g); });

  // Blocks in their three states, by the kind each template mines.
  for (const OreTemplate& t : data.stage.oreBlocks)
    for (int s = 0; s < 3; ++s) {
      const int rsc = ToInt(t.oreType);
      library.AddLazy(t.sprites[static_cast<std::size_t>(s)], [rsc, s] { return art::OreBlock(rsc, s); });
    }
  for (int s = 0; s < 3; ++s)
    library.AddLazy(data.stage.treasureChest.sprites[static_cast<std::size_t>(s)], [s] { return art::ChestBlock(s); });
  for (int i = 0; i < Enum::RSC_CNT; ++i)
    library.AddLazy(data.stage.backdrops[static_cast<std::size_t>(i)], [i] { return art::Backdrop(i); });

  library.AddLazy(fx::kHome, art::HomePoint);
  library.AddLazy(fx::kShadow, art::FxShadow);
  library.AddLazy(fx::kGlow, art::FxGlow);
  library.AddLazy(fx::kSpark, art::FxSpark);
  library.AddLazy(fx::kChunk, art::FxChunk);
  library.AddLazy(fx::kDust, art::FxDust);
  library.AddLazy(fx::kGradeGem, art::FxGradeGem);
  for (int f = 0; f < fx::kFlameFrames; ++f)
    library.AddLazy(std::string(fx::kFlame) + std::to_string(f), [f] { return art::FxFlame(f); });

  // Only the icons the art knows how to draw.
  const std::vector<std::string> known = art::IconMakerNames();
  for (const std::string& name : ItemIconNames())
    if (std::find(known.begin(), known.end(), name) != known.end())
      library.AddLazy(name, [name] { return art::ItemIcon(name); });
}

void RegisterLanguageArt(platform::ui::SpriteLibrary& library, const SettingSettings& settings) {
  for (const SettingSettings::Language& l : settings.languages) {
    // "LanguageIcon_EN": the badge shows the code after the last underscore.
    std::string code = l.icon.substr(l.icon.rfind('_') == std::string::npos ? 0 : l.icon.rfind('_') + 1);
    if (!l.icon.empty()) library.AddLazy(l.icon, [badge = code.substr(0, 2)] { return art::LanguageBadge(badge); });
    if (!l.titleLogo.empty()) library.AddLazy(l.titleLogo, art::TitleLogo);
  }
}

void RegisterGameArt(platform::ui::SpriteLibrary& library) {
  RegisterGameArt(library, GameData::Get());
  RegisterLanguageArt(library, SettingSettings::Load(AssetPath(kSettingSettingsFile)));
}

}  // namespace dd::game::view

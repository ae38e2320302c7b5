// The game art: every sprite the data, the screens and the rich texts name exists, and the
// families are told apart (damage states, ore kinds, grades, poses).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/game_data.h"
#include "game/setting_manager.h"
#include "game/reward_ui_manager.h"
#include "game/view/game_art.h"

namespace dd::game::view {
namespace {

namespace ui = platform::ui;
using Pose = platform::CharacterAnimator::Pose;

// The tests hold the generated pictures against the names other data uses: sprite names are
// gathered from the game data, the reward items and the layout files, then looked up in one
// library. That library is filled on first use, built-in sprites first and game art after, and is
// then shared by the tests. Since it stays alive and const until the program ends, pointers and
// references to its images can be kept.
const ui::SpriteLibrary& Art() {
  static const ui::SpriteLibrary lib = [] {
    ui::SpriteLibrary l;
    ui::AddBuiltinSprites(l);
    RegisterGameArt(l);
    return l;
  }();
  return lib;
}

// Compares size and pixel bytes. The size matters because a 2x8 and a 4x4 picture have equally
// many bytes. The smooth flag is not compared.
bool SameImage(const ui::SpriteImage& a, const ui::SpriteImage& b) {
  return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

// Throws on an unknown name, so the running test fails with that name instead of reading through a
// null pointer. This also lets the result be used directly inside an expression.
const ui::SpriteImage& Img(const std::string& name) {
  const ui::SpriteImage* s = Art().Find(name);
  if (s == nullptr) throw std::runtime_error("no sprite " + name);
  return *s;
}

TEST(GameArt, EverySpriteTheDataNamesExists) {
  const GameData& data = GameData::Get();
  std::vector<std::string> names;
  for (const MinerTemplate& m : data.miners) {
    names.push_back(m.sprite);
    names.push_back(m.portrait);
    for (Pose p : {Pose::Idle, Pose::Run, Pose::Crawl, Pose::Strike, Pose::Death})
      for (int f = 0; f < MinerPoseFrames(p); ++f) names.push_back(MinerFrameSprite(m.sprite, p, f));
  }
  for (const auto& s : data.cardGradeBgSprites) names.push_back(s);
  for (const OreTemplate& t : data.stage.oreBlocks) names.insert(names.end(), t.sprites.begin(), t.sprites.end());
  names.insert(names.end(), data.stage.treasureChest.sprites.begin(), data.stage.treasureChest.sprites.end());
  names.insert(names.end(), data.stage.backdrops.begin(), data.stage.backdrops.end());
  for (const char* fx : {fx::kHome, fx::kShadow, fx::kGlow, fx::kSpark, fx::kChunk, fx::kDust, fx::kGradeGem})
    names.emplace_back(fx);
  // Flame frames are named by appending the number to the base name, starting at 0.
  for (int f = 0; f < fx::kFlameFrames; ++f) names.push_back(std::string(fx::kFlame) + std::to_string(f));
  for (const auto& l : SettingSettings::Load(AssetPath(kSettingSettingsFile)).languages) {
    names.push_back(l.icon);
    names.push_back(l.titleLogo);
  }
  for (const std::string& n : names) {
    const ui::SpriteImage* s = Art().Find(n);
    // A missing sprite has to stop the test because the next line reads through the pointer; an
    // invalid image is only noted and the loop goes on.
    ASSERT_NE(s, nullptr) << n;
    EXPECT_TRUE(s->Valid()) << n;
  }
}

TEST(GameArt, EveryRewardHasItsIcon) {
  // Rich texts show items by their own name ("<sprite name=ORE3>").
  std::vector<std::string> icons = ItemIconNames();
  // The list is one entry shorter than RWD_CNT. The size is checked separately because the loop
  // below sees only names that are in the list and could not notice an absent one.
  EXPECT_EQ(icons.size(), static_cast<std::size_t>(Enum::RWD_CNT - 1));
  for (const std::string& n : icons) EXPECT_TRUE(Art().Has(n)) << n;
}

// Every "sprite" value and every <sprite name=...> tag of the layout files.
void CollectSprites(const nlohmann::json& j, const std::string& where, std::set<std::pair<std::string, std::string>>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      // The file name is stored with the sprite, so a name used in two files is reported for both,
      // while repeats within one file collapse in the set. The value is still visited by the
      // recursion below, which looks for tags in it.
      if (it.key() == "sprite" && it.value().is_string()) out.insert({it.value().get<std::string>(), where});
      CollectSprites(it.value(), where, out);
    }
  } else if (j.is_array()) {
    for (const auto& e : j) CollectSprites(e, where, out);
  } else if (j.is_string()) {
    const std::string s = j.get<std::string>();
    const std::string open = "<sprite name=";
    // Searching again from one past the last match finds several tags in one string.
    for (std::size_t at = s.find(open); at != std::string::npos; at = s.find(open, at + 1)) {
      std::size_t end = s.find('>', at);
      // For "<sprite name=ORE3>" the opening text is 13 characters long and '>' is at 17, so 17 -
      // 0 - 13 = 4 characters are taken from position 13: "ORE3". A tag that is not closed is
      // passed over.
      if (end != std::string::npos) out.insert({s.substr(at + open.size(), end - at - open.size()), where});
    }
  }
}

TEST(GameArt, EverySpriteTheLayoutsNameExists) {
  std::set<std::pair<std::string, std::string>> used;
  for (const auto& e : std::filesystem::directory_iterator(DD_ASSET_DIR "/ui")) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    // The last two arguments make a malformed file throw, which fails the test, and allow comments
    // in the layout files.
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, true, true);
    CollectSprites(j, e.path().filename().string(), used);
  }
  for (const auto& [name, file] : used) EXPECT_TRUE(Art().Has(name)) << name << " in " << file;
}

TEST(GameArt, DamageStatesKindsAndGradesLookDifferent) {
  const GameData& data = GameData::Get();
  std::vector<const ui::SpriteImage*> larges;
  for (const OreTemplate& t : data.stage.oreBlocks) {
    // Each block lists its pictures by damage: index 0 is the large state, 1 the middle one and 2
    // the small one.
    const auto& l = Img(t.sprites[0]);
    const auto& m = Img(t.sprites[1]);
    const auto& s = Img(t.sprites[2]);
    EXPECT_FALSE(SameImage(l, m)) << t.sprites[0];
    EXPECT_FALSE(SameImage(m, s)) << t.sprites[1];
    // Blocks are shapes on a clear ground, not filled squares.
    EXPECT_EQ(l.At(0, 0).a, 0.0f) << t.sprites[0];
    // Kept so that the kinds can be compared with each other after the loop; the pointer refers to
    // the shared library's image, not to a local copy.
    larges.push_back(&l);
  }
  for (std::size_t i = 0; i < larges.size(); ++i)
    for (std::size_t j = i + 1; j < larges.size(); ++j) EXPECT_FALSE(SameImage(*larges[i], *larges[j])) << i << " " << j;
  const auto& chest = data.stage.treasureChest.sprites;
  EXPECT_FALSE(SameImage(Img(chest[0]), Img(chest[2])));

  // Two kinds of different grades wear different helmets; every kind has its own look.
  std::set<std::vector<std::uint8_t>> bodies;
  // Equal pixel data collapses to one entry in the set, so the sizes agree only if no two miners
  // look the same. The floors below are checked in the same way.
  for (const MinerTemplate& m : data.miners) bodies.insert(Img(m.sprite).rgba);
  EXPECT_EQ(bodies.size(), data.miners.size());
  std::set<std::vector<std::uint8_t>> floors;
  for (const auto& b : data.stage.backdrops) floors.insert(Img(b).rgba);
  EXPECT_EQ(floors.size(), data.stage.backdrops.size());
}

TEST(GameArt, PosesAreDistinctFrames) {
  const std::string body = GameData::Get().miners.front().sprite;
  // The return type is spelled out because a deduced one would drop the reference and copy the
  // image.
  auto frame = [&](Pose p, int f) -> const ui::SpriteImage& { return Img(MinerFrameSprite(body, p, f)); };
  // The plain body name, which the data uses, must show the same picture as the first idle frame.
  EXPECT_TRUE(SameImage(Img(body), frame(Pose::Idle, 0)));
  EXPECT_FALSE(SameImage(frame(Pose::Idle, 0), frame(Pose::Run, 0)));
  EXPECT_FALSE(SameImage(frame(Pose::Run, 0), frame(Pose::Run, 2)));
  EXPECT_FALSE(SameImage(frame(Pose::Run, 0), frame(Pose::Crawl, 0)));
  EXPECT_FALSE(SameImage(frame(Pose::Strike, 0), frame(Pose::Strike, 1)));
  EXPECT_FALSE(SameImage(frame(Pose::Idle, 0), frame(Pose::Death, 0)));
  // Frame numbers wrap round the pose's frames.
  EXPECT_EQ(MinerFrameSprite(body, Pose::Run, 5), MinerFrameSprite(body, Pose::Run, 1));
  // Frame 3 wraps back to 0, and the comparison with a literal also pins down how a frame name is
  // built: body, underscore, pose, number.
  EXPECT_EQ(MinerFrameSprite(body, Pose::Death, 3), body + "_death0");
}

}  // namespace
}  // namespace dd::game::view

// The game art: every sprite the data, the screens and the rich texts name exists, and the
// families are told apart (damage states, ore kinds, grades, poses).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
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

// Builds one sprite library from the built-in sprites and the game art, then checks it from two
// sides: names gathered from the game data, settings and layout files must exist in it, and
// pictures that players must tell apart must differ in their pixels. The library is made on the
// first call and shared by every test, which only read it. Lookups by `Img` stop a test at a
// missing name, while the existence checks ask the library directly so they can report the name
// themselves.
const ui::SpriteLibrary& Art() {
  static const ui::SpriteLibrary lib = [] {
    ui::SpriteLibrary l;
    ui::AddBuiltinSprites(l);
    RegisterGameArt(l);
    return l;
  }();
  return lib;
}

// Compares size and pixels but not the `smooth` flag, so two pictures that differ only in that
// flag count as the same.
bool SameImage(const ui::SpriteImage& a, const ui::SpriteImage& b) {
  return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

// Throws on a missing sprite, so the test fails with the name instead of following a null pointer.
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
    // Frame counts come from `MinerPoseFrames`, so frames added to a pose are covered at once. The
    // poses are written out, so a new pose must be added to this list.
    for (Pose p : {Pose::Idle, Pose::Run, Pose::Crawl, Pose::Strike, Pose::Death})
      for (int f = 0; f < MinerPoseFrames(p); ++f) names.push_back(MinerFrameSprite(m.sprite, p, f));
  }
  for (const auto& s : data.cardGradeBgSprites) names.push_back(s);
  for (const OreTemplate& t : data.stage.oreBlocks) names.insert(names.end(), t.sprites.begin(), t.sprites.end());
  names.insert(names.end(), data.stage.treasureChest.sprites.begin(), data.stage.treasureChest.sprites.end());
  names.insert(names.end(), data.stage.backdrops.begin(), data.stage.backdrops.end());
  for (const char* fx : {fx::kHome, fx::kShadow, fx::kGlow, fx::kSpark, fx::kChunk, fx::kDust, fx::kGradeGem})
    names.emplace_back(fx);
  for (int f = 0; f < fx::kFlameFrames; ++f) names.push_back(std::string(fx::kFlame) + std::to_string(f));
  // Each language in the settings file needs both an icon and a title logo in the art, so adding a
  // language means adding two sprites.
  for (const auto& l : SettingSettings::Load(AssetPath(kSettingSettingsFile)).languages) {
    names.push_back(l.icon);
    names.push_back(l.titleLogo);
  }
  for (const std::string& n : names) {
    const ui::SpriteImage* s = Art().Find(n);
    // Must be an assert: the next check follows the pointer.
    ASSERT_NE(s, nullptr) << n;
    EXPECT_TRUE(s->Valid()) << n;
  }
}

TEST(GameArt, EveryRewardHasItsIcon) {
  // Rich texts show items by their own name ("<sprite name=ORE3>").
  std::vector<std::string> icons = ItemIconNames();
  // The list holds one name fewer than `RWD_CNT`. Raising that count without adding an icon name
  // fails here, even though every listed icon exists.
  EXPECT_EQ(icons.size(), static_cast<std::size_t>(Enum::RWD_CNT - 1));
  for (const std::string& n : icons) EXPECT_TRUE(Art().Has(n)) << n;
}

// Every "sprite" value and every <sprite name=...> tag of the layout files.
void CollectSprites(const nlohmann::json& j, const std::string& where, std::set<std::pair<std::string, std::string>>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "sprite" && it.value().is_string()) out.insert({it.value().get<std::string>(), where});
      // Runs for every value, including one just taken as a sprite name, so tags inside ordinary
      // texts at any depth are found.
      CollectSprites(it.value(), where, out);
    }
  } else if (j.is_array()) {
    for (const auto& e : j) CollectSprites(e, where, out);
  } else if (j.is_string()) {
    const std::string s = j.get<std::string>();
    const std::string open = "<sprite name=";
    // In "<sprite name=ORE3>" the opening is 13 characters long and '>' stands at 17, so 17 - 0 -
    // 13 = 4 characters are taken: "ORE3". The search goes on one character further, so a text
    // with several tags gives them all, and a tag without '>' is passed over.
    for (std::size_t at = s.find(open); at != std::string::npos; at = s.find(open, at + 1)) {
      std::size_t end = s.find('>', at);
      if (end != std::string::npos) out.insert({s.substr(at + open.size(), end - at - open.size()), where});
    }
  }
}

TEST(GameArt, EverySpriteTheLayoutsNameExists) {
  std::set<std::pair<std::string, std::string>> used;
  // Only files directly in the folder are visited; layouts in subfolders would not be checked.
  for (const auto& e : std::filesystem::directory_iterator(DD_ASSET_DIR "/ui")) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    // The last two arguments make malformed JSON throw, which fails the test, and let the layouts
    // contain comments.
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, true, true);
    CollectSprites(j, e.path().filename().string(), used);
  }
  // Names are kept together with their file, so a sprite missing from two layouts is reported for
  // both.
  for (const auto& [name, file] : used) EXPECT_TRUE(Art().Has(name)) << name << " in " << file;
}

TEST(GameArt, DamageStatesKindsAndGradesLookDifferent) {
  const GameData& data = GameData::Get();
  std::vector<const ui::SpriteImage*> larges;
  for (const OreTemplate& t : data.stage.oreBlocks) {
    const auto& l = Img(t.sprites[0]);
    const auto& m = Img(t.sprites[1]);
    const auto& s = Img(t.sprites[2]);
    EXPECT_FALSE(SameImage(l, m)) << t.sprites[0];
    EXPECT_FALSE(SameImage(m, s)) << t.sprites[1];
    // Blocks are shapes on a clear ground, not filled squares.
    EXPECT_EQ(l.At(0, 0).a, 0.0f) << t.sprites[0];
    // The pointers are kept while more sprites are looked up, so the library must not move a
    // picture once it has handed it out.
    larges.push_back(&l);
  }
  // Starting `j` after `i` compares each pair once and no picture with itself: three kinds give
  // 0-1, 0-2 and 1-2.
  for (std::size_t i = 0; i < larges.size(); ++i)
    for (std::size_t j = i + 1; j < larges.size(); ++j) EXPECT_FALSE(SameImage(*larges[i], *larges[j])) << i << " " << j;
  const auto& chest = data.stage.treasureChest.sprites;
  EXPECT_FALSE(SameImage(Img(chest[0]), Img(chest[2])));

  // Two kinds of different grades wear different helmets; every kind has its own look.
  std::set<std::vector<std::uint8_t>> bodies;
  // Equal pixel data falls together in a set, so one shared look makes the set smaller than the
  // list of miners.
  for (const MinerTemplate& m : data.miners) bodies.insert(Img(m.sprite).rgba);
  EXPECT_EQ(bodies.size(), data.miners.size());
  std::set<std::vector<std::uint8_t>> floors;
  for (const auto& b : data.stage.backdrops) floors.insert(Img(b).rgba);
  EXPECT_EQ(floors.size(), data.stage.backdrops.size());
}

TEST(GameArt, PosesAreDistinctFrames) {
  const std::string body = GameData::Get().miners.front().sprite;
  auto frame = [&](Pose p, int f) -> const ui::SpriteImage& { return Img(MinerFrameSprite(body, p, f)); };
  // The plain body name and the first idle frame must be the same picture, so switching between
  // them shows no jump.
  EXPECT_TRUE(SameImage(Img(body), frame(Pose::Idle, 0)));
  EXPECT_FALSE(SameImage(frame(Pose::Idle, 0), frame(Pose::Run, 0)));
  // Frames 0 and 2 must differ; together with the wrap check below, where 5 gives 1, that fixes
  // the run at four frames.
  EXPECT_FALSE(SameImage(frame(Pose::Run, 0), frame(Pose::Run, 2)));
  EXPECT_FALSE(SameImage(frame(Pose::Run, 0), frame(Pose::Crawl, 0)));
  EXPECT_FALSE(SameImage(frame(Pose::Strike, 0), frame(Pose::Strike, 1)));
  EXPECT_FALSE(SameImage(frame(Pose::Idle, 0), frame(Pose::Death, 0)));
  // Frame numbers wrap round the pose's frames.
  EXPECT_EQ(MinerFrameSprite(body, Pose::Run, 5), MinerFrameSprite(body, Pose::Run, 1));
  // A caller may keep counting past the last frame and still get a name that exists.
  EXPECT_EQ(MinerFrameSprite(body, Pose::Death, 3), body + "_death0");
}

// Every ore has one icon, told apart by its outline as well as its colour (tin and silver are
// both pale), and every place that shows an ore count or an ore flying to it uses that icon.
TEST(GameArt, EachOreHasItsOwnIconEverywhere) {
  std::vector<std::string> ores;
  // The order matters: the index is the slot number used by the layouts below, so ORE1 is 0, ORE8
  // is 7 and CRISTAL is 8.
  for (int i = 1; i <= 8; ++i) ores.push_back("ORE" + std::to_string(i));
  ores.emplace_back("CRISTAL");
  auto mask = [](const ui::SpriteImage& img) {
    std::vector<bool> m(static_cast<std::size_t>(img.width * img.height));
    // Keeps only whether a pixel is more than half opaque, so colour can't help two icons pass as
    // different.
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) m[static_cast<std::size_t>(y * img.width + x)] = img.At(x, y).a > 0.5f;
    return m;
  };
  for (std::size_t a = 0; a < ores.size(); ++a)
    for (std::size_t b = a + 1; b < ores.size(); ++b) {
      const auto ma = mask(Img(ores[a])), mb = mask(Img(ores[b]));
      // The masks are compared index by index, so unequal sizes must stop the test here.
      ASSERT_EQ(ma.size(), mb.size());
      int both = 0, either = 0;
      for (std::size_t i = 0; i < ma.size(); ++i) {
        both += ma[i] && mb[i];
        either += ma[i] || mb[i];
      }
      // Shared pixels over pixels covered by either icon: 80 of 100 gives 0.8 and passes, 90 of
      // 100 gives 0.9 and fails. Two fully clear icons give 0/0, which is not below the limit and
      // so fails too.
      EXPECT_LT(static_cast<double>(both) / either, 0.85) << ores[a] << " and " << ores[b] << " share an outline";
    }
  // The resource bar and the effect that flies ore into it show the bag's icons, untinted.
  for (const auto& [file, prefix, count] : {std::tuple{"TopBars.json", "TopRscIcon", 9},
                                            std::tuple{"PopUps.json", "OreAttractionPtc", 9}}) {
    std::ifstream in(std::filesystem::path(DD_ASSET_DIR "/ui") / file);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    nlohmann::json j = nlohmann::json::parse(text, nullptr, true, true);
    int found = 0;
    // Held in a `std::function` because the lambda has to call itself by name.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
      if (n.is_object()) {
        if (auto name = n.find("name"); name != n.end() && name->is_string() &&
                                        name->get<std::string>().rfind(prefix, 0) == 0) {
          // "TopRscIcon4" gives 4 and so must show ORE5. Names with this prefix must go on with a
          // number from 0 to 8; anything else throws and fails the test.
          const int i = std::stoi(name->get<std::string>().substr(std::string(prefix).size()));
          // A widget without a sprite reads as an empty name and fails here instead of being
          // skipped.
          EXPECT_EQ(n.value("sprite", ""), ores.at(static_cast<std::size_t>(i))) << file << " " << *name;
          EXPECT_FALSE(n.contains("style") && n["style"].contains("tint")) << file << " " << *name << " is tinted";
          ++found;
        }
        for (const auto& [k, v] : n.items()) walk(v);
      } else if (n.is_array()) {
        for (const auto& v : n) walk(v);
      }
    };
    walk(j);
    // Without this count, a renamed or removed icon would never be visited and the test would
    // still pass.
    EXPECT_EQ(found, count) << file;
  }
}

}  // namespace
}  // namespace dd::game::view

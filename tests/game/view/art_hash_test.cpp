// Every sprite of the game art and every built-in icon, hashed pixel by pixel and compared with the hashes recorded in
// tests/game/view/data/art_hashes.txt: a change to how the art is made (made lazily, cached,
// rasterised faster) must leave every picture bit-identical.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "game/view/game_art.h"
#include "platform/ui/sprites.h"

namespace dd::game::view {
namespace {

namespace ui = platform::ui;

std::uint64_t HashImage(const ui::SpriteImage& img) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bit
  auto mix = [&h](std::uint64_t byte) {
    h ^= byte;
    h *= 1099511628211ull;
  };
  for (int v : {img.width, img.height, img.smooth ? 1 : 0})
    for (int i = 0; i < 4; ++i) mix((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xffu);
  for (std::uint8_t b : img.rgba) mix(b);
  return h;
}

std::string HashFile() { return std::string(DD_TEST_DATA_DIR) + "/game/view/data/art_hashes.txt"; }

TEST(ArtHash, EverySpriteMatchesItsRecordedHash) {
  ui::SpriteLibrary lib;
  ui::AddBuiltinSprites(lib);
  RegisterGameArt(lib);
  std::map<std::string, std::uint64_t> actual;
  for (const std::string& name : lib.Names()) {
    const ui::SpriteImage* img = lib.Find(name);
    ASSERT_NE(img, nullptr) << name;
    actual[name] = HashImage(*img);
  }
  if (std::getenv("DD_RECORD_ART_HASHES") != nullptr) {
    std::ofstream out(HashFile());
    for (const auto& [name, h] : actual) out << name << ' ' << std::hex << h << '\n';
    GTEST_SKIP() << "recorded " << actual.size() << " hashes";
  }
  std::ifstream in(HashFile());
  ASSERT_TRUE(in) << HashFile();
  std::map<std::string, std::uint64_t> recorded;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string name;
    std::uint64_t h = 0;
    if (ls >> name >> std::hex >> h) recorded[name] = h;
  }
  ASSERT_EQ(recorded.size(), actual.size());
  for (const auto& [name, h] : recorded) {
    auto it = actual.find(name);
    ASSERT_NE(it, actual.end()) << "sprite gone: " << name;
    EXPECT_EQ(it->second, h) << "sprite changed: " << name;
  }
}

}  // namespace
}  // namespace dd::game::view

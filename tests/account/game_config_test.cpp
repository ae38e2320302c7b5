// The game configuration record: defaults, reading the file, problems in it.
#include "account/game_config.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace dd::account {
namespace {

// Pins down what a GameConfig holds when it is new, when test mode is switched on, when its text
// is damaged and when it is read from a file. Parsing hands back a record either way, so the tests
// count captured warnings to tell a problem from a clean read.
TEST(GameConfig, DefaultsOfANewRecord) {
  GameConfig c;
  EXPECT_FALSE(c.H5TestMode);
  EXPECT_EQ(c.productId, 0);
  EXPECT_EQ(c.GameName, "");
  EXPECT_EQ(c.Version, "1.0.0");
  EXPECT_EQ(c.BundleVersionCode, 1);
  EXPECT_FALSE(c.IapTest);
  EXPECT_FALSE(c.IapModel);
}

TEST(GameConfig, TestModeSelectsTheTestProductAndAddress) {
  GameConfig c = GameConfig::Parse(R"({"productId": 7, "testProductId": 9, "h5TssUrl": "https://live/",
                                       "testh5TssUrl": "https://test/", "IapTestProductIdOther": "t.gems",
                                       "IapTestProductIdAndroid": "a.gems"})");
  EXPECT_EQ(c.ProductId(), 7);
  EXPECT_EQ(c.H5TssUrl(), "https://live/");
  // Set after parsing: the accessors choose at each call, so the same record gives product 7
  // before this line and 9 after it.
  c.H5TestMode = true;
  EXPECT_EQ(c.ProductId(), 9);
  EXPECT_EQ(c.H5TssUrl(), "https://test/");
  EXPECT_EQ(c.IapTestProductID(), "t.gems") << "the desktop is not Android";
}

TEST(GameConfig, ProblemsInTheTextKeepDefaultsWithAWarning) {
  struct Case {
    const char* what;
    const char* text;
    int warnings;
    std::int32_t productId;
    std::string gameName;
  };
  // 4294967296 is 2^32 and would become 0 if cut to 32 bits, the same as the default, so only the
  // warning count shows that it was refused. Its second warning is for the numeric GameName.
  const Case cases[] = {
      {"unknown members are ignored", R"({"productId": 5, "GameName": "G", "colour": "red"})", 0, 5, "G"},
      {"wrong type keeps that member's default", R"({"productId": "5", "GameName": "G"})", 1, 0, "G"},
      {"out of 32-bit range", R"({"productId": 4294967296, "GameName": 3})", 2, 0, ""},
      {"not JSON", R"({"productId": 5,)", 1, 0, ""},
      {"not an object", R"([1, 2])", 1, 0, ""},
  };
  for (const auto& c : cases) {
    // Created inside the loop so that each case counts its warnings from zero.
    platform::LogCapture capture(platform::LogLevel::Warning);
    GameConfig g = GameConfig::Parse(c.text);
    EXPECT_EQ(capture.Count(platform::LogLevel::Warning), c.warnings) << c.what;
    EXPECT_EQ(g.productId, c.productId) << c.what;
    EXPECT_EQ(g.GameName, c.gameName) << c.what;
    EXPECT_EQ(g.Version, "1.0.0") << c.what;
  }
}

TEST(GameConfig, FilesAndTheProcessRecord) {
  platform::LogCapture capture(platform::LogLevel::Warning);
  GameConfig missing = GameConfig::LoadFile("/nonexistent/game_config.json");
  EXPECT_EQ(missing.BundleVersionCode, 1);
  EXPECT_EQ(capture.Count(platform::LogLevel::Warning), 1);

  // The shipped file reads without a problem.
  GameConfig shipped = GameConfig::LoadFile(GameConfig::DefaultPath());
  // Still the one warning from the missing file, so the shipped file added none.
  EXPECT_EQ(capture.Count(platform::LogLevel::Warning), 1);
  EXPECT_NE(shipped.ProductId(), 0);
  // No service address ships: the game starts its own embedded services.
  EXPECT_TRUE(shipped.H5TssUrl().empty());
  EXPECT_FALSE(shipped.GameName.empty());

  GameConfig::SetCurrent(shipped);
  EXPECT_EQ(GameConfig::Current().GameName, shipped.GameName);
  // The current record belongs to the whole process; a default one is put back so that later tests
  // do not see the shipped values.
  GameConfig::SetCurrent(GameConfig{});
}

}  // namespace
}  // namespace dd::account

// Game data files with numbers the JSON reader cannot hold: refused as a game data error that
// names the file and the member, never an escaping exception.
#include <gtest/gtest.h>

#include <string>

#include "game/assets.h"
#include "game/game_data.h"

using namespace dd::game;

namespace {
std::string Shipped(const char* file) { return *ReadTextFile(AssetDir() / "data" / file); }

// The shipped text with the first `"member": <number>` given another number.
std::string WithNumber(std::string text, const std::string& member, const std::string& number) {
  const std::string key = "\"" + member + "\":";
  std::size_t at = text.find(key);
  EXPECT_NE(at, std::string::npos) << member;
  std::size_t start = text.find_first_of("-0123456789", at + key.size());
  std::size_t end = text.find_first_not_of("-+.eE0123456789", start);
  return text.replace(start, end - start, number);
}
}  // namespace

TEST(GameDataFaults, NumbersBeyondTheReaderNameTheFileAndMember) {
  const std::string huge = "1" + std::string(400, '0');  // an integer past 64 bits, and past a double
  struct Case {
    bool miners;
    const char* member;
    std::string number;
    const char* expected;
  };
  for (const Case& c : {Case{true, "attackVal", "1e400", "miners.json: .miners[0].attackVal is a number out of range"},
                        Case{true, "attackVal", huge, "miners.json: .miners[0].attackVal is a number out of range"},
                        Case{false, "treasureChestSpawnDefPer", "-1e400", "stages.json: .treasureChestSpawnDefPer is a number out of range"},
                        Case{true, "attackVal", "18446744073709551615", "miners.json: .miners[0].attackVal must be between"},
                        Case{true, "attackVal", "123456789012345678901234567890", "miners.json: .miners[0].attackVal must be a whole number"}}) {
    std::string miners = Shipped("miners.json"), stages = Shipped("stages.json");
    (c.miners ? miners : stages) = WithNumber(c.miners ? miners : stages, c.member, c.number);
    try {
      GameData::Parse(miners, stages);
      ADD_FAILURE() << c.number << " was accepted";
    } catch (const GameDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("game data ", 0), 0u) << e.what();
    }
  }
  // Inside an array the place is the element's.
  std::string stages = Shipped("stages.json");
  const std::size_t prices = stages.find("\"unlockPrices\"");
  const std::size_t second = stages.find(',', stages.find('[', prices)) + 1;
  stages.insert(second, " 1e999,");
  try {
    GameData::Parse(Shipped("miners.json"), stages);
    ADD_FAILURE() << "accepted";
  } catch (const GameDataError& e) {
    EXPECT_NE(std::string(e.what()).find("stages.json: .unlockPrices[1] is a number out of range"), std::string::npos)
        << e.what();
  }
}

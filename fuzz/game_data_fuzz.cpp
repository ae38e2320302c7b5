// libFuzzer target for the game data files: each input is read as miners.json (with the shipped
// stages.json) and as stages.json (with the shipped miners.json). Bad input must end as a
// GameDataError that names the file; nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/game_data.h"

namespace {

void Read(const std::string& miners, const std::string& stages) {
  try {
    dd::game::GameData d = dd::game::GameData::Parse(miners, stages);
    // An accepted file gives usable tables.
    if (d.miners.empty()) std::abort();
  } catch (const dd::game::GameDataError& e) {
    if (std::string(e.what()).rfind("game data ", 0) != 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dd::fuzz::Quiet();
  static const std::string miners = dd::fuzz::SourceFile("assets/data/miners.json");
  static const std::string stages = dd::fuzz::SourceFile("assets/data/stages.json");
  const std::string text = dd::fuzz::Text(data, size);
  Read(text, stages);
  Read(miners, text);
  return 0;
}

// libFuzzer target for the string table files: any bytes are added as one file of the table,
// after the shipped English file, and every key then looks up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/localization.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dd::fuzz::Quiet();
  static const std::string shipped = dd::fuzz::SourceFile("assets/strings/en/game_core.json");
  dd::game::StringTable table;
  table.AddJson(shipped, "game_core.json");
  const std::size_t before = table.Size();
  std::vector<std::string> problems;
  const bool read = table.AddJson(dd::fuzz::Text(data, size), "fuzz.json", &problems);
  if (!read && (table.Size() != before || problems.empty())) std::abort();  // a refused file adds nothing
  for (const std::string& key : table.Keys())
    if (table.Find(key) == nullptr) std::abort();
  (void)table.Get("no such key");
  return 0;
}

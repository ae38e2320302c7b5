// libFuzzer target for the data-option decoder: any bytes stand as the stored value of an option
// (Base64 of the record's JSON), are loaded, and are written back once the option changes. An
// unreadable value must leave the defaults and keep the stored bytes untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/data_manager.h"
#include "framework/player.h"
#include "framework/prefs_gateway.h"
#include "fuzz/fuzz_support.h"
#include "platform/settings_store.h"

namespace {

// A record of the shapes options hold: a number, a text, a flag and a list.
struct Sample {
  static constexpr std::string_view kTypeName = "dd.fuzz.Sample";
  int count = 7;
  std::string note = "fresh";
  bool on = false;
  std::vector<std::int64_t> stamps;
  bool operator==(const Sample&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Sample, count, note, on, stamps)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dd;
  fuzz::Quiet();
  const std::string stored = fuzz::Text(data, size);
  platform::MemorySettingsStore store;
  framework::StorePrefsGateway prefs(store);
  framework::SPlayer player;
  player.SetPrefs(&prefs);
  const std::string key = std::string(framework::SDataManager::SaveKey) + std::string(Sample::kTypeName);
  store.SetString(key, stored);
  auto& option = player.dataManager().GetOption<Sample>();
  if (option.keepsUnreadableValue()) {
    if (!(option.data == Sample{})) std::abort();
    option.SaveNow();
    if (store.GetString(key) != stored) std::abort();
  }
  option.SetDirty();
  option.SaveNow();
  // What was written reads back as the same record.
  framework::SPlayer other;
  other.SetPrefs(&prefs);
  auto& again = other.dataManager().GetOption<Sample>();
  if (again.keepsUnreadableValue() || !(again.data == option.data)) std::abort();
  return 0;
}

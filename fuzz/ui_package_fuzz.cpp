// libFuzzer target for the UI package loader: any bytes are loaded as a package (whose
// references may reach the shipped packages); an accepted package has every component built
// into a scene and its node names listed. A refused package must leave the colour names as
// they were. Nothing may crash, hang, or take memory beyond the loader's bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/ui/colors.h"
#include "platform/ui/package.h"
#include "platform/wall_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dd::platform;
  dd::fuzz::Quiet();
  ui::ResetColorNames();
  ui::PackageLibrary lib(std::string(DD_SOURCE_DIR) + "/assets/ui");
  const ui::Package* pkg = lib.LoadFromText("Fuzz", dd::fuzz::Text(data, size));
  if (pkg == nullptr) {
    if (lib.LastError().empty()) std::abort();
    // "Fuzz" is a name no shipped package registers; a refused file must not have added it.
    if (ui::ParseColor("fuzz")) std::abort();
    return 0;
  }
  Random random(1);
  ManualWallClock clock;
  MemorySettingsStore store;
  World world(WorldServices{&random, &clock, &store, nullptr});
  for (const std::string& res : pkg->ComponentNames()) {
    (void)lib.NodeNames("Fuzz", res);
    if (GameObject* obj = lib.CreateComponent(world, "Fuzz", res)) world.Destroy(*obj);
  }
  ui::ResetColorNames();
  return 0;
}

// Offline seconds of this launch, taken once and kept on a persistent object.
#include "game/save/launch_offline_time.h"

#include <string>

#include "game/save/records.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"

namespace dd::game {

std::int64_t LaunchOfflineSeconds(platform::World& world) {
  platform::GameObject* obj = world.FindAny(kLaunchOfflineTimeObject);
  LaunchOfflineTime* kept = obj ? obj->GetComponent<LaunchOfflineTime>() : nullptr;
  if (kept == nullptr) {
    platform::GameObject& o = world.CreateObject(kLaunchOfflineTimeObject);
    world.DontDestroyOnLoad(o);
    kept = &o.AddComponent<LaunchOfflineTime>();
    std::int64_t passed = AutoMiningDB::GetPassedSecData(world.settings(), world.wallClock().UnixSeconds());
    platform::SettingsStore& store = world.settings();
    if (passed < 0) {
      // The device clock was set back since the last save: no time counts as passed.
      platform::Logger::Get().Warning(
          "save", "the clock is " + std::to_string(-passed) + " s behind the last save; no offline time is counted");
      kept->behindSeconds = -passed;
      kept->tellClockBehind = !store.HasKey(kClockBehindToldKey);
      if (kept->tellClockBehind) store.SetInt(kClockBehindToldKey, 1);
      passed = 0;
    } else if (store.HasKey(kClockBehindToldKey)) {
      store.DeleteKey(kClockBehindToldKey);
    }
    kept->seconds = passed;
    kept->sceneLoad = world.SceneLoadCount();
  }
  return kept->sceneLoad == world.SceneLoadCount() ? kept->seconds : 0;
}

}  // namespace dd::game

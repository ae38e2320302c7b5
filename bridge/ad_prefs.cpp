// The ad records' gateway: an explicit one, the player's, or an in-memory stand-in.
#include "bridge/ad_prefs.h"

#include <atomic>

#include "framework/player.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace dd::bridge {

namespace {

// Not owned: a gateway given to Use must live until it is replaced.
std::atomic<framework::PrefsGateway*> gUsed{nullptr};

framework::PrefsGateway& InMemory() {
  static platform::MemorySettingsStore store;
  static framework::StorePrefsGateway gateway{store};
  static std::atomic<bool> warned{false};
  // exchange answers the previous value, so only the first caller warns.
  if (!warned.exchange(true))
    platform::Logger::Get().Warning("SdkAd", "no settings gateway yet: ad records are kept in memory only");
  return gateway;
}

}  // namespace

framework::PrefsGateway& AdPrefs::Get() {
  // Chosen anew on each call, so records go to the player's gateway once it is connected; those
  // already in memory are not copied over.
  if (framework::PrefsGateway* used = gUsed.load()) return *used;
  if (framework::PrefsGateway* player = framework::SPlayer::instance().Prefs()) return *player;
  return InMemory();
}

void AdPrefs::Use(framework::PrefsGateway* gateway) { gUsed.store(gateway); }

}  // namespace dd::bridge

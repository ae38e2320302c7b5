// Service locator for the counted-item record's bonuses and screen refreshes.
#include "game/save/status_hooks.h"

namespace dd::game {

namespace {
// Answers with no bonus and refreshes nothing; stands in until the game hub installs its own.
StatusHooks& NullHooks() {
  static StatusHooks hooks;
  return hooks;
}

StatusHooks* installed = nullptr;
}  // namespace

StatusHooks& StatusHooks::Get() { return installed ? *installed : NullHooks(); }

void StatusHooks::Provide(StatusHooks* hooks) { installed = hooks; }

}  // namespace dd::game

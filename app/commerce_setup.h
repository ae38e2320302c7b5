// Connects the commerce side to the shell: the payment client's hooks (the reward pop-up, the
// save, the dialogs, the login gate), the account client's wallet and poll hooks, the store
// in store mode, and the shop and mail buttons of the home screen.
#pragma once

#include "app/embedded_services.h"
#include "game/game_hub.h"
#include "platform/scene.h"

namespace dd::app {

void ConnectCommerce(platform::World& world, const ShellServices& services);
// What the bootstrap object asks of the payment client as it wakes (the catalogue and the
// rating-guide switches); set before that object is made.
void ConnectBootRequests();
// The home screen's shop and mail buttons (once the game scene exists).
void AddCommerceButtons(platform::World& world);
// The gold-coin setter's changes go up to the service as the balance.
void AttachCommerce(game::GM& gm);

}  // namespace dd::app

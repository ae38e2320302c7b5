// Waiting for the services' answers during script steps.
#include "app/script_settle.h"

#include <chrono>
#include <thread>
#include <typeinfo>

#include "account/account_dialogs.h"
#include "account/login_net_manager.h"
#include "bridge/loom.h"
#include "framework/dialog.h"

namespace dd::app {

namespace ui = platform::ui;

bool RequestsPending() {
  const account::LoginNetManager* client = account::LoginNetManager::Instance();
  // The start's loading screen stays until the catalogue's answer has arrived and it closed.
  const framework::SDialog* loading = framework::SDialogManager::instance().GetDialog(typeid(account::NetLoadingDialog));
  return bridge::Loom::RunningJobs() > 0 || (client != nullptr && client->isRequesting()) || loading != nullptr;
}

void SettleRequests(platform::sdl::App& app, const ui::ScriptStep& step) {
  if (step.kind != ui::ScriptStep::Kind::Wait && step.kind != ui::ScriptStep::Kind::Frames) return;
  ui::Script frame;
  frame.steps.push_back({ui::ScriptStep::Kind::Frames, "", 0.0, 1, ui::Key::Other, 0});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool waited = false;
  while (RequestsPending() && std::chrono::steady_clock::now() < deadline) {
    waited = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (app.RunScript(frame, {}).quit) return;
  }
  // What the answers started (notices, closing dialogs) then has the step's own time.
  if (waited) {
    ui::Script again;
    again.steps.push_back(step);
    (void)app.RunScript(again, {});
  }
}

}  // namespace dd::app

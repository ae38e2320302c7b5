// Builds the time pieces' widgets from the layout package TimePiece and joins their manager to
// the game scene's hub and events.
#include "progression/time_piece_screen.h"

#include <cmath>
#include <numbers>

#include "game/game_hub.h"
#include "game/presentation_screens.h"
#include "platform/sprite.h"
#include "platform/ui/tween.h"
#include "platform/ui/widgets.h"
#include "progression/progression_screens.h"
#include "progression/time_piece_manager.h"

namespace dd::game {

namespace {

namespace tui = time_piece_ui;
namespace ui = platform::ui;
using platform::GameObject;
using platform::World;

// Creates the time-piece window, its menu entry and the HUD switch from layout objects, animates
// the switch's icons, and connects the manager to the hub. BuildTimePieces makes the widgets first
// and adds the manager component after them. AttachTimePieces finds the manager by its object
// name, so that object must exist by then, and turns the hub's events into calls on it. The icon
// loops stand still until Restart is called, and Update moves them from then until Pause.
constexpr const char* kPackage = "TimePiece";
// How far the pulse grows and how long each loop takes.
constexpr float kPulseAmplitude = 0.08f;
constexpr double kPulseSeconds = 0.8;
constexpr double kRingTurnSeconds = 2.0;
constexpr double kIconTurnSeconds = 1.2;

// Accepts null so that the result of FindDescendant can be passed straight in; an icon absent from
// the layout gets no loop.
void AddLoop(GameObject* o, IconLoopTween::Kind kind, double period) {
  if (o == nullptr) return;
  auto& t = o->AddComponent<IconLoopTween>();
  t.kind = kind;
  t.period = period;
}

void BuildWindow(World& w) {
  GameObject* window = CreateScreen(w, kPackage, tui::kWindow);
  if (window == nullptr) return;
  auto& tween = window->AddComponent<platform::OneShotAnimation>();
  tween.duration = tui::kWindowTweenSeconds;
  tween.hideWhenDone = false;
  if (GameObject* ptc = window->FindDescendant(tui::kChargePtc)) {
    auto& p = ptc->AddComponent<platform::OneShotAnimation>();
    p.duration = tui::kChargePtcSeconds;
  }
  GameObject* o = window->FindDescendant(tui::kRows);
  if (auto* rows = o ? o->GetComponent<ui::List>() : nullptr)
    for (const auto& d : TimePieceManager::RowDefs())
      if (GameObject* row = rows->AddItem()) row->SetName(d.rowName);
  window->SetActive(false);

  // The menu entry (on the window itself when the scene has no menu), with its alert dot.
  GameObject* menu = w.FindAny(progression_ui::kMenuPopUp);
  GameObject& entry = ui::CreateWidget<ui::Button>(w, tui::kMenuBtn, menu ? menu : window).gameObject();
  if (GameObject* dot = CreateScreen(w, "Progression", "AlertDot", &entry)) {
    dot->SetName(tui::kAlertRedDot);
    dot->SetActive(false);
  }
}

void BuildActiveButton(World& w) {
  GameObject* btn = CreateScreen(w, kPackage, tui::kActiveBtn, w.FindAny(tui::kRunHud));
  if (btn == nullptr) return;
  AddLoop(btn, IconLoopTween::Kind::Pulse, kPulseSeconds);
  AddLoop(btn->FindDescendant(tui::kIconRing), IconLoopTween::Kind::Turn, kRingTurnSeconds);
  AddLoop(btn->FindDescendant(tui::kIcon), IconLoopTween::Kind::Turn, kIconTurnSeconds);
  btn->SetActive(false);
}

// Gives an empty handle when no object has this name, so the caller has to test Get() before use.
template <typename T>
platform::Handle<T> ManagerHandle(const World& w, const char* name) {
  GameObject* o = w.FindAny(name);
  return o ? o->GetComponentHandle<T>() : platform::Handle<T>{};
}

}  // namespace

// ---- IconLoopTween ----

void IconLoopTween::Restart() {
  // A loop that is switched on again begins at phase 0 and does not resume in the middle of a
  // turn.
  playing_ = true;
  phase_ = 0.0;
  Write(1.0f);
}

void IconLoopTween::Pause() {
  playing_ = false;
  // Without this write, an icon stopped in mid-turn would stay narrow or mirrored. The phase is
  // left as it is, since Restart clears it.
  Write(1.0f);
}

void IconLoopTween::Update() {
  if (!playing_ || period <= 0.0) return;
  // Dropping whole loops keeps phase_ below 1, so the sine and cosine lose no precision in a long
  // run. With a period of 2 s, 0.5 s of game time adds 0.25, where the turn's cosine is 0 and the
  // icon is seen edge-on.
  phase_ = std::fmod(phase_ + world().Time().deltaTime / period, 1.0);
  const double angle = 2.0 * std::numbers::pi * phase_;
  // The pulse swings between 0.92 and 1.08 of full size. The turn goes from 1 to -1 and back, so
  // the icon is mirrored for the middle half of its loop.
  if (kind == Kind::Pulse) Write(1.0f + kPulseAmplitude * static_cast<float>(std::sin(angle)));
  else Write(static_cast<float>(std::cos(angle)));
}

void IconLoopTween::Write(float v) {
  ui::WriteProperty(gameObject(), kind == Kind::Pulse ? ui::TweenProperty::Scale : ui::TweenProperty::ScaleX, v);
}

// ---- building and joining ----

void BuildTimePieceWidgets(World& world) {
  BuildWindow(world);
  BuildActiveButton(world);
}

void BuildTimePieces(World& world) {
  BuildTimePieceWidgets(world);
  world.CreateObject("TimePieceManager").AddComponent<TimePieceManager>();
}

void AttachTimePieces(GM& gm) {
  gm.tpm = ManagerHandle<TimePieceManager>(gm.world(), "TimePieceManager");
  TimePieceManager* tpm = gm.tpm.Get();
  // With no manager in the scene nothing is subscribed, and gm.tpm stays an empty handle that
  // other users of the hub must test.
  if (tpm == nullptr) return;
  // Each subscription lives as long as the manager and reaches it through a handle.
  auto h = gm.tpm;
  gm.events.runStarted.Subscribe(*tpm, [h](const RunStart&) {
    if (auto* m = h.Get()) m->OnRunStarted();
  });
  // The core has set the time scale to 0 (pause) or 1 (continue) before it tells us.
  gm.events.runPaused.Subscribe(*tpm, [h] {
    if (auto* m = h.Get()) m->OnRunPaused();
  });
  gm.events.runContinued.Subscribe(*tpm, [h] {
    if (auto* m = h.Get()) m->OnRunContinued();
  });
  gm.events.runEnded.Subscribe(*tpm, [h](const RunEnd&) {
    if (auto* m = h.Get()) m->OnRunEnded();
  });
  gm.events.gameSecond.Subscribe(*tpm, [h] {
    if (auto* m = h.Get()) m->SetTimer();
  });
  gm.events.collectLiveState.Subscribe(*tpm, [h](DB& db) {
    if (auto* m = h.Get()) m->WriteStorageInto(db);
  });
  gm.events.sceneReloading.Subscribe(*tpm, [h] {
    if (auto* m = h.Get()) m->OnSceneReloading();
  });
}

}  // namespace dd::game

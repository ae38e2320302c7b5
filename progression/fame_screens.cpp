// Builds the fame screens from the layout package Fame and wires the fame manager into the game
// scene.
#include "progression/fame_screens.h"

#include "game/game_hub.h"
#include "game/presentation_screens.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/auto_mining_manager.h"
#include "progression/fame_manager.h"

namespace dd::game {

namespace {

namespace fui = fame_ui;
namespace ui = platform::ui;
using platform::GameObject;
using platform::World;

GameObject* Window(World& w, const char* name) {
  GameObject* o = CreateScreen(w, fui::kPackage, name);
  if (o == nullptr) return nullptr;
  auto& tween = o->AddComponent<platform::OneShotAnimation>();
  tween.duration = fui::kWindowTweenSeconds;
  tween.hideWhenDone = false;
  o->SetActive(false);
  return o;
}

}  // namespace

void BuildFameWidgets(World& w) {
  GameObject* window = Window(w, fui::kFameWindow);
  if (window == nullptr) return;
  if (GameObject* o = window->FindDescendant(fui::kMissionRows))
    if (auto* rows = o->GetComponent<ui::List>())
      for (int i = 0; i < kMissionCnt; ++i)
        if (GameObject* row = rows->AddItem()) row->SetName(fui::MissionRowName(i));
  if (GameObject* panel = CreateScreen(w, fui::kPackage, fui::kFameLevelUpPopUp)) panel->SetActive(false);

  // The menu entry (on the window when the scene has no menu) with its alert dot.
  GameObject* menu = w.FindAny(presentation_ui::kMenuPopUp);
  GameObject& entry = ui::CreateWidget<ui::Button>(w, fui::kMenuFameBtn, menu ? menu : window).gameObject();
  if (GameObject* dot = CreateScreen(w, fui::kPackage, "FameAlertDot", &entry)) {
    dot->SetName(fui::kFameAlertRedDot);
    dot->SetActive(false);
  }
}

void AttachFame(GM& gm) {
  GameObject* o = gm.world().FindAny("FameManager");
  gm.fm = o ? o->GetComponentHandle<FameManager>() : platform::Handle<FameManager>{};
  FameManager* fm = gm.fm.Get();
  if (fm == nullptr) return;
  // Every subscription lives as long as the fame manager and reaches it through its handle.
  const platform::Handle<FameManager> h = gm.fm;
  gm.events.oreBroken.Subscribe(*fm, [h](const OreBroken& b) {
    if (auto* m = h.Get())
      m->AddMissionExp(b.treasureChest ? Enum::MISSION::MINING_CHEST_CNT : Enum::MISSION::MINING_ORE_CNT);
  });
  gm.events.upgradeBought.Subscribe(*fm, [h](const UpgradeFormat&) {
    if (auto* m = h.Get()) m->AddMissionExp(Enum::MISSION::UPGRADE_CNT);
  });
  gm.events.runEnded.Subscribe(*fm, [h](const RunEnd& end) {
    auto* m = h.Get();
    if (m == nullptr) return;
    // A normal run that ran out of time is a stage clear; a given-up or failed run counts nothing.
    if (end.reason == RunEndReason::TimeOver && !end.challenge) m->AddMissionExp(Enum::MISSION::STAGE_CLEAR_CNT);
    if (end.reason == RunEndReason::ChallengeCleared) m->AddMissionExp(Enum::MISSION::CHALLENGE_CLEAR_CNT);
  });
  gm.events.gameSecond.Subscribe(*fm, [h] {
    if (auto* m = h.Get()) m->OnGameSecond();
  });
  gm.events.realSecond.Subscribe(*fm, [h] {
    if (auto* m = h.Get()) m->SetFameSupplyTimer();
  });
  gm.events.itemsChanged.Subscribe(*fm, [h] {
    if (auto* m = h.Get()) m->UpdateAlertRedDot();
  });
  gm.events.fameInfoRequested.Subscribe(*fm, [h] {
    if (auto* m = h.Get()) m->ShowNextLevelFromHiring();
  });
  gm.queries.hiringOdds.Provide(*fm, [h](int extraLv) -> std::optional<std::array<int, kGradeCnt>> {
    if (auto* m = h.Get()) return m->GetRandomGradeArrByFame(extraLv);
    return std::nullopt;
  });
  // Automatic mining's caps grow with the fame level.
  if (AutoMiningManager* amm = gm.amm.Get()) {
    fm->levelUp.Subscribe(*amm, [a = gm.amm](int) {
      if (auto* m = a.Get()) {
        m->UpdateData();
        m->UpdateUI();
      }
    });
  }
}

}  // namespace dd::game

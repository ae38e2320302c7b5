// Builds the progression screens from the layout package Progression and wires their managers
// into the game scene.
#include "progression/progression_screens.h"

#include <string>
#include <vector>

#include "game/game_hub.h"
#include "game/localize_hook.h"
#include "game/presentation_screens.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/alchemy_screens.h"
#include "progression/auto_mining_manager.h"
#include "progression/away_report.h"
#include "progression/bless_screens.h"
#include "progression/fame_manager.h"
#include "progression/fame_screens.h"
#include "progression/reborn_manager.h"
#include "progression/shop_screens.h"
#include "progression/time_piece_screen.h"
#include "progression/skill_controller.h"
#include "progression/skill_manager.h"
#include "progression/skill_screens.h"
#include "progression/stats_screen.h"
#include "progression/upgrade_manager.h"

namespace dd::game {

namespace {

namespace pui = progression_ui;
namespace ui = platform::ui;
using platform::GameObject;
using platform::World;

constexpr const char* kPackage = "Progression";

// Gives a row made from the shared template its title: the localised text of `key`, looked up
// when the scene starts (the text lookup is in place by then).
class RowTitle : public platform::Component {
 public:
  std::string key;

 protected:
  void Start() override {
    if (GameObject* o = gameObject().FindChild(pui::kTitleTxt))
      if (auto* t = o->GetComponent<ui::Text>()) t->SetText(Localize(key));
  }
};

// A window from the layout that starts hidden and restarts its opening tween when shown.
GameObject* Window(World& w, const char* name, double tweenSeconds) {
  GameObject* o = CreateScreen(w, kPackage, name);
  if (o == nullptr) return nullptr;
  auto& tween = o->AddComponent<platform::OneShotAnimation>();
  tween.duration = tweenSeconds;
  tween.hideWhenDone = false;
  o->SetActive(false);
  return o;
}

// An entry of the menu pop-up (or of the window when the scene has no menu); the scene places
// it on the menu's board.
GameObject& MenuEntry(World& w, const char* name, GameObject& fallback) {
  GameObject* menu = w.FindAny(pui::kMenuPopUp);
  return ui::CreateWidget<ui::Button>(w, name, menu ? menu : &fallback).gameObject();
}

void Dot(World& w, const char* name, GameObject& parent) {
  if (GameObject* dot = CreateScreen(w, kPackage, "AlertDot", &parent)) {
    dot->SetName(name);
    dot->SetActive(false);
  }
}

// Rows made from the list's template, named as the managers look them up.
template <typename Names>
void Rows(GameObject& window, const char* list, const Names& names) {
  GameObject* o = window.FindDescendant(list);
  auto* rows = o ? o->GetComponent<ui::List>() : nullptr;
  if (rows == nullptr) return;
  for (const std::string& name : names)
    if (GameObject* row = rows->AddItem()) row->SetName(name);
}

// A window of upgrade rows: the rows of `defs` made from the list `list`'s template under their
// names, each with its localised title.
template <typename Defs>
GameObject* UpgradeWindow(World& w, const char* name, const char* list, const Defs& defs) {
  GameObject* window = Window(w, name, pui::kWindowTweenSeconds);
  if (window == nullptr) return nullptr;
  std::vector<std::string> names;
  for (const auto& d : defs) names.emplace_back(d.rowName);
  Rows(*window, list, names);
  for (const auto& d : defs)
    if (GameObject* o = window->FindDescendant(d.rowName)) o->AddComponent<RowTitle>().key = d.titleKey;
  return window;
}

void BuildUpgradeScreen(World& w) {
  GameObject* window = UpgradeWindow(w, pui::kUpgradeWindow, "UpgradeRows", UpgradeManager::RowDefs());
  if (window == nullptr) return;
  Dot(w, pui::kUpgradeAlertRedDot, MenuEntry(w, pui::kMenuUpgradeBtn, *window));
}

void BuildAutoMiningScreen(World& w) {
  GameObject* window = Window(w, pui::kAutoMiningWindow, pui::kWindowTweenSeconds);
  if (window == nullptr) return;
  std::vector<std::string> names;
  for (int i = 0; i < AutoMiningManager::kRowCnt; ++i) names.push_back(pui::AutoMiningRowName(i));
  Rows(*window, "AutoMiningRows", names);
  Dot(w, pui::kAutoMiningOreAlertRedDot, MenuEntry(w, pui::kMenuAutoMiningBtn, *window));
  GameObject* challenge = w.FindAny(pui::kMenuChallengeBtn);
  Dot(w, pui::kAutoMiningCristalAlertRedDot, challenge ? *challenge : *window);
}

void BuildRebornScreen(World& w) {
  GameObject* window = UpgradeWindow(w, pui::kRebornWindow, "RebornRows", RebornManager::RowDefs());
  if (window == nullptr) return;
  // The entry reads as the window it opens is titled.
  if (auto* entry = MenuEntry(w, pui::kMenuRebornBtn, *window).GetComponent<ui::Button>()) entry->label = "Rebirth";

  // The fade covers the whole screen and takes every touch while it shows.
  if (GameObject* fade = CreateScreen(w, kPackage, pui::kRebornWhiteFade)) {
    auto& tween = fade->AddComponent<platform::OneShotAnimation>();
    tween.duration = pui::kWhiteFadeSeconds;
    tween.hideWhenDone = false;
    fade->SetActive(false);
  }
}

template <typename T>
platform::Handle<T> ManagerHandle(const World& w, const char* name) {
  GameObject* o = w.FindAny(name);
  return o ? o->GetComponentHandle<T>() : platform::Handle<T>{};
}

}  // namespace

void BuildProgressionWidgets(World& world) {
  BuildUpgradeScreen(world);
  BuildAutoMiningScreen(world);
  BuildRebornScreen(world);
  BuildFameWidgets(world);
  BuildSkillWidgets(world);
}

void BuildProgressionScreens(World& world) {
  BuildProgressionWidgets(world);
  world.CreateObject("UpgradeManager").AddComponent<UpgradeManager>();
  world.CreateObject("AutoMiningManager").AddComponent<AutoMiningManager>();
  world.CreateObject("RebornManager").AddComponent<RebornManager>();
  world.CreateObject("FameManager").AddComponent<FameManager>();
  BuildTimePieces(world);
  BuildAwayReport(world);
  BuildStatsScreen(world);
  BuildBlessScreens(world);
  world.CreateObject("SkillManager").AddComponent<SkillManager>();
  world.CreateObject("SkillController").AddComponent<SkillController>();
  BuildAlchemyScreens(world);
  BuildShopScreen(world);
}

GameSceneExtension ProgressionSceneExtension() {
  GameSceneExtension ext;
  ext.name = "progression";
  ext.build = BuildProgressionScreens;
  ext.attach = [](GM& gm) {
    gm.ugm = ManagerHandle<UpgradeManager>(gm.world(), "UpgradeManager");
    gm.amm = ManagerHandle<AutoMiningManager>(gm.world(), "AutoMiningManager");
    gm.rbm = ManagerHandle<RebornManager>(gm.world(), "RebornManager");
    AttachBless(gm);
    AttachSkills(gm);
    // Each subscription lives as long as its manager and reaches it through a handle.
    if (UpgradeManager* ugm = gm.ugm.Get()) {
      gm.events.itemsChanged.Subscribe(*ugm, [h = gm.ugm] {
        if (auto* m = h.Get()) m->UpdateAlertRedDotUI();
      });
    }
    if (AutoMiningManager* amm = gm.amm.Get()) {
      // Ores first, then the crystal; later systems' clocks subscribe after this one.
      gm.events.gameSecond.Subscribe(*amm, [h = gm.amm] {
        if (auto* m = h.Get()) {
          m->SetOreTimer();
          m->SetCristalTimer();
        }
      });
      gm.events.minesChanged.Subscribe(*amm, [h = gm.amm] {
        if (auto* m = h.Get()) {
          m->UpdateData();
          m->UpdateUI();
        }
      });
    }
    AttachFame(gm);
    // After automatic mining, so that the time pieces tick after it.
    AttachTimePieces(gm);
    AttachAlchemyScreens(gm);
    // After fame, whose real-time clock the shop's timer shows.
    AttachShop(gm);
    AttachAwayReport(gm);
    AttachStatsScreen(gm);
  };
  return ext;
}

GameSceneSettings WithProgression(GameSceneSettings settings) {
  settings.extensions.push_back(ProgressionSceneExtension());
  return settings;
}

}  // namespace dd::game

// Builds the ore-bless and ore-proficiency screens and wires their managers to the hub.
#include "progression/bless_screens.h"

#include <utility>

#include "game/game_hub.h"
#include "game/presentation_screens.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/ore_bless_manager.h"
#include "progression/ore_proficiency_manager.h"

namespace dd::game {

namespace {

namespace bui = bless_ui;
namespace ui = platform::ui;
using ABT = Enum::OREBLESS_ABT;
using platform::GameObject;
using platform::World;

// Creates the two windows with their list items and menu entries, then the two manager objects,
// and later ties those managers to the hub. BuildBlessScreens has to come first, because
// AttachBless finds the managers by object name. After that, control comes from hub events (home
// shown, ore broken, chests opened), while the status totals pull values through the registered
// bonus providers. Handlers and providers share the manager's handle and resolve it on every call,
// so a manager that is gone does nothing and adds 0.
constexpr const char* kPackage = "Bless";

// Returns null when the layout yields no object, and the caller then skips the window's contents
// and menu entry.
GameObject* Window(World& w, const char* name) {
  GameObject* o = CreateScreen(w, kPackage, name);
  if (o == nullptr) return nullptr;
  auto& tween = o->AddComponent<platform::OneShotAnimation>();
  tween.duration = bui::kWindowTweenSeconds;
  // The tween plays as the window opens, so the object has to stay visible when it ends.
  tween.hideWhenDone = false;
  o->SetActive(false);
  return o;
}

// Items of the list `list` under `window`, named `name(i)`.
template <typename Name>
void Items(GameObject& window, const char* list, int cnt, Name name) {
  // Without the list, or without a List component on it, nothing is added. Otherwise item i takes
  // name(i), so the slots run from "OreBlessSlot0" upwards.
  GameObject* o = window.FindDescendant(list);
  auto* items = o ? o->GetComponent<ui::List>() : nullptr;
  if (items == nullptr) return;
  for (int i = 0; i < cnt; ++i)
    if (GameObject* item = items->AddItem()) item->SetName(name(i));
}

// A menu entry with its hidden alert dot (on the window when the scene has no menu).
void MenuEntryWithDot(World& w, const char* entry, const char* dot, GameObject& fallback) {
  GameObject* menu = w.FindAny(presentation_ui::kMenuPopUp);
  // With no menu in the scene the button hangs on the window itself, so it still exists under its
  // fixed name.
  GameObject& e = ui::CreateWidget<ui::Button>(w, entry, menu ? menu : &fallback).gameObject();
  if (GameObject* d = CreateScreen(w, "Progression", "AlertDot", &e)) {
    // Both entries use the same "AlertDot" layout, so each dot is renamed to be found on its own.
    d->SetName(dot);
    d->SetActive(false);
  }
}

// Gives an empty handle when the object or its component is missing; the attach functions then
// return before subscribing anything.
template <typename T>
platform::Handle<T> ManagerHandle(const World& w, const char* name) {
  GameObject* o = w.FindAny(name);
  return o ? o->GetComponentHandle<T>() : platform::Handle<T>{};
}

// The ability kinds and the totals they raise.
constexpr std::pair<ABT, Bonus> kBlessBonuses[] = {
    {ABT::INC_TIMER, Bonus::RunTime},
    {ABT::INC_CRISTAL, Bonus::CrystalGain},
    {ABT::INC_POPULATION, Bonus::Population},
    {ABT::ATK_PER, Bonus::AttackPer},
    {ABT::ATKSPD_PER, Bonus::AttackSpeedPer},
    {ABT::MOVSPD_PER, Bonus::MoveSpeedPer},
    {ABT::BAG_STG_PER, Bonus::BagStoragePer},
    {ABT::NEXT_STG_SKIP_PER, Bonus::NextSkipPer},
    {ABT::INC_CHEST_SPAWN_PER, Bonus::ChestSpawnPer},
};

// Home shown triggers the unlock check. The abilities themselves aren't pushed anywhere: each
// provider reads the manager's current value when asked, so a changed ability needs no new
// registration.
void AttachOreBless(GM& gm) {
  gm.obm = ManagerHandle<OreBlessManager>(gm.world(), "OreBlessManager");
  OreBlessManager* obm = gm.obm.Get();
  if (obm == nullptr) return;
  const auto h = gm.obm;
  gm.events.homeShown.Subscribe(*obm, [h] {
    if (OreBlessManager* m = h.Get()) m->CheckUnlock();
  });
  // One provider per ability kind: the int totals truncate each kind's sum on its own.
  auto provide = [&gm, obm, h](Bonus bonus, ABT type) {
    gm.bonuses.Add(*obm, bonus, [h, type] {
      const OreBlessManager* m = h.Get();
      return m ? m->GetAbilityValue(type) : 0.0f;
    });
  };
  for (const auto& [type, bonus] : kBlessBonuses) provide(bonus, type);
  // Relies on the eight ore abilities standing one after another in the enum, in mine order: i = 3
  // pairs OreGain(3) with the value three past INC_ORE1_RWD_PER. Inserting an enumerator among
  // them would shift the bonuses to other ores.
  for (int i = 0; i < 8; ++i) provide(OreGain(i), static_cast<ABT>(ToInt(ABT::INC_ORE1_RWD_PER) + i));
}

// Broken ores and opened chests feed the counts, and going home refreshes everything. The single
// provider works out the total attack anew on each request.
void AttachProficiency(GM& gm) {
  gm.pfm = ManagerHandle<OreProficiencyManager>(gm.world(), "OreProficiencyManager");
  OreProficiencyManager* pfm = gm.pfm.Get();
  if (pfm == nullptr) return;
  const auto h = gm.pfm;
  gm.events.homeShown.Subscribe(*pfm, [h] {
    if (OreProficiencyManager* m = h.Get()) m->UpdateAll();
  });
  gm.events.oreBroken.Subscribe(*pfm, [h](const OreBroken& o) {
    if (OreProficiencyManager* m = h.Get()) m->CountOre(o);
  });
  gm.events.chestsOpened.Subscribe(*pfm, [h](const ChestsOpened& c) {
    if (OreProficiencyManager* m = h.Get()) m->CountChests(c);
  });
  gm.bonuses.Add(*pfm, Bonus::AttackPer, [h] {
    const OreProficiencyManager* m = h.Get();
    return m ? m->CalcTotalAttackPer() : 0.0f;
  });
}

}  // namespace

namespace bless_ui {
std::string OreBlessSlotName(int i) { return "OreBlessSlot" + std::to_string(i); }
std::string ProficiencyRowName(int i) { return "ProficiencyRow" + std::to_string(i); }
}  // namespace bless_ui

void BuildBlessScreens(World& world) {
  if (GameObject* window = Window(world, bui::kOreBlessWindow)) {
    Items(*window, bui::kOreBlessSlots, kOreBlessSlotCnt, bui::OreBlessSlotName);
    MenuEntryWithDot(world, bui::kMenuOreBlessBtn, bui::kOreBlessAlertRedDot, *window);
  }
  if (GameObject* window = Window(world, bui::kProficiencyWindow)) {
    Items(*window, bui::kProficiencyRows, kProficiencyCnt, bui::ProficiencyRowName);
    MenuEntryWithDot(world, bui::kMenuProficiencyBtn, bui::kProficiencyAlertRedDot, *window);
  }
  // The managers come after the windows, so the widgets exist before either manager runs. They are
  // created even if a window could not be made.
  world.CreateObject("OreBlessManager").AddComponent<OreBlessManager>();
  world.CreateObject("OreProficiencyManager").AddComponent<OreProficiencyManager>();
}

// Each half backs out on its own, so one missing manager doesn't keep the other from being
// attached.
void AttachBless(GM& gm) {
  AttachOreBless(gm);
  AttachProficiency(gm);
}

}  // namespace dd::game

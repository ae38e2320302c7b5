// Builds the status, inventory, reward and drop-message widgets from the layout packages
// Status, Inventory and Reward; the item slots come from the packages' slot templates, named as
// their managers look them up.
#include "game/status_reward_screens.h"

#include <string>

#include "game/drop_item_manager.h"
#include "game/enums.h"
#include "game/inventory_description_manager.h"
#include "game/inventory_ui_manager.h"
#include "game/presentation_screens.h"
#include "game/reward_ui_manager.h"
#include "game/save/records.h"
#include "game/status_manager.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"

namespace dd::game {

namespace {

namespace ui = platform::ui;
using platform::GameObject;

// Length of a reward slot's pop when it is granted.
constexpr double kRewardPopSeconds = 0.3;
// Drop message bars stack down from the top of their group, this far apart.
constexpr float kDropMsgBarStep = 44.0f;

// A slot made from the list's template, renamed, its icon showing `sprite`.
GameObject* AddSlot(GameObject* content, const std::string& name, const std::string& sprite) {
  auto* list = content ? content->GetComponent<ui::List>() : nullptr;
  GameObject* slot = list ? list->AddItem() : nullptr;
  if (slot == nullptr) return nullptr;
  slot->SetName(name);
  if (GameObject* icon = slot->FindChild("Icon"))
    if (auto* img = icon->GetComponent<ui::Image>()) img->sprite = sprite;
  return slot;
}

void BuildStatusWindow(platform::World& world) {
  if (GameObject* w = CreateScreen(world, "Status", "StatusWindow")) w->SetActive(false);
}

void BuildInventory(platform::World& world, GameObject* home) {
  GameObject* window = CreateScreen(world, "Inventory", "InventoryWindow");
  GameObject* content = window ? window->FindDescendant("InvContent") : nullptr;
  for (int i = 0; i < Enum::INV_CNT; ++i) {
    const std::string name(RewardEnumName(static_cast<Enum::RWD>(i)));
    if (GameObject* slot = AddSlot(content, "InvSlot_" + name, name)) slot->SetActive(false);
  }
  if (window) window->SetActive(false);

  // The alert dot sits on the inventory button when the home screen has one.
  GameObject* invBtn = world.FindAny("InventoryIconBtn");
  if (GameObject* dot = CreateScreen(world, "Inventory", "InvAlertRedDot", invBtn ? invBtn : home)) dot->SetActive(false);

  if (GameObject* desc = CreateScreen(world, "Inventory", "InvDescWindow")) desc->SetActive(false);
}

void BuildRewardPopUp(platform::World& world) {
  GameObject* popUp = CreateScreen(world, "Reward", "RewardUIPopUp");
  GameObject* content = popUp ? popUp->FindDescendant("RewardContent") : nullptr;
  for (Enum::RWD rwd : Enum::GetEnumRWDArr()) {
    std::string name(RewardEnumName(rwd));
    if (name.empty()) name = "NONE";
    GameObject* slot = AddSlot(content, "RewardSlot_" + name, name);
    if (slot == nullptr) continue;
    auto& pop = slot->AddComponent<platform::OneShotAnimation>();
    pop.duration = kRewardPopSeconds;
    pop.hideWhenDone = false;
  }
  if (popUp) popUp->SetActive(false);
}

void BuildDropMsgBars(platform::World& world) {
  GameObject* idle = CreateScreen(world, "Reward", "DropMsgInActiveGroup");
  CreateScreen(world, "Reward", "DropMsgActiveGroup");
  for (int i = 0; i < kDropMsgBarCnt; ++i) {
    GameObject* bar = CreateScreen(world, "Reward", "DropMsgBar", idle);
    if (bar == nullptr) continue;
    bar->SetName("DropMsgBar" + std::to_string(i));
    // Each bar keeps its own row when it moves into the shown group.
    if (auto* w = bar->GetComponent<ui::Image>()) w->rect.position.y = kDropMsgBarStep * static_cast<float>(i);
    bar->SetActive(false);
  }
}

}  // namespace

void BuildStatusAndRewardWidgets(platform::World& world) {
  GameObject* home = world.FindAny("HomeWindow");
  BuildStatusWindow(world);
  // The home layout carries the hiring button; a scene without it (tests building these
  // screens alone) gets a bare one.
  if (world.FindAny("ShowEmployPopUpBtn") == nullptr)
    ui::CreateWidget<ui::Button>(world, "ShowEmployPopUpBtn", home ? home : &GameUiRoot(world));
  BuildInventory(world, home);
  BuildRewardPopUp(world);
  BuildDropMsgBars(world);
}

void BuildStatusAndRewardScreens(platform::World& world) {
  BuildStatusAndRewardWidgets(world);
  world.CreateObject("StatusManager").AddComponent<StatusManager>();
  world.CreateObject("InventoryUIManager").AddComponent<InventoryUIManager>();
  world.CreateObject("InventoryDescriptionManager").AddComponent<InventoryDescriptionManager>();
  world.CreateObject("RewardUIManager").AddComponent<RewardUIManager>();
  world.CreateObject("DropItemManager").AddComponent<DropItemManager>();
}

}  // namespace dd::game

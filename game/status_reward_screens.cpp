// Builds the status, inventory, reward and drop-message widgets in code, named as their
// managers look them up.
#include "game/status_reward_screens.h"

#include <string>

#include "game/drop_item_manager.h"
#include "game/enums.h"
#include "game/inventory_description_manager.h"
#include "game/inventory_ui_manager.h"
#include "game/reward_ui_manager.h"
#include "game/save/records.h"
#include "game/status_manager.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"

namespace dd::game {

namespace {

namespace ui = platform::ui;

// Length of a reward slot's pop when it is granted.
constexpr double kRewardPopSeconds = 0.3;

// A slot: frame, icon (the second child) and count text, under `parent`.
platform::GameObject& BuildSlot(platform::World& world, platform::GameObject& slot, const std::string& sprite) {
  ui::CreateWidget<ui::Image>(world, "Frame", &slot);
  ui::CreateWidget<ui::Image>(world, "Icon", &slot).sprite = sprite;
  ui::CreateWidget<ui::Text>(world, "CntTxt", &slot).SetText("0");
  return slot;
}

void BuildStatusWindow(platform::World& world) {
  auto& window = ui::CreateWidget<ui::Panel>(world, "StatusWindow");
  platform::GameObject* w = &window.gameObject();
  ui::CreateWidget<ui::Text>(world, "StatusFameLvTxt", w);
  ui::CreateWidget<ui::Text>(world, "StatusBestTotalFloorTxt", w);
  ui::CreateWidget<ui::Text>(world, "StatusChallengeBestFloorTxt", w);
  for (int i = 0; i < StageDB::kBestFloorCnt; ++i)
    ui::CreateWidget<ui::Text>(world, "StatusOreBestFloorTxt" + std::to_string(i), w);
  ui::CreateWidget<ui::Text>(world, "MyStatusTxt0", w);
  ui::CreateWidget<ui::Text>(world, "MyStatusTxt1", w);
  ui::CreateWidget<ui::Button>(world, "StatusCloseBtn", w);
  window.SetVisible(false);
}

void BuildInventory(platform::World& world, platform::GameObject* home) {
  auto& window = ui::CreateWidget<ui::Panel>(world, "InventoryWindow");
  ui::CreateWidget<ui::Button>(world, "InventoryCloseBtn", &window.gameObject());
  auto& content = ui::CreateWidget<ui::Panel>(world, "InvContent", &window.gameObject());
  for (int i = 0; i < Enum::INV_CNT; ++i) {
    const std::string name(RewardEnumName(static_cast<Enum::RWD>(i)));
    auto& slot = ui::CreateWidget<ui::Button>(world, "InvSlot_" + name, &content.gameObject());
    BuildSlot(world, slot.gameObject(), name);
    slot.SetVisible(false);
  }
  window.SetVisible(false);

  // The alert dot sits on the inventory button when the home screen has one.
  platform::GameObject* invBtn = world.FindAny("InventoryIconBtn");
  ui::CreateWidget<ui::Image>(world, "InvAlertRedDot", invBtn ? invBtn : home).SetVisible(false);

  auto& desc = ui::CreateWidget<ui::Panel>(world, "InvDescWindow");
  platform::GameObject* d = &desc.gameObject();
  ui::CreateWidget<ui::Text>(world, "InvDescTitleTxt", d);
  ui::CreateWidget<ui::Image>(world, "InvDescIcon", d);
  ui::CreateWidget<ui::Text>(world, "InvDescContentTxt", d);
  ui::CreateWidget<ui::Text>(world, "InvDescCntTxt", d);
  auto& confirm = ui::CreateWidget<ui::Button>(world, "InvDescConfirmBtn", d);
  ui::CreateWidget<ui::Text>(world, "InvDescConfirmBtnTxt", &confirm.gameObject());
  ui::CreateWidget<ui::Button>(world, "InvDescCloseBtn", d);
  desc.SetVisible(false);
}

void BuildRewardPopUp(platform::World& world) {
  auto& popUp = ui::CreateWidget<ui::Panel>(world, "RewardUIPopUp");
  platform::GameObject* p = &popUp.gameObject();
  ui::CreateWidget<ui::Button>(world, "RewardDimScreenBtn", p);
  ui::CreateWidget<ui::Text>(world, "NewBestFloorMsgTxt", p).SetVisible(false);
  auto& content = ui::CreateWidget<ui::Panel>(world, "RewardContent", p);
  for (Enum::RWD rwd : Enum::GetEnumRWDArr()) {
    std::string name(RewardEnumName(rwd));
    if (name.empty()) name = "NONE";
    auto& slot = ui::CreateWidget<ui::Panel>(world, "RewardSlot_" + name, &content.gameObject());
    BuildSlot(world, slot.gameObject(), name);
    auto& pop = slot.gameObject().AddComponent<platform::OneShotAnimation>();
    pop.duration = kRewardPopSeconds;
    pop.hideWhenDone = false;
  }
  popUp.SetVisible(false);
}

void BuildDropMsgBars(platform::World& world) {
  auto& idle = ui::CreateWidget<ui::Panel>(world, "DropMsgInActiveGroup");
  ui::CreateWidget<ui::Panel>(world, "DropMsgActiveGroup");
  for (int i = 0; i < kDropMsgBarCnt; ++i) {
    auto& bar = ui::CreateWidget<ui::Image>(world, "DropMsgBar" + std::to_string(i), &idle.gameObject());
    ui::CreateWidget<ui::Text>(world, "Txt", &bar.gameObject());
    bar.SetVisible(false);
  }
}

}  // namespace

void BuildStatusAndRewardWidgets(platform::World& world) {
  platform::GameObject* home = world.FindAny("HomeWindow");
  BuildStatusWindow(world);
  ui::CreateWidget<ui::Button>(world, "ShowEmployPopUpBtn", home);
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

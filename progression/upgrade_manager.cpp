// The base upgrade screen.
#include "progression/upgrade_manager.h"

#include <array>

#include "progression/progression_links.h"
#include "progression/progression_screens.h"

namespace dd::game {

namespace {

namespace pui = progression_ui;
using Upg = UpgradeManager::Upg;
using Row = UpgradeManager::RowDef;

// Describes the base upgrades as a table and leaves pricing, drawing and selling them to the
// shared table screen. A row names its layout object and title key and points at an int or a float
// record of UpgradeDB. Its index is its Upg value, so the table and the enum must be reordered
// together. Awake binds the widgets, then the routine launched by Start waits for the save and
// does the first refresh.
constexpr std::array<Row, UpgradeManager::kUpgradeCnt> kRows{{
    {.rowName = pui::kUpgAttackRow, .titleKey = "UI_Attack", .intField = &UpgradeDB::upgAttack},
    {.rowName = pui::kUpgIncTimerRow, .titleKey = "UI_MiningTime", .intField = &UpgradeDB::upgIncTimer, .unit = "sec"},
    {.rowName = pui::kUpgAttackSpeedRow, .titleKey = "UI_AttackSpeed", .floatField = &UpgradeDB::upgAttackSpeed},
    {.rowName = pui::kUpgBagStorageRow, .titleKey = "UI_BagStorage", .floatField = &UpgradeDB::upgBagStorage},
    {.rowName = pui::kUpgNextStageSkipRow, .titleKey = "UI_NextStageSkip", .floatField = &UpgradeDB::upgNextStageSkip},
    {.rowName = pui::kUpgIncPopulationRow, .titleKey = "UI_IncPopulation", .intField = &UpgradeDB::upgIncPopulation},
    {.rowName = pui::kUpgMoveSpeedRow, .titleKey = "UI_MoveSpeed", .floatField = &UpgradeDB::upgMoveSpeed},
    {.rowName = pui::kUpgIncCristalRow, .titleKey = "UI_ExtraCristal", .intField = &UpgradeDB::upgIncCristal},
}};

}  // namespace

std::span<const UpgradeManager::RowDef> UpgradeManager::RowDefs() { return kRows; }

// UPGRADE is the type for which PriceDiscount reads upgDecUpgradePricePer, so it decides which
// rebirth upgrade makes this screen cheaper.
UpgradeManager::UpgradeManager()
    : UpgradeTableScreen(proglink::SFX::UpgradeSFX, Enum::DEC_UPG_TYPE::UPGRADE, &DB::upgradeDB, kRows) {}

void UpgradeManager::Awake() {
  BindWindow(pui::kUpgradeWindow, pui::kUpgradeCloseBtn);
  // The dot is looked up under the menu button, not under the window, so it does not depend on the
  // window being open.
  BindAlertDot(pui::kMenuUpgradeBtn, pui::kUpgradeAlertRedDot);
  BindTableRows(pui::kUpgradeWindow);
  // With true, opening the screen from the menu also shows the top resource group; the transcend
  // screen passes false.
  BindOpenButton(pui::kMenuPopUp, pui::kMenuUpgradeBtn, true);
}

void UpgradeManager::Start() { StartRoutine(CoStart(), "UpgradeManager.CoStart"); }

platform::Routine UpgradeManager::CoStart() {
  while (proglink::Db() == nullptr) co_await platform::NextFrame();
  // Runs as soon as the save is there, without waiting for the window to be opened, so the alert
  // dot is already set from the loaded data.
  UpdateDataAndUI();
}

// These handlers go through OnClickRow, the same path that BindRows gives to the rows' own
// buttons.
void UpgradeManager::OnClickUpgradeAttackBtn() { OnClickRow(static_cast<int>(Upg::Attack)); }
void UpgradeManager::OnClickUpgradeIncTimerBtn() { OnClickRow(static_cast<int>(Upg::IncTimer)); }
void UpgradeManager::OnClickUpgradeAttackSpeedBtn() { OnClickRow(static_cast<int>(Upg::AttackSpeed)); }
void UpgradeManager::OnClickUpgradeBagStorageBtn() { OnClickRow(static_cast<int>(Upg::BagStorage)); }
void UpgradeManager::OnClickUpgradeNextStageSkipBtn() { OnClickRow(static_cast<int>(Upg::NextStageSkip)); }
void UpgradeManager::OnClickUpgradeIncPopulationBtn() { OnClickRow(static_cast<int>(Upg::IncPopulation)); }
void UpgradeManager::OnClickUpgradeMoveSpeedBtn() { OnClickRow(static_cast<int>(Upg::MoveSpeed)); }
void UpgradeManager::OnClickUpgradeIncCristalBtn() { OnClickRow(static_cast<int>(Upg::IncCristal)); }

void UpgradeManager::UpdateDataAndUI() {
  if (proglink::Db() == nullptr) return;
  UpdateRows();
  // Must follow UpdateRows: the dot is judged by the prices just written, and in the opposite
  // order it would lag one refresh behind.
  UpdateAlertRedDotUI();
}

void UpgradeManager::UpdateAlertRedDotUI() { SetAlertDot(AnyRowAffordable()); }

}  // namespace dd::game

// The transcend screen.
#include "progression/transcend_manager.h"

#include <array>

#include "game/presentation_screens.h"
#include "platform/ui/bind.h"
#include "progression/alchemy_manager.h"
#include "progression/alchemy_screens.h"
#include "progression/progression_links.h"

namespace dd::game {

namespace {

namespace aui = alchemy_ui;
namespace ui = platform::ui;
using Row = TranscendManager::RowDef;
using Upg = TranscendManager::Upg;

// Rows without a rule take the quadratic one.
constexpr std::array<Row, TranscendManager::kUpgradeCnt> kRows{{
    {.rowName = aui::kTranscendIncAutoOrePerRow, .titleKey = "UI_AutoOrePer",
     .floatField = &TranscendDB::upgIncAutoOrePer},
    {.rowName = aui::kTranscendIncAutoCristalPerRow, .titleKey = "UI_AutoCristalPer",
     .floatField = &TranscendDB::upgIncAutoCristalPer},
    {.rowName = aui::kTranscendDecAlchemyMaterialPerRow, .titleKey = "UI_DecAlchemyMaterialPer",
     .floatField = &TranscendDB::upgDecAlchemyMaterialPer},
    {.rowName = aui::kTranscendIncTreasureChestRow, .titleKey = "UI_IncTreasureChest",
     .intField = &TranscendDB::upgIncTreasureChest},
    {.rowName = aui::kTranscendIncAutoOreBagStoragePerRow, .titleKey = "UI_AutoOreBagStorage",
     .floatField = &TranscendDB::upgIncAutoOreBagStoragePer},
    {.rowName = aui::kTranscendIncAutoCristalBagStoragePerRow, .titleKey = "UI_AutoCristalBagStorage",
     .floatField = &TranscendDB::upgIncAutoCristalBagStoragePer},
    // Shows the floor a run starts on: 1 => 2 at level 0.
    {.rowName = aui::kTranscendIncStartFloorRow, .titleKey = "UI_StartingFloor",
     .intField = &TranscendDB::upgIncStartFloor, .rule = PriceRule::Linear, .defVal = 1},
    {.rowName = aui::kTranscendIncFameRow, .titleKey = "UI_IncFame", .intField = &TranscendDB::upgIncFame},
}};

}  // namespace

// The span points at a constant table that lives as long as the program, so a caller may keep it.
std::span<const TranscendManager::RowDef> TranscendManager::RowDefs() { return kRows; }

// Hands the base the purchase sound, the discount type, the part of the save that holds the
// records, and the row table. Rows are addressed by their Upg value from here on, so kRows must
// stay in the order of that enum.
TranscendManager::TranscendManager()
    : UpgradeTableScreen(proglink::SFX::TranscendUpgradeSFX, Enum::DEC_UPG_TYPE::TRANSCEND, &DB::transcendDB, kRows) {}

// Joins widgets only. Prices and texts need the save, which may not be loaded yet, so they are
// left to the routine that Start launches.
void TranscendManager::Awake() {
  platform::World& w = world();
  BindWindow(aui::kTranscendWindow, aui::kTranscendCloseBtn);
  BindTableRows(aui::kTranscendWindow);
  BindOpenButton(presentation_ui::kMenuPopUp, aui::kMenuTranscendBtn, false);
  if (platform::GameObject* o = FindObjectUnder(w, aui::kTranscendWindow, aui::kTranscendLockFrame))
    lockFrame = o->GetHandle();
  // This rows is the handle to the container that holds the row objects, which ShowLock switches
  // as a whole. It hides the base member of the same name, the list of row widgets that BindRows
  // fills.
  if (platform::GameObject* o = FindObjectUnder(w, aui::kTranscendWindow, aui::kTranscendRows)) rows = o->GetHandle();
  // The lock frame is itself a button: a tap on it shows the message about unlocking instead of
  // doing nothing.
  ui::BindClick(FindUnder<ui::Button>(w, aui::kTranscendWindow, aui::kTranscendLockFrame), *this,
                &TranscendManager::OnClickLockFrameBtn);
}

void TranscendManager::Start() { StartRoutine(CoStart(), "TranscendManager.CoStart"); }

platform::Routine TranscendManager::CoStart() {
  // Locked from the start of every scene until the decoration is seen to be owned.
  locked_ = true;
  // Shown before the wait below, so the rows are not on view while the save is still loading.
  ShowLock(true);
  while (proglink::Db() == nullptr) co_await platform::NextFrame();
  // Needs the save, hence its place after the wait; called earlier it would return at once and the
  // screen would stay locked.
  RefreshLock();
  UpdateDataAndUI();
}

// Changes both halves of the lock: locked_ is what CanBuy reads, ShowLock is what the player sees.
// ShowLock(false) alone would display the rows while purchases were still refused.
void TranscendManager::Unlock() {
  locked_ = false;
  ShowLock(false);
}

// The lock frame stands in for the rows: they are hidden while it shows, so nothing half-seen
// sits under it.
void TranscendManager::ShowLock(bool on) {
  SetActive(lockFrame, on);
  SetActive(rows, !on);
}

// Works in one direction: a decoration that is not owned leaves the lock as it is, so calling this
// again after an unlock never locks the screen.
void TranscendManager::RefreshLock() {
  const DB* db = proglink::Db();
  if (db == nullptr) return;
  const auto& owned = db->decoDB.IsBuyedArr;
  const auto id = static_cast<std::size_t>(AlchemyManager::kTranscendDecoId);
  // The size test must come first. A saved array too short to contain this decoration counts as
  // not owned instead of being read past its end.
  if (id < owned.size() && owned[id]) Unlock();
}

void TranscendManager::OnClickLockFrameBtn() { proglink::WarningKey("UI_UnlockTranscendMsg"); }

void TranscendManager::OnClickUpgradeIncAutoOrePerBtn() { OnClickRow(static_cast<int>(Upg::IncAutoOrePer)); }
void TranscendManager::OnClickUpgradeIncAutoCristalPerBtn() { OnClickRow(static_cast<int>(Upg::IncAutoCristalPer)); }
// Buys DecAlchemyMaterialPer: the enum value picks the row, not the handler's name.
void TranscendManager::OnClickUpgradeDecAutoProducePerBtn() { OnClickRow(static_cast<int>(Upg::DecAlchemyMaterialPer)); }
void TranscendManager::OnClickUpgradeIncTreasureChestBtn() { OnClickRow(static_cast<int>(Upg::IncTreasureChest)); }
void TranscendManager::OnClickUpgradeIncAutoOreBagStoragePerBtn() {
  OnClickRow(static_cast<int>(Upg::IncAutoOreBagStoragePer));
}
void TranscendManager::OnClickUpgradeIncAutoCristalBagStoragePerBtn() {
  OnClickRow(static_cast<int>(Upg::IncAutoCristalBagStoragePer));
}
// Buys IncStartFloor, the row with the linear price rule, whatever the handler's name suggests.
void TranscendManager::OnClickUpgradeIncPopulationBtn() { OnClickRow(static_cast<int>(Upg::IncStartFloor)); }
void TranscendManager::OnClickUpgradeIncFameBtn() { OnClickRow(static_cast<int>(Upg::IncFame)); }

// Returns false when the record is not available, and also while the screen is locked, because Buy
// asks CanBuy before it spends anything.
bool TranscendManager::BuyUpgrade(Upg upg) {
  UpdateDataAndUI();  // the price paid is the one shown
  UpgradeFormat* f = Format(upg);
  return f != nullptr && Buy(*f);
}

void TranscendManager::UpdateDataAndUI() {
  // The records to be priced are part of the save, so there is nothing to refresh before it is
  // loaded.
  if (proglink::Db() == nullptr) return;
  UpdateRows();
}

}  // namespace dd::game

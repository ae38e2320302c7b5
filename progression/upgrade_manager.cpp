// The base upgrade screen.
#include "progression/upgrade_manager.h"

#include <string>

#include "game/numeric.h"
#include "game/save/data_manager.h"
#include "progression/progression_links.h"
#include "progression/progression_screens.h"
#include "progression/upgrade_price.h"

namespace dd::game {

namespace {

namespace pui = progression_ui;
using Upg = UpgradeManager::Upg;

struct RowDef {
  const char* rowName;
  UpgradeFormatInt UpgradeDB::*intField;      // set for the int upgrades
  UpgradeFormatFloat UpgradeDB::*floatField;  // set for the fraction upgrades
  const char* unit;                           // shown after an int value
};

constexpr std::array<RowDef, UpgradeManager::kUpgradeCnt> kRows{{
    {pui::kUpgAttackRow, &UpgradeDB::upgAttack, nullptr, ""},
    {pui::kUpgIncTimerRow, &UpgradeDB::upgIncTimer, nullptr, "sec"},
    {pui::kUpgAttackSpeedRow, nullptr, &UpgradeDB::upgAttackSpeed, ""},
    {pui::kUpgBagStorageRow, nullptr, &UpgradeDB::upgBagStorage, ""},
    {pui::kUpgNextStageSkipRow, nullptr, &UpgradeDB::upgNextStageSkip, ""},
    {pui::kUpgIncPopulationRow, &UpgradeDB::upgIncPopulation, nullptr, ""},
    {pui::kUpgMoveSpeedRow, nullptr, &UpgradeDB::upgMoveSpeed, ""},
    {pui::kUpgIncCristalRow, &UpgradeDB::upgIncCristal, nullptr, ""},
}};

}  // namespace

UpgradeFormat* UpgradeManager::Format(Upg upg) const {
  DB* db = proglink::Db();
  const auto i = static_cast<std::size_t>(upg);
  if (db == nullptr || i >= kRows.size()) return nullptr;
  const RowDef& r = kRows[i];
  if (r.intField) return &(db->upgradeDB.*r.intField);
  return &(db->upgradeDB.*r.floatField);
}

void UpgradeManager::Awake() {
  platform::World& w = world();
  if (platform::GameObject* o = w.FindAny(pui::kUpgradeWindow)) {
    window = o->GetHandle();
    windowTween = o->GetComponentHandle<platform::OneShotAnimation>();
  }
  if (platform::GameObject* o = FindObjectUnder(w, pui::kMenuUpgradeBtn, pui::kUpgradeAlertRedDot))
    alertRedDot = o->GetHandle();

  auto self = HandleAs<UpgradeManager>();
  auto bind = [&w, self](const std::string& root, const std::string& name, auto handler) {
    if (auto* b = FindUnder<platform::ui::Button>(w, root, name)) b->onClick.Add([self, handler] {
        if (UpgradeManager* m = self.Get()) handler(*m);
      });
  };
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    rows[i].Bind(FindObjectUnder(w, pui::kUpgradeWindow, kRows[i].rowName));
    const Upg upg = static_cast<Upg>(i);
    bind(kRows[i].rowName, pui::kUpgradeBtn, [upg](UpgradeManager& m) { m.OnClickUpgrade(upg); });
  }
  bind(pui::kUpgradeWindow, pui::kUpgradeCloseBtn, [](UpgradeManager& m) { m.OnClickCloseBtn(); });
  bind(pui::kMenuPopUp, pui::kMenuUpgradeBtn, [](UpgradeManager& m) {
    proglink::Sfx(proglink::SFX::Tap1SFX);
    proglink::ShowTopRscGroup(true);
    m.ShowPopUp();
  });
}

void UpgradeManager::Start() { StartRoutine(CoStart(), "UpgradeManager.CoStart"); }

platform::Routine UpgradeManager::CoStart() {
  while (proglink::Db() == nullptr) co_await platform::NextFrame();
  UpdateDataAndUI();
}

void UpgradeManager::ShowPopUp() {
  if (auto* w = window.Get()) w->SetActive(true);
  if (auto* t = windowTween.Get()) t->Restart();
  UpdateDataAndUI();
}

void UpgradeManager::OnClickCloseBtn() {
  proglink::Sfx(proglink::SFX::Tap2SFX);
  if (auto* w = window.Get()) w->SetActive(false);
}

void UpgradeManager::OnClickUpgrade(Upg upg) {
  if (UpgradeFormat* f = Format(upg)) Upgrade(*f);
}

void UpgradeManager::OnClickUpgradeAttackBtn() { OnClickUpgrade(Upg::Attack); }
void UpgradeManager::OnClickUpgradeIncTimerBtn() { OnClickUpgrade(Upg::IncTimer); }
void UpgradeManager::OnClickUpgradeAttackSpeedBtn() { OnClickUpgrade(Upg::AttackSpeed); }
void UpgradeManager::OnClickUpgradeBagStorageBtn() { OnClickUpgrade(Upg::BagStorage); }
void UpgradeManager::OnClickUpgradeNextStageSkipBtn() { OnClickUpgrade(Upg::NextStageSkip); }
void UpgradeManager::OnClickUpgradeIncPopulationBtn() { OnClickUpgrade(Upg::IncPopulation); }
void UpgradeManager::OnClickUpgradeMoveSpeedBtn() { OnClickUpgrade(Upg::MoveSpeed); }
void UpgradeManager::OnClickUpgradeIncCristalBtn() { OnClickUpgrade(Upg::IncCristal); }

void UpgradeManager::Upgrade(UpgradeFormat& upgDt) {
  if (proglink::BuyNextLevel(upgDt, proglink::SFX::UpgradeSFX)) UpdateDataAndUI();
}

void UpgradeManager::UpdateDataAndUI() {
  DB* db = proglink::Db();
  if (db == nullptr) return;
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (UpgradeFormat* f = Format(static_cast<Upg>(i))) UpdatePrice(*f, Enum::DEC_UPG_TYPE::UPGRADE, &db->rebornDB);
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const RowDef& r = kRows[i];
    if (r.intField) rows[i].UpdateUI(db->upgradeDB.*r.intField, r.unit, 0);
    else rows[i].UpdateUI(db->upgradeDB.*r.floatField);
  }
  UpdateAlertRedDotUI();
}

void UpgradeManager::UpdateAlertRedDotUI() {
  DB* db = proglink::Db();
  bool on = false;
  for (std::size_t i = 0; db != nullptr && i < kRows.size() && !on; ++i)
    if (UpgradeFormat* f = Format(static_cast<Upg>(i))) on = CheckPossibleUpgrade(*f, db->statusDB);
  if (auto* d = alertRedDot.Get()) d->SetActive(on);
}

}  // namespace dd::game

// The status totals: every bonus the progression systems give, summed afresh on each read from
// the live save records (nothing is cached), and the status window that lists them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/enums.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

struct DB;

class StatusManager : public platform::Component {
 public:
  // Miners allowed without any bonus, and run seconds without any bonus.
  static constexpr int DEF_POPULATION = 3;
  static constexpr int DEF_TIMER = 30;
  // Most miners a crew may have, whatever the bonuses add up to.
  static constexpr int POPULATION_LIMIT = DEF_POPULATION + Enum::MAX_POPULATION;

  // Int totals add the float parts truncated toward zero; "Per" totals are fractions (0.05 = 5 %).
  // Every total reads 0 (ExtraIncTimer and TotalPopulation included) while no save is loaded.
  int ExtraAtk() const;
  float ExtraAtkPer() const;
  float ExtraAtkSpdPer() const;
  float ExtraMovSpdPer() const;
  float ExtraBagStgPer() const;
  // The whole run length in seconds (30 in a new game).
  int ExtraIncTimer() const;
  float ExtraNextSkipPer() const;
  int ExtraIncCristal() const;
  // Reward bonus of ore `oreIdx` (0..7); 0 for any other index.
  float ExtraOreRwdPer(int oreIdx) const;
  float ExtraOre1RwdPer() const { return ExtraOreRwdPer(0); }
  float ExtraOre2RwdPer() const { return ExtraOreRwdPer(1); }
  float ExtraOre3RwdPer() const { return ExtraOreRwdPer(2); }
  float ExtraOre4RwdPer() const { return ExtraOreRwdPer(3); }
  float ExtraOre5RwdPer() const { return ExtraOreRwdPer(4); }
  float ExtraOre6RwdPer() const { return ExtraOreRwdPer(5); }
  float ExtraOre7RwdPer() const { return ExtraOreRwdPer(6); }
  float ExtraOre8RwdPer() const { return ExtraOreRwdPer(7); }
  // Miners a crew may have. A sum above POPULATION_LIMIT reads as the limit and shows the
  // max-population notice, on every such read.
  int TotalPopulation();
  // The sum behind TotalPopulation, without the limit or the notice.
  int RawPopulation() const;
  // Runs start on floor ExtraStartFloor() + 1.
  int ExtraStartFloor() const;
  float ExtraChestSpawnPer() const;
  int IncFame() const;
  float ExtraAutoOrePer() const;
  float ExtraAutoCristalPer() const;
  float DecAlchemyMaterialPer() const;
  int ExtraTreasureChest() const;
  float ExtraAutoOreBagStoragePer() const;
  float ExtraAutoCristalBagStoragePer() const;

  // Home screen controls.
  // Tap sound, then the hiring screen in its plain (not pre-run) mode.
  void OnClickShowEmployPopUp();
  // Writes every best floor into its text as "{0} F".
  void SetOreBestFloorUI();
  // Fills the status window: records, fame level, and every non-zero bonus in two columns.
  void UpdateMyStatus();
  // Shows the status window and fills it.
  void ShowPopUp();

  // The status window and its texts, found by name when the manager wakes.
  platform::Handle<platform::GameObject> statusWindow;
  platform::Handle<platform::ui::Text> fameLvTxt;
  platform::Handle<platform::ui::Text> bestFloorTotalFloorTxt;
  platform::Handle<platform::ui::Text> challengeBestFloorTxt;
  std::vector<platform::Handle<platform::ui::Text>> oreBestFloorTxtArr;
  std::array<platform::Handle<platform::ui::Text>, 2> myStatusTxtArr;

 protected:
  void Awake() override;

  // Sources of systems that are not in the game yet. Each reads 0 here; the system's own
  // manager answers once it exists, so a later change plugs in at this one place.
  // Ore-bless ability total of one ability kind (the ore-bless manager's GetAbilityValue).
  virtual float Bless(Enum::OREBLESS_ABT ability) const;
  // Ability value of a decoration, bought or not (the alchemy data's decoration table).
  virtual float DecoAbilityVal(Enum::DECO deco) const;
  // The ore proficiency attack total.
  virtual float ProficiencyAttackPer() const;
  // The buff skill tree's attack, attack speed and move speed bonuses.
  virtual float BuffTreeAttackPer() const;
  virtual float BuffTreeAttackSpeedPer() const;
  virtual float BuffTreeMoveSpeedPer() const;
  // Shows a notice pop-up through the UI manager, when there is one.
  virtual void ShowNotice(const std::string& msg);

 private:
  // The ability value of a decoration when it is bought, else 0.
  float Deco(Enum::DECO deco) const;
  static const DB* Db();
};

}  // namespace dd::game

// The status totals: the bonuses of the core's records (upgrades, mushrooms, transcend) and
// whatever the progression systems' providers give, summed afresh on each read (nothing is
// cached), and the status window that lists them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/bonus.h"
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

  // What the registered bonus providers add to `bonus` (the hub's registry; 0 without a hub or
  // a provider). Int totals truncate each provider's value.
  virtual float Provided(Bonus bonus) const;
  virtual int ProvidedInt(Bonus bonus) const;
  // Shows a notice pop-up through the UI manager, when there is one.
  virtual void ShowNotice(const std::string& msg);

 private:
  static const DB* Db();
};

}  // namespace dd::game

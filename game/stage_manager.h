// The chosen mine and its floors: the run's start, the block field of each floor (grid, hit
// points, count, chest rolls) and the move to the next floor, sometimes skipping one.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/enums.h"
#include "game/game_data.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"

namespace dd::game {

class StageManager : public platform::Component {
 public:
  // The chosen mine: ORE1..ORE8, or CRISTAL for the challenge mine.
  Enum::RSC OreType() const { return oreType_; }
  void SetOreType(Enum::RSC t) { oreType_ = t; }
  int Floor() const { return floor_; }
  // Sets the floor and rewrites the stage caption.
  void SetFloor(int f);
  bool IsChallengeMode() const { return oreType_ == Enum::RSC::CRISTAL; }

  // Hit points and count of the blocks of floor `floor`.
  static std::pair<int, int> FloorOreValues(int floor);

  int oreHp = 0;
  int oreCnt = 0;
  std::vector<platform::Vec2> orePosList;  // free grid points
  int treasureChestSpawnDefPer = 0;        // in thousandths
  int oreAreaInterval = 1;
  std::vector<OreTemplate> orePrefs;  // by RSC
  OreTemplate treasureChestPref;
  std::vector<platform::Handle<platform::GameObject>> stageTileMapArr;  // backdrop per mine, by RSC
  platform::Vec2 outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;

  platform::Handle<platform::ui::Text> stageTxt;        // the stage caption
  platform::Handle<platform::ui::Text> stageTitleTxt;   // the title shown when a run starts
  platform::Handle<platform::OneShotAnimation> stageTitleAnim;
  std::vector<platform::Handle<platform::OneShotAnimation>> skipFloorAnims;  // character and two titles
  platform::Handle<platform::ui::Text> floorCountUpTxt;
  platform::Handle<platform::OneShotAnimation> cutoutMaskAnim;

  // Closes `closeWindowObj` and the home screens and opens the miner picking screen.
  void SetGachaUI(platform::GameObject* closeWindowObj);
  // Shows only the backdrop of the chosen mine.
  void SetSelectMap();
  // Begins a run in the chosen mine (the miner picking screen's play button).
  void StartStage();
  // "<mine name> <floor><floor word>".
  std::string GetStageName() const;
  void ShowStageTitleUIAnim(const std::string& str);

  // The move to the next floor, started by the last miner home on a cleared floor.
  platform::Routine CoNextStage();
  void StartNextStage();
  // Rebuilds the block field of the current floor.
  platform::Routine CoUpdateAndCreateOre(int interval);
  void InitOrePosList(int interval);
  void CreateOres(int oreHp, int oreCnt);
  // The floor count-up of the skip skill; the caller sets the real floor.
  platform::Routine ShowStageUpAnim(int targetFloor);
  // Stops the floor routines (next floor, field rebuild) when a run is cleared away.
  void StopFieldRoutines();

  // The localisation key of the chosen mine's name.
  std::string MineNameKey() const;

 protected:
  void Awake() override;

 private:
  Enum::RSC oreType_ = Enum::RSC::ORE1;
  int floor_ = 1;
  platform::RoutineHandle nextStageRoutine_;
  platform::RoutineHandle fieldRoutine_;
};

}  // namespace dd::game

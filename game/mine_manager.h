// The field the miners share: the home point, the block and miner groups, the miner templates
// and the counters the miners keep between them.
#pragma once

#include <vector>

#include "game/game_data.h"
#include "game/miner_util.h"
#include "platform/scene.h"

namespace dd::game {

class Ore;
class MiningController;

class MineManager : public platform::Component {
 public:
  platform::Handle<platform::GameObject> homeTf;
  platform::Handle<platform::GameObject> oreGroupTf;     // parent of every block
  platform::Handle<platform::GameObject> workerGroupTf;  // parent of every miner
  std::vector<MinerTemplate> goblinPrefs;                // by kind

  // Miners that have finished the floor.
  int workerClearStageStatusCnt = 0;
  // Sum of the miners assigned to blocks.
  int CurTotalMiningCnt = 0;
  // Game seconds a (re)started miner waits before it goes to work.
  double waitSpawnToGoSec = MinerUtil::TIME0_2;
  // The grade of every miner on the field, in child order.
  std::vector<int> workerGradeTbArr;

  void InitData();
  void CalcWorkerGradeTableArr();
  const std::vector<int>& GetWorkerGradeTableArr() const { return workerGradeTbArr; }

  // The standing blocks under the ore group and the miners under the miner group, in child
  // order (objects already destroyed are left out).
  std::vector<Ore*> Blocks() const;
  int BlockCount() const;
  std::vector<MiningController*> Miners() const;
  int MinerCount() const;

  // Places a miner of template `kind` at the home point. Null for an unknown kind.
  MiningController* CreateMiner(int kind);
  // Destroys every block and every miner.
  void ClearField();

 protected:
  void Awake() override;
};

}  // namespace dd::game

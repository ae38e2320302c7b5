// The miners' shared field state.
#include "game/mine_manager.h"

#include "game/mining_controller.h"
#include "game/ore.h"

namespace dd::game {

// Finds the home point and the two parent groups by object name, then answers questions about the
// field by walking the group children on each call, so no separate list has to be kept in step. A
// name that is not found leaves its handle empty, and the lookups then give empty lists and
// CreateMiner gives null. The counters are plain shared fields that the miners and blocks change
// themselves.
void MineManager::Awake() {
  if (platform::GameObject* o = world().FindAny("Home")) homeTf = o->GetHandle();
  if (platform::GameObject* o = world().FindAny("OreGroup")) oreGroupTf = o->GetHandle();
  if (platform::GameObject* o = world().FindAny("WorkerGroup")) workerGroupTf = o->GetHandle();
  waitSpawnToGoSec = MinerUtil::TIME0_2;
}

void MineManager::InitData() {
  workerClearStageStatusCnt = 0;
  CurTotalMiningCnt = 0;
}

// The grades are a snapshot: run this again after miners are added or removed.
void MineManager::CalcWorkerGradeTableArr() {
  workerGradeTbArr.clear();
  for (MiningController* m : Miners()) workerGradeTbArr.push_back(ToInt(m->Grade));
}

std::vector<Ore*> MineManager::Blocks() const {
  std::vector<Ore*> out;
  if (platform::GameObject* g = oreGroupTf.Get())
    for (const auto& child : g->Children())
      if (!child->IsDestroyed())
        if (Ore* ore = child->GetComponent<Ore>(); ore && !ore->IsDestroied) out.push_back(ore);
  return out;
}

int MineManager::BlockCount() const { return static_cast<int>(Blocks().size()); }

std::vector<MiningController*> MineManager::Miners() const {
  std::vector<MiningController*> out;
  if (platform::GameObject* g = workerGroupTf.Get())
    for (const auto& child : g->Children())
      if (!child->IsDestroyed())
        if (auto* m = child->GetComponent<MiningController>()) out.push_back(m);
  return out;
}

int MineManager::MinerCount() const { return static_cast<int>(Miners().size()); }

MiningController* MineManager::CreateMiner(int kind) {
  if (kind < 0 || kind >= static_cast<int>(goblinPrefs.size())) return nullptr;
  platform::GameObject* group = workerGroupTf.Get();
  platform::GameObject* home = homeTf.Get();
  if (group == nullptr) return nullptr;
  // Without a home object the miner is placed at the origin.
  platform::Vec3 at = home ? home->WorldPosition() : platform::Vec3{};
  return &MiningController::Create(world(), goblinPrefs[static_cast<std::size_t>(kind)], group, at);
}

// Only objects go here; the shared counters keep their values until InitData zeroes them.
void MineManager::ClearField() {
  for (platform::GameObject* g : {oreGroupTf.Get(), workerGroupTf.Get()}) {
    if (g == nullptr) continue;
    auto children = g->Children();  // a copy: destruction may remove them at once
    for (auto& child : children) world().Destroy(*child);
  }
}

}  // namespace dd::game

// The game hub: manager lookup, start sequence and the two one-second clocks.
#include "game/game_hub.h"

#include "game/home_manager.h"
#include "game/miner_debug.h"
#include "game/miner_util.h"
#include "game/save/data_manager.h"

namespace dd::game {

GM* GM::_ = nullptr;

namespace {
template <typename T>
void Resolve(platform::World& world, platform::Handle<T>& field, const char* name) {
  platform::GameObject* obj = world.FindAny(name);
  field = obj ? obj->GetComponentHandle<T>() : platform::Handle<T>{};
  if (!field) MinerDebug::Log(std::string("GM: no manager ") + name + " in this scene");
}
}  // namespace

void GM::Awake() {
  world().SetTargetFrameRate(60);
  gameState = GameState::HOME;
  _ = this;
  StatusHooks::Provide(this);
  ResolveManagers();
}

void GM::ResolveManagers() {
  // In the order the managers depend on each other. Managers this build does not have yet stay
  // empty, and every caller skips an empty one.
  Resolve(world(), hm, "HomeManager");
}

void GM::Start() { StartRoutine(CoStart(), "GM.CoStart"); }

void GM::OnDestroy() {
  if (_ == this) {
    _ = nullptr;
    StatusHooks::Provide(nullptr);
  }
}

platform::Routine GM::CoStart() {
  // Every clock callback relies on the save record, so nothing ticks before it exists.
  while (DM::_ == nullptr || DM::_->DB() == nullptr) co_await platform::NextFrame();
  started_ = true;
  StartRoutine(CoGameTimeClock(), "GM.CoGameTimeClock");
  StartRoutine(CoRealTimeClock(), "GM.CoRealTimeClock");
}

platform::Routine GM::CoGameTimeClock() {
  while (true) {
    co_await platform::WaitForSeconds(MinerUtil::TIME1);
    OnGameSecond();
  }
}

platform::Routine GM::CoRealTimeClock() {
  while (true) {
    co_await platform::WaitForSecondsRealtime(MinerUtil::RT_TIME1);
    OnRealSecond();
  }
}

void GM::OnGameSecond() {
  ++gameClockTicks_;
  // Stage selection's ticket refill, automatic mining (ores, then crystal) and the time pieces
  // tick here, in that order, once their managers are in the scene.
}

void GM::OnRealSecond() {
  ++realClockTicks_;
  // The in-game shop's fame supply ticks here once the shop is in the scene.
}

void GM::CollectLiveState(DB& db) const {
  (void)db;
  // The settings window's volume sliders and the time pieces' live storage are copied here once
  // those managers are in the scene.
}

float GM::OreBlessRewardBonus(int oreIdx) const {
  (void)oreIdx;
  return 0.0f;  // no ore blessing in this scene yet
}

float GM::RebornOreBonus() const {
  if (DM::_ == nullptr || DM::_->DB() == nullptr) return 0.0f;
  return DM::_->DB()->rebornDB.upgIncOrePer.Val();
}

int GM::ExtraIncCristal() const {
  return 0;  // no status totals in this scene yet
}

}  // namespace dd::game

// Effect pools and their one-second shows.
#include "game/game_effect_manager.h"

#include <string>

#include "game/enums.h"
#include "game/miner_debug.h"

namespace dd::game {

namespace {

// The break effect of pool `idx`: ores 1-8, then the treasure chest.
std::string BreakEffectName(int idx) {
  // Pool indices count from 0 but the object names count from 1, so idx 0 gives
  // "OreBrokenEF1(Clone)" and idx 7 gives "OreBrokenEF8(Clone)".
  return idx < 8 ? "OreBrokenEF" + std::to_string(idx + 1) + "(Clone)" : std::string("TreasureBrokenEF(Clone)");
}

}  // namespace

void DmgTextEF::Awake() {
  obj = gameObject().GetHandle();
  if (platform::GameObject* t = gameObject().FindChild("Txt")) txt = t->GetComponentHandle<platform::ui::Text>();
}

void GameEffectManager::Awake() {
  platform::GameObject* parent = &gameObject();
  // Stops one short of kPoolCnt: slots 0 to 8 are break effects, and slot 9 is filled below with
  // the damage numbers, which need a different factory.
  for (int i = 0; i < kPoolCnt - 1; ++i) {
    // Captures i by value, so each factory keeps its own index after the loop has moved on.
    auto make = [i](platform::World& w, platform::GameObject* p) -> platform::GameObject& {
      return w.CreateObject(BreakEffectName(i), p);
    };
    pool[static_cast<std::size_t>(i)] = std::make_unique<platform::ObjectPool>(
        world(), parent, make, BreakEffectName(i), platform::ObjectPool::kDefaultCapacity, kBreakEffectMaxKept);
  }
  auto makeDmg = [](platform::World& w, platform::GameObject* p) -> platform::GameObject& {
    platform::GameObject& o = w.CreateObject("DmgTxtEF(Clone)", p);
    // The "Txt" child has to exist before DmgTextEF is added, because that component's Awake looks
    // it up by name.
    platform::ui::CreateWidget<platform::ui::Text>(w, "Txt", &o);
    o.AddComponent<DmgTextEF>();
    return o;
  };
  pool[static_cast<std::size_t>(ToInt(EFIDX::DmgTxtEF))] = std::make_unique<platform::ObjectPool>(
      world(), parent, makeDmg, "DmgTxtEF", platform::ObjectPool::kDefaultCapacity, kDmgTxtMaxKept);
}

platform::ObjectPool* GameEffectManager::Pool(EFIDX efIdx) const {
  int i = static_cast<int>(efIdx);
  // NULL_ is -1 and fails the lower bound, so it yields null like any number from 10 up.
  return i >= 0 && i < kPoolCnt ? pool[static_cast<std::size_t>(i)].get() : nullptr;
}

void GameEffectManager::ShowEF(EFIDX efIdx, platform::Vec3 pos) {
  // CoShowEF uses the pool without a null check and relies on this test.
  if (efIdx == EFIDX::DmgTxtEF || Pool(efIdx) == nullptr) {
    // Damage numbers need their value (ShowDmgTxtEF); NULL_ and unknown numbers have no effect.
    if (efIdx != EFIDX::NULL_)
      MinerDebug::Log("GameEffectManager.ShowEF: no break effect " + std::to_string(static_cast<int>(efIdx)));
    return;
  }
  StartRoutine(CoShowEF(efIdx, pos), "GameEffectManager.CoShowEF");
}

void GameEffectManager::ShowDmgTxtEF(platform::Vec3 pos, int dmg) {
  StartRoutine(CoShowDmgTxtEF(pos, dmg), "GameEffectManager.CoShowDmgTxtEF");
}

platform::Routine GameEffectManager::CoShowEF(EFIDX efIdx, platform::Vec3 pos) {
  platform::ObjectPool* p = Pool(efIdx);
  platform::Handle<platform::GameObject> ef = p->Get();
  if (!ef) co_return;
  // Remembered before the wait so that Return can tell whether ReturnAll ran meanwhile: an effect
  // taken in round 3 is left alone once round_ is 4.
  const std::uint64_t round = round_;
  ef->SetWorldPosition({pos.x, pos.y, 0.0f});
  co_await platform::WaitForSeconds(kEffectSeconds);
  Return(efIdx, ef, round);
}

void GameEffectManager::Return(EFIDX efIdx, const platform::Handle<platform::GameObject>& ef, std::uint64_t round) {
  if (round != round_) return;
  // The handle is resolved again because the object may have been destroyed during the wait; an
  // inactive one is not released.
  if (platform::GameObject* o = ef.Get(); o != nullptr && o->ActiveSelf()) Pool(efIdx)->Release(*o);
}

void GameEffectManager::ReturnAll() {
  // ReturnAll does not stop the waiting routines; the new count makes their later Return calls do
  // nothing.
  ++round_;
  for (auto& p : pool)
    if (p) p->ReleaseAll();
}

platform::Routine GameEffectManager::CoShowDmgTxtEF(platform::Vec3 pos, int dmg) {
  platform::Handle<platform::GameObject> ef = Pool(EFIDX::DmgTxtEF)->Get();
  if (!ef) co_return;
  const std::uint64_t round = round_;
  ef->SetWorldPosition(pos);
  if (auto* d = ef->GetComponent<DmgTextEF>()) {
    // A pooled object still carries its previous number, so the text is set on every show.
    if (auto* t = d->txt.Get()) t->SetText(std::to_string(dmg));
    d->RestartTween();
  }
  co_await platform::WaitForSeconds(kEffectSeconds);
  Return(EFIDX::DmgTxtEF, ef, round);
}

}  // namespace dd::game

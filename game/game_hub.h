// The hub of the game scene: holds every game manager, the game state, and drives the two
// one-second clocks (game time and real time) once the save record exists.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game/bonus.h"
#include "game/enums.h"
#include "game/game_events.h"
#include "game/scene_extension.h"
#include "game/save/status_hooks.h"
#include "platform/scene.h"

namespace dd::game {

struct DB;
class UIManager;
class InventoryUIManager;
class InventoryDescriptionManager;
class RewardUIManager;
class FameManager;
class OreBlessManager;
class AutoMiningManager;
class OreProficiencyManager;
class ChallengeManager;
class StatusManager;
class TranscendManager;
class MushroomManager;
class AlchemyManager;
class TimePieceManager;
class SkillManager;
class SkillController;
class RebornManager;
class ShopManager;
class HomeManager;
class SelectStageManager;
class SettingManager;
class PlayManager;
class GameEffectManager;
class MineManager;
class StageManager;
class EmployManager;
class UpgradeManager;
class DropItemManager;

class GM : public platform::Component, public StatusHooks {
 public:
  // The hub of the live game scene, or null.
  static GM* _;

  GameState gameState = GameState::HOME;

  // Managers of the scene, each found by its object's name (which is its class name).
  // A manager the scene does not hold reads as gone; callers check before use.
  platform::Handle<UIManager> ui;
  platform::Handle<InventoryUIManager> ivm;
  platform::Handle<InventoryDescriptionManager> idm;
  platform::Handle<RewardUIManager> rwm;
  platform::Handle<FameManager> fm;
  platform::Handle<OreBlessManager> obm;
  platform::Handle<AutoMiningManager> amm;
  platform::Handle<OreProficiencyManager> pfm;
  platform::Handle<ChallengeManager> clm;
  platform::Handle<StatusManager> sttm;
  platform::Handle<TranscendManager> tsm;
  platform::Handle<MushroomManager> mrm;
  platform::Handle<AlchemyManager> acm;
  platform::Handle<TimePieceManager> tpm;
  platform::Handle<SkillManager> skm;
  platform::Handle<SkillController> skc;
  platform::Handle<RebornManager> rbm;
  platform::Handle<ShopManager> spm;
  platform::Handle<HomeManager> hm;
  platform::Handle<SelectStageManager> ssm;
  platform::Handle<SettingManager> stm;
  platform::Handle<PlayManager> pm;
  platform::Handle<GameEffectManager> efm;
  platform::Handle<MineManager> mnm;
  platform::Handle<StageManager> stgm;
  platform::Handle<EmployManager> epm;
  platform::Handle<UpgradeManager> ugm;
  platform::Handle<DropItemManager> dim;

  // Seconds ticked by each clock since the scene started.
  std::int64_t GameClockTicks() const { return gameClockTicks_; }
  std::int64_t RealClockTicks() const { return realClockTicks_; }
  bool Started() const { return started_; }

  // What the core publishes (runs, floors, ores, clocks, saves) for libraries above it.
  GameEvents events;
  // The bonuses that progression systems add to the status totals.
  BonusRegistry bonuses;
  // The questions the core asks of systems above it.
  GameQueries queries;

  // Copies live values that managers hold outside the record (volume sliders, and whatever
  // subscribers of collectLiveState keep) into it; the data manager calls this before every save.
  void CollectLiveState(DB& db);
  // Announces the reload (sceneReloading) and loads the game scene anew.
  void ReloadScene();

  // The extensions of the scene (set by the scene builder before the hub wakes): attached in
  // their order right after the core's managers are resolved.
  void SetExtensions(std::vector<GameSceneExtension> extensions) { extensions_ = std::move(extensions); }

  // StatusHooks: what the counted-item record asks of the game.
  float OreBlessRewardBonus(int oreIdx) const override;
  float RebornOreBonus() const override;
  int ExtraIncCristal() const override;
  GameState CurrentGameState() const override { return gameState; }
  // The stage selection's ticket counter follows the ore tickets.
  void OnOreTicketChanged(int value) override;
  // The inventory's alert dot and its slots follow the counted items.
  void OnChestOrBoxChanged() override;
  void OnInventorySlotsChanged() override;
  // The top bars show the resource and mushroom counts (red over the cap).
  void OnRscChanged(int idx, int value, bool overCap) override;
  void OnMushChanged(int idx, int value) override;
  // Screens and the shell hear of every gold-coin change (goldCoinChanged).
  void OnGoldCoinChanged(int value) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ResolveManagers();
  // One second of game time: the ticket refill, automatic mining and time pieces.
  void OnGameSecond();
  // One second of real time: the fame supply.
  void OnRealSecond();
  platform::Routine CoStart();
  platform::Routine CoGameTimeClock();
  platform::Routine CoRealTimeClock();

  std::int64_t gameClockTicks_ = 0;
  std::int64_t realClockTicks_ = 0;
  bool started_ = false;
  std::vector<GameSceneExtension> extensions_;
};

}  // namespace dd::game

// What the run's managers need from the other areas of the game, each reached through one
// small function that checks the manager is there: status totals (a new game's values when
// the scene has no status manager), sounds, pop-ups, effects, texts and the save record.
#pragma once

#include <string>
#include <vector>

#include "game/enums.h"
#include "game/sound_manager.h"
#include "platform/scene.h"

namespace dd::game {

struct DB;
struct StatusDB;
struct GameEvents;
class PlayManager;
class StageManager;
class MineManager;
class EmployManager;
class ChallengeManager;
class SelectStageManager;

namespace runlink {

// The save record, or null before it is loaded.
DB* Db();
StatusDB* Status();

// Status totals.
int ExtraAtk();
float ExtraAtkPer();
float ExtraAtkSpdPer();
float ExtraMovSpdPer();
float ExtraBagStgPer();
int ExtraIncTimer();
float ExtraNextSkipPer();
int TotalPopulation();
int ExtraStartFloor();
float ExtraChestSpawnPer();
int ExtraTreasureChest();

// The hub's events, or null without a hub.
GameEvents* Events();

// The run's own managers, through the hub.
PlayManager* Play();
StageManager* Stage();
MineManager* Mine();
EmployManager* Employ();
ChallengeManager* Challenge();
SelectStageManager* SelectStage();
GameState State();
void SetState(GameState s);

// Sound.
using SFX = SoundManager::SFX;
using BGM = SoundManager::BGM;
void Sfx(SFX sfx);
void RandomSfx(SFX first, SFX last);
void Bgm(BGM bgm, bool isLoop);
void PauseBgm(bool isOn);

// Pop-ups, bars and effects.
void Warning(const std::string& msg);
void Notice(const std::string& msg);
void ShowTopRscGroup(bool show);
void OreAttraction(Enum::RSC ore);
void ChestAttraction();
// Break effect number `efIdx` (a block's OreType) and a floating damage number.
void BreakEffect(int efIdx, platform::Vec3 pos);
void DamageNumber(platform::Vec3 pos, int dmg);
void HideHomeWindow();
void ActivateHome();

// Results and drops.
void ShowGameoverReward(const std::vector<int>& tally);
// The result screen's record line: shows `text` (or hides it when empty).
void SetNewBestFloorMsg(const std::string& text);
void DropBonusItem();

// The localised text of a key ("" when missing).
std::string L(const std::string& key);

}  // namespace runlink
}  // namespace dd::game

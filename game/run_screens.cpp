// Building the run's screens (from the layout package Run), field and managers.
#include "game/run_screens.h"

#include <string>

#include "game/challenge_manager.h"
#include "game/employ_manager.h"
#include "game/game_data.h"
#include "game/mine_manager.h"
#include "game/play_manager.h"
#include "game/presentation_screens.h"
#include "game/select_stage_manager.h"
#include "game/stage_manager.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"

namespace dd::game {

namespace {

using platform::GameObject;
using platform::World;
namespace ui = platform::ui;

constexpr const char* kPackage = "Run";

// The result is null when the layout could not be created, so callers that go on to use the object
// check it first.
GameObject* Screen(World& w, const char* resource, bool visible) {
  GameObject* o = CreateScreen(w, kPackage, resource);
  if (o && !visible) o->SetActive(false);
  return o;
}

// Gives the named HUD node a one-shot animation of `seconds` (titles, transitions); they start
// hidden in the layout and play when restarted.
void Animate(GameObject* hud, const char* name, double seconds) {
  // A missing HUD or an unknown node name is skipped without an error, so renaming a node in the
  // layout silently loses its animation.
  GameObject* o = hud ? hud->FindDescendant(name) : nullptr;
  if (o == nullptr) return;
  auto& anim = o->AddComponent<platform::OneShotAnimation>();
  anim.duration = seconds;
  o->SetActive(false);
}

// The stage entries need both the pop-up and its list; if either is absent the function leaves
// without adding any.
void BuildStageSelection(World& w, const GameData& data) {
  GameObject* popUp = Screen(w, "SelectStagePopUp", false);
  GameObject* listObj = popUp ? popUp->FindDescendant("StageList") : nullptr;
  auto* list = listObj ? listObj->GetComponent<ui::List>() : nullptr;
  if (list == nullptr) return;
  // Ids count from 0 but names from 1: i = 0 gives id 0, "StgInfo1", "UI_MineStage1" and
  // unlockPrices[0]. The price table therefore needs at least kMineCnt values.
  for (int i = 0; i < StageData::kMineCnt; ++i) {
    GameObject* entry = list->AddItem();
    if (entry == nullptr) return;
    entry->SetName("StgInfo" + std::to_string(i + 1));
    StgInfo& info = entry->AddComponent<StgInfo>();
    info.id = i;
    info.name = "UI_MineStage" + std::to_string(i + 1);
    info.unlockPrice = data.stage.unlockPrices[static_cast<std::size_t>(i)];
  }
}

void BuildHiring(World& w) {
  Screen(w, "EmployPopUp", false);
  Screen(w, "CharaGachaPopUp", false);
}

// The HUD root starts visible, while the animated nodes inside it and the pause pop-up start
// hidden.
void BuildRunHud(World& w) {
  GameObject* hud = Screen(w, "PlayHUD", true);
  Animate(hud, "StageTitleTxt", 2.0);
  Animate(hud, "FloorSkipChara", 1.5);
  Animate(hud, "FloorSkipTitle1", 1.5);
  Animate(hud, "FloorSkipTitle2", 1.5);
  Animate(hud, "CutoutMask", 1.0);
  Screen(w, "PausePopUp", false);
}

void BuildField(World& w, const GameData& data) {
  // One backdrop per resource number, each using the sprite at the same index. Only number 0
  // starts active, so the backdrops do not draw over one another.
  for (int i = 0; i < Enum::RSC_CNT; ++i) {
    GameObject& map = w.CreateObject("StageTileMap" + std::to_string(i));
    map.AddComponent<platform::SpriteRenderer>().sprite = data.stage.backdrops[static_cast<std::size_t>(i)];
    map.SetActive(i == 0);
  }
  GameObject& home = w.CreateObject("Home");
  home.SetWorldPosition(data.stage.homePoint);
  w.CreateObject("OreGroup");
  w.CreateObject("WorkerGroup");
}

}  // namespace

void BuildRunScreens(World& world) {
  // Fetched before anything is created, so when the data cannot be read the exception leaves no
  // run object behind in the scene.
  const GameData& data = GameData::Get();
  BuildStageSelection(world, data);
  BuildHiring(world);
  BuildRunHud(world);
  Screen(world, "ChallengeWindow", false);
  BuildField(world, data);

  // The managers come last, so the screens and field objects built above already exist when their
  // components are added.
  world.CreateObject("ChallengeManager").AddComponent<ChallengeManager>();
  world.CreateObject("SelectStageManager").AddComponent<SelectStageManager>();
  world.CreateObject("PlayManager").AddComponent<PlayManager>();

  MineManager& mnm = world.CreateObject("MineManager").AddComponent<MineManager>();
  // Assigned after AddComponent has returned, so code that runs while the component is being added
  // cannot see it yet. The same holds for the fields filled in below.
  mnm.goblinPrefs = data.miners;

  StageManager& stgm = world.CreateObject("StageManager").AddComponent<StageManager>();
  stgm.treasureChestSpawnDefPer = data.stage.treasureChestSpawnDefPer;
  stgm.oreAreaInterval = data.stage.oreAreaInterval;
  stgm.orePrefs = data.stage.oreBlocks;
  stgm.treasureChestPref = data.stage.treasureChest;
  stgm.outerTopLeft = data.stage.outerTopLeft;
  stgm.outerBottomRight = data.stage.outerBottomRight;
  stgm.innerTopLeft = data.stage.innerTopLeft;
  stgm.innerBottomRight = data.stage.innerBottomRight;

  EmployManager& epm = world.CreateObject("EmployManager").AddComponent<EmployManager>();
  // Filled from the same list as the mine manager's goblinPrefs, so one index means the same miner
  // in both. Filtering or reordering just one of them would break that match.
  epm.charaPrefArr = data.miners;
  epm.cardGradeBgSprs = data.cardGradeBgSprites;
}

}  // namespace dd::game

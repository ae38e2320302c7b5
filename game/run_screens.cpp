// Building the run's screens, field and managers.
#include "game/run_screens.h"

#include <string>

#include "game/challenge_manager.h"
#include "game/employ_manager.h"
#include "game/game_data.h"
#include "game/mine_manager.h"
#include "game/play_manager.h"
#include "game/select_stage_manager.h"
#include "game/stage_manager.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"

namespace dd::game {

namespace {

using platform::GameObject;
using platform::World;
namespace ui = platform::ui;

template <typename W>
W& Widget(World& w, const std::string& name, GameObject* parent, bool visible = true) {
  W& widget = ui::CreateWidget<W>(w, name, parent);
  if (!visible) widget.SetVisible(false);
  return widget;
}

// A widget that plays once when restarted (titles, transitions).
template <typename W>
W& Animated(World& w, const std::string& name, GameObject* parent, double seconds) {
  W& widget = ui::CreateWidget<W>(w, name, parent);
  auto& anim = widget.gameObject().template AddComponent<platform::OneShotAnimation>();
  anim.duration = seconds;
  widget.SetVisible(false);
  return widget;
}

void BuildStageSelection(World& w, const GameData& data) {
  GameObject& popUp = Widget<ui::Panel>(w, "SelectStagePopUp", nullptr, false).gameObject();
  Widget<ui::Text>(w, "StageTicketCntTxt", &popUp);
  Widget<ui::Text>(w, "StageTicketTimerTxt", &popUp);
  Widget<ui::Button>(w, "SelectStageCloseBtn", &popUp);
  for (int i = 0; i < StageData::kMineCnt; ++i) {
    GameObject& entry = w.CreateObject("StgInfo" + std::to_string(i + 1), &popUp);
    entry.AddComponent<ui::Panel>();
    Widget<ui::Text>(w, "NameTxt", &entry);
    Widget<ui::Text>(w, "BestFloorTxt", &entry);
    Widget<ui::Button>(w, "EnterBtn", &entry);
    GameObject& unlock = Widget<ui::Button>(w, "UnlockPriceBtn", &entry).gameObject();
    Widget<ui::Text>(w, "UnlockPriceTxt", &unlock);
    Widget<ui::Panel>(w, "LockedPanel", &entry);
    StgInfo& info = entry.AddComponent<StgInfo>();
    info.id = i;
    info.name = "UI_MineStage" + std::to_string(i + 1);
    info.unlockPrice = data.stage.unlockPrices[static_cast<std::size_t>(i)];
  }
}

void BuildHiring(World& w) {
  GameObject& popUp = Widget<ui::Panel>(w, "EmployPopUp", nullptr, false).gameObject();
  Widget<ui::Panel>(w, "CharaCardContent", &popUp);
  Widget<ui::Image>(w, "CharaImg", &popUp);
  Widget<ui::Image>(w, "CharaBg", &popUp);
  Widget<ui::Text>(w, "CharaNameTxt", &popUp);
  Widget<ui::Text>(w, "CharaAbilityValTxt", &popUp);
  Widget<ui::Text>(w, "RandomGradeTableValTxt", &popUp);
  Widget<ui::Text>(w, "CurFameLvTxt", &popUp);
  Widget<ui::Button>(w, "FameInfoIconBtn", &popUp);
  GameObject& play = Widget<ui::Button>(w, "EmployPlayBtn", &popUp).gameObject();
  Widget<ui::Text>(w, "PlayBtnNeedTicketCntTxt", &play);
  Widget<ui::Text>(w, "PlayBtnEmployCntTxt", &play);
  Widget<ui::Button>(w, "EmployCloseBtn", &popUp);

  GameObject& result = Widget<ui::Panel>(w, "CharaGachaPopUp", nullptr, false).gameObject();
  Widget<ui::Panel>(w, "CharaGachaContent", &result);
  GameObject& retry = Widget<ui::Button>(w, "GachaRetryBtn", &result).gameObject();
  Widget<ui::Text>(w, "NeedTicketCntTxt", &retry);
  Widget<ui::Text>(w, "CurNeedTicketCntTxt", &result, false);
  Widget<ui::Button>(w, "GachaPlayBtn", &result);
}

void BuildRunHud(World& w) {
  GameObject& hud = Widget<ui::Panel>(w, "PlayHUD", nullptr).gameObject();
  Widget<ui::Text>(w, "StageTxt", &hud);
  Widget<ui::Text>(w, "TimerTxt", &hud);
  Widget<ui::Button>(w, "PauseIconBtn", &hud);
  Animated<ui::Text>(w, "StageTitleTxt", &hud, 2.0);
  Animated<ui::Image>(w, "FloorSkipChara", &hud, 1.5);
  Animated<ui::Text>(w, "FloorSkipTitle1", &hud, 1.5);
  Animated<ui::Text>(w, "FloorSkipTitle2", &hud, 1.5);
  Widget<ui::Text>(w, "FloorCountUpTxt", &hud, false);
  Animated<ui::Image>(w, "CutoutMask", &hud, 1.0);

  GameObject& pause = Widget<ui::Panel>(w, "PausePopUp", nullptr, false).gameObject();
  Widget<ui::Button>(w, "ContinueBtn", &pause);
  Widget<ui::Button>(w, "GiveUpBtn", &pause);
}

void BuildChallengeWindow(World& w) {
  GameObject& window = Widget<ui::Panel>(w, "ChallengeWindow", nullptr, false).gameObject();
  Widget<ui::Text>(w, "RedTicketCntTxt", &window);
  Widget<ui::Text>(w, "ChallengeLevelTxt", &window);
  Widget<ui::Button>(w, "ChallengeEnterBtn", &window);
  Widget<ui::Button>(w, "ChallengeCloseBtn", &window);
}

void BuildField(World& w, const GameData& data) {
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
  const GameData& data = GameData::Get();
  BuildStageSelection(world, data);
  BuildHiring(world);
  BuildRunHud(world);
  BuildChallengeWindow(world);
  BuildField(world, data);

  world.CreateObject("ChallengeManager").AddComponent<ChallengeManager>();
  world.CreateObject("SelectStageManager").AddComponent<SelectStageManager>();
  world.CreateObject("PlayManager").AddComponent<PlayManager>();

  MineManager& mnm = world.CreateObject("MineManager").AddComponent<MineManager>();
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
  epm.charaPrefArr = data.miners;
  epm.cardGradeBgSprs = data.cardGradeBgSprites;
  epm.hiringOddsByFameLevel = data.hiringOddsByFameLevel;
}

}  // namespace dd::game

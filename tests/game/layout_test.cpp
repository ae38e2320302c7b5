// The screens' layout packages: every file loads and builds, every widget name the game code
// looks up is a node of the package it is built from, and the built scene has them all under
// its UI root.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/assets.h"
#include "game/game_data.h"
#include "game/enums.h"
#include "game/presentation_screens.h"
#include "game/reward_ui_manager.h"
#include "game/save/records.h"
#include "platform/ui/layout.h"
#include "platform/ui/package.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/widgets.h"
#include "support/game_fixture.h"

namespace dd::game {
namespace {

namespace ui = platform::ui;
using namespace presentation_ui;

// One component of a layout package together with the node names that must exist in it.
struct Lookup {
  std::string package;
  std::string resource;
  std::vector<std::string> names;
};

// Gives `count` names numbered upward from `first`: a count of 3 starting at 1 ends in 1, 2 and 3.
// Most callers start at 0.
std::vector<std::string> NumberedNames(const char* prefix, int count, int first = 0) {
  std::vector<std::string> out;
  for (int i = first; i < first + count; ++i) out.push_back(Numbered(prefix, i));
  return out;
}

// The first list is taken by value and extended, so the caller's own list stays as it was;
// duplicates are kept.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The names the managers find their widgets by, per component they come from.
std::vector<Lookup> Lookups() {
  // This table is kept by hand: a name that the game starts to look up is checked by the tests
  // below once it is entered here. Slots, cards and bars that are built many times are listed with
  // the names of their inner nodes, such as Frame or Icon, and not with the names of their copies.
  return {
      {"Home", "HomeWindow", {"HomeWindow", kTitleLogoImg, "GameStartBtn", "ShowEmployPopUpBtn"}},
      {"Home", "HomeUIGroup", {kHomeUIGroup, kMenuIconBtn, kInventoryIconBtn}},
      {"Home", "Version", {kVersionTxt}},
      {"TopBars", kTopRscGroup, Join({kTopRscGroup, kTopRscCloseBtn}, NumberedNames(kTopRscTxtPrefix, Enum::RSC_CNT))},
      {"TopBars", kTopMushGroup, Join({kTopMushGroup, kTopMushCloseBtn}, NumberedNames(kTopMushTxtPrefix, Enum::MUSH_CNT))},
      {"Menu", kMenuPopUp,
       {kMenuPopUp, kMenuPopUpCloseBtn, kMenuStatusBtn, kMenuSettingBtn, kMenuChallengeBtn, kMenuRankBtn,
        kMenuGoldMineBtn, kMenuEternalBlessBtn, kMenuBossBtn}},
      {"PopUps", kWarningMsgPopUp, {kWarningMsgPopUp, kWarningMsgTxt}},
      {"PopUps", kNoticeMsgPopUp, {kNoticeMsgPopUp, kNoticeMsgTxt}},
      {"PopUps", kConfirmPopUp,
       {kConfirmPopUp, kConfirmTitleTxt, kConfirmMsgTxt, kConfirmYesBtn, kConfirmYesBtnTxt, kConfirmNoBtn,
        kConfirmNoBtnTxt, kConfirmAdsBtn}},
      {"PopUps", kUnlockPopUp, {kUnlockPopUp, kUnlockDimScreenBtn, kUnlockLogoImg, kUnlockTitleTxt, kUnlockMsgTxt}},
      {"PopUps", kAttractionPtcGroup,
       Join({kAttractionPtcGroup, kTreasureChestAttractionPtc}, NumberedNames(kOreAttractionPtcPrefix, Enum::RSC_CNT))},
      {"Setting", kSettingWindow,
       Join({kSettingWindow, kSettingCloseBtn, kRebornCntTxt, kBgmSlider, kSfxSlider, kSelectLanguageBtn,
             kLanguagePanel, kResetBtn, kTestModeBtn, kReviewBtn, kAppQuitBtn},
            NumberedNames(kLanguageBtnPrefix, kLanguageCnt))},
      {"Status", "StatusWindow",
       Join({"StatusWindow", "StatusFameLvTxt", "StatusBestTotalFloorTxt", "StatusChallengeBestFloorTxt",
             "MyStatusTxt0", "MyStatusTxt1", "StatusCloseBtn"},
            NumberedNames("StatusOreBestFloorTxt", StageDB::kBestFloorCnt))},
      {"Inventory", "InventoryWindow", {"InventoryWindow", "InventoryCloseBtn", "InvContent"}},
      {"Inventory", "InvSlot", {"Frame", "Icon", "CntTxt"}},
      {"Inventory", "InvDescWindow",
       {"InvDescWindow", "InvDescTitleTxt", "InvDescIcon", "InvDescContentTxt", "InvDescCntTxt", "InvDescConfirmBtn",
        "InvDescConfirmBtnTxt", "InvDescCloseBtn"}},
      {"Reward", "RewardUIPopUp", {"RewardUIPopUp", "RewardDimScreenBtn", "NewBestFloorMsgTxt", "RewardContent"}},
      {"Reward", "RewardSlot", {"Frame", "Icon", "CntTxt"}},
      {"Reward", "DropMsgBar", {"Txt"}},
      {"Reward", "DropMsgInActiveGroup", {"DropMsgInActiveGroup"}},
      {"Reward", "DropMsgActiveGroup", {"DropMsgActiveGroup"}},
      {"Run", "SelectStagePopUp",
       {"SelectStagePopUp", "StageTicketCntTxt", "StageTicketTimerTxt", "SelectStageCloseBtn", "StageList"}},
      {"Run", "StgInfo", {"NameTxt", "BestFloorTxt", "EnterBtn", "UnlockPriceBtn", "UnlockPriceTxt", "LockedPanel"}},
      {"Run", "EmployPopUp",
       {"EmployPopUp", "CharaCardContent", "CharaImg", "CharaBg", "CharaNameTxt", "CharaAbilityValTxt",
        "RandomGradeTableValTxt", "CurFameLvTxt", "FameInfoIconBtn", "EmployPlayBtn", "PlayBtnNeedTicketCntTxt",
        "PlayBtnEmployCntTxt", "EmployCloseBtn"}},
      {"Run", "CharaCard", Join({"Bg", "Portrait"}, NumberedNames("Highlight", 6))},
      {"Run", "CharaGachaPopUp",
       {"CharaGachaPopUp", "CharaGachaContent", "GachaRetryBtn", "NeedTicketCntTxt", "CurNeedTicketCntTxt",
        "GachaPlayBtn"}},
      {"Run", "PlayHUD",
       {"PlayHUD", kFieldViewName, "StageTxt", "TimerTxt", "PauseIconBtn", "StageTitleTxt", "FloorSkipChara",
        "FloorSkipTitle1", "FloorSkipTitle2", "FloorCountUpTxt", "CutoutMask"}},
      {"Run", "PausePopUp", {"PausePopUp", "ContinueBtn", "GiveUpBtn"}},
      {"Run", "ChallengeWindow",
       {"ChallengeWindow", "RedTicketCntTxt", "ChallengeLevelTxt", "ChallengeEnterBtn", "ChallengeCloseBtn"}},
  };
}

// Names the scene makes from the packages' templates, one per mine, item or reward.
std::vector<std::string> TemplateNames() {
  // Mines count from 1, so the first row is StgInfo1; the message bars further down count from 0.
  std::vector<std::string> out = NumberedNames("StgInfo", StageData::kMineCnt, 1);
  for (int i = 0; i < Enum::INV_CNT; ++i)
    out.push_back("InvSlot_" + std::string(RewardEnumName(static_cast<Enum::RWD>(i))));
  // A reward kind without a name still has a slot, which the scene calls RewardSlot_NONE.
  for (Enum::RWD r : Enum::GetEnumRWDArr()) {
    std::string name(RewardEnumName(r));
    out.push_back("RewardSlot_" + (name.empty() ? std::string("NONE") : name));
  }
  return Join(out, NumberedNames("DropMsgBar", 5));
}

// Matches whole names exactly, including upper and lower case.
bool Contains(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(Layouts, EveryPackageFileLoadsAndEveryComponentBuilds) {
  // The test uses a library of its own on the asset folder, so loading errors can be read from it
  // directly through LastError().
  ui::PackageLibrary lib(AssetDir() / "ui");
  // The game scene is not loaded; the fixture just supplies a world in which the components can be
  // built.
  test::GameWorld g;
  platform::World& world = g.world;
  int files = 0;
  // The folder is read instead of a fixed list, so a newly added package is tested without a
  // change here.
  for (const auto& entry : std::filesystem::directory_iterator(AssetDir() / "ui")) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    // The file name without its extension is the package name, as Load() expects it.
    const std::string name = entry.path().stem().string();
    // A package that fails to load stops the test, because its component list is read next; a
    // single component that fails to build is reported and the loop goes on.
    const ui::Package* pkg = lib.Load(name);
    ASSERT_NE(pkg, nullptr) << lib.LastError();
    for (const std::string& c : pkg->ComponentNames())
      EXPECT_NE(lib.CreateComponent(world, name, c), nullptr) << name << "/" << c << ": " << lib.LastError();
  }
  // An empty folder would pass the loop without checking anything. Nine is the number of packages
  // named in Lookups().
  EXPECT_GE(files, 9);
}

TEST(Layouts, EveryNameTheGameLooksUpIsANodeOfItsComponent) {
  ui::PackageLibrary lib(AssetDir() / "ui");
  for (const Lookup& l : Lookups()) {
    ASSERT_NE(lib.Load(l.package), nullptr) << lib.LastError();
    // The names are read from the package itself, so this check needs no world and tells a faulty
    // layout from a faulty scene.
    const std::vector<std::string> nodes = lib.NodeNames(l.package, l.resource);
    // An empty list means that the component is missing, which is reported once here before each
    // of its names fails too.
    EXPECT_FALSE(nodes.empty()) << l.package << "/" << l.resource << " is missing";
    for (const std::string& name : l.names)
      EXPECT_TRUE(Contains(nodes, name)) << l.package << "/" << l.resource << " has no node '" << name << "'";
  }
}

TEST(Layouts, TheGameSceneHasEveryLookedUpWidgetUnderItsUiRoot) {
  test::GameWorld g;
  g.Load();
  g.Frames(1);
  platform::GameObject* root = g.world.FindAny(kUiRootName);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->GetComponent<ui::UiRoot>(), nullptr);
  std::vector<std::string> names = TemplateNames();
  // The five components skipped here are templates. The scene holds them as copies with names of
  // their own, which TemplateNames() already added, and their inner names repeat from copy to
  // copy.
  for (const Lookup& l : Lookups())
    if (l.resource != "InvSlot" && l.resource != "RewardSlot" && l.resource != "StgInfo" && l.resource != "CharaCard" &&
        l.resource != "DropMsgBar")
      names = Join(names, l.names);
  for (const std::string& name : names) {
    // The search starts at the UI root, so an object with the right name elsewhere in the scene
    // does not count.
    platform::GameObject* o = root->FindDescendant(name);
    EXPECT_NE(o, nullptr) << "'" << name << "' is not under the UI root";
    // The check for null lets the loop go on to the remaining names after a missing one.
    if (o) {
      EXPECT_NE(ui::WidgetOf(*o), nullptr) << "'" << name << "' carries no widget";
    }
  }
}

TEST(Layouts, EntriesOtherScreensAddToTheMenuGetFreeCellsOnTheBoard) {
  GameSceneSettings settings;
  // The extension stands for another screen that adds its own entries to the menu while the scene
  // is built.
  settings.extensions.push_back(GameSceneExtension{});
  settings.extensions.back().build = [](platform::World& w) {
    platform::GameObject* menu = w.FindAny(kMenuPopUp);
    // A failed ASSERT inside the lambda leaves the lambda alone; it guards the two calls that use
    // the pointer.
    ASSERT_NE(menu, nullptr);
    // The buttons are created under the pop-up itself, not under the board. Moving them onto the
    // board, placing and labelling them is left to the game, and that is what the test checks.
    ui::CreateWidget<ui::Button>(w, "MenuFirstExtraBtn", menu);
    ui::CreateWidget<ui::Button>(w, "MenuSecondExtraBtn", menu);
  };
  test::GameWorld g(settings);
  g.Load();
  // The entries are looked for after one frame has run, not straight after loading.
  g.Frames(1);
  platform::GameObject* board = g.world.FindAny("MenuBoard");
  ASSERT_NE(board, nullptr);
  // Collects the places of all buttons on the board except the close button. The two added entries
  // are among them, so each of them meets its own rectangle once in the count below.
  std::vector<ui::Rect> taken;
  for (const auto& c : board->Children())
    if (auto* b = c->GetComponent<ui::Button>(); b && c->Name() != kMenuPopUpCloseBtn)
      taken.push_back(ui::ResolveRect(b->rect, ui::Rect{0, 0, 500, 640}));
  for (const char* name : {"MenuFirstExtraBtn", "MenuSecondExtraBtn"}) {
    platform::GameObject* o = board->FindChild(name);
    // FindChild on the board proves the move: a button still lying directly under the pop-up would
    // not be found here.
    ASSERT_NE(o, nullptr) << name << " was not moved onto the board";
    const ui::Rect r = ui::ResolveRect(o->GetComponent<ui::Button>()->rect, ui::Rect{0, 0, 500, 640});
    // Two rectangles overlap when each begins before the other ends, on both axes. The comparisons
    // are strict, so cells that merely touch do not count: one that ends at x = 100 and one that
    // starts there are apart.
    int overlaps = 0;
    for (const ui::Rect& t : taken)
      if (r.x < t.x + t.w && t.x < r.x + r.w && r.y < t.y + t.h && t.y < r.y + r.h) ++overlaps;
    EXPECT_EQ(overlaps, 1) << name << " overlaps another entry";  // itself only
    // The board is taken as 640 high, so an entry pushed into a row below its lower edge fails.
    EXPECT_LE(r.y + r.h, 640.0f) << name << " falls off the board";
  }
  // The test sets no label, so the text has to come from the object name: MenuFirstExtraBtn
  // without Menu and Btn, split before the capital letter, gives First Extra.
  EXPECT_EQ(board->FindChild("MenuFirstExtraBtn")->GetComponent<ui::Button>()->label, "First Extra");
}

}  // namespace
}  // namespace dd::game

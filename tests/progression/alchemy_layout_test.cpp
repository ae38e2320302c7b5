// The mushroom, alchemy and transcend layout packages carry every name their managers look up,
// and the game scene has the windows, their rows, the home-scene decorations and the three menu
// entries on the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/assets.h"
#include "game/presentation_screens.h"
#include "platform/ui/package.h"
#include "progression/alchemy_manager.h"
#include "progression/alchemy_screens.h"
#include "progression/transcend_manager.h"
#include "support/progression_fixture.h"

namespace dd::game {
namespace {

namespace ui = platform::ui;
namespace aui = alchemy_ui;

// The tests hold the names used by the screen code against the layouts at two levels. The first
// reads node names straight from the packages and needs no world, with this exact-match search
// deciding whether a name is present; the second builds the whole game scene and looks for the
// live objects. Numbered names come from the same helper functions and counts that the game
// headers supply, so raising a count makes the tests demand the added nodes as well.
bool Contains(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(AlchemyLayout, EveryLookedUpNameIsANodeOfItsComponent) {
  ui::PackageLibrary lib(AssetDir() / "ui");
  std::vector<std::string> mush{aui::kMushroomWindow, aui::kMushroomCloseBtn, aui::kMushLockFrame, aui::kMushImg,
                                aui::kMushCntTxt,     aui::kMushNameTxt,      aui::kMushLvTxt,     aui::kMushAbilityTxt,
                                aui::kMushBonusListTxt, aui::kMushUpgradeBtn, aui::kMushBtnImg,    "MushLockTxt"};
  // The numbered buttons run from index 0 to MUSH_CNT - 1, so the layout needs one node for each
  // index.
  for (int i = 0; i < Enum::MUSH_CNT; ++i) mush.push_back(aui::MushBtnName(i));
  std::vector<std::string> alchemy{aui::kAlchemyWindow, aui::kAlchemyCloseBtn, aui::kAlchemyTargetImg,
                                   aui::kAlchemyInfoTxt, aui::kAlchemySlider,  aui::kAlchemyAmountTxt,
                                   aui::kAlchemyCreateBtn, aui::kNeedTxt};
  for (int i = 0; i < aui::kNeedRowCnt; ++i) alchemy.push_back(aui::NeedRowName(i));
  for (int c = 0; c < AlchemyManager::kCateCnt; ++c) {
    alchemy.push_back(aui::CategoryTabName(c));
    alchemy.push_back(aui::CategoryListName(c));
  }
  std::vector<std::string> decos{aui::kHomeDecoLayer};
  for (int id = 0; id < Enum::DECO_CNT; ++id) decos.push_back(aui::HomeDecoName(id));
  // Each row ties a list of names to the one component that must hold them. Alchemy appears three
  // times because its window, its item button and the decoration layer are separate components,
  // and a name found in one of them doesn't count for another.
  const struct {
    const char* package;
    const char* resource;
    std::vector<std::string> names;
  } lookups[] = {
      {"Mushroom", aui::kMushroomWindow, mush},
      {"Alchemy", aui::kAlchemyWindow, alchemy},
      {"Alchemy", "AlchemyItemBtn", {aui::kItemImg, aui::kItemTxt}},
      {"Alchemy", aui::kHomeDecoLayer, decos},
      {"Transcend", aui::kTranscendWindow,
       {aui::kTranscendWindow, aui::kTranscendCloseBtn, aui::kTranscendLockFrame, "TranscendRows", "TranscendLockTxt"}},
  };
  for (const auto& l : lookups) {
    const std::vector<std::string> nodes = lib.NodeNames(l.package, l.resource);
    // An empty list means the package or component could not be read, and LastError gives the
    // cause. The checks are EXPECT rather than ASSERT, so one run reports every absent name across
    // all rows.
    EXPECT_FALSE(nodes.empty()) << l.package << "/" << l.resource << " is missing: " << lib.LastError();
    for (const std::string& name : l.names)
      EXPECT_TRUE(Contains(nodes, name)) << l.package << "/" << l.resource << " has no node '" << name << "'";
  }
}

TEST(AlchemyLayout, TheScreensRowsAndDecorationsAreInTheSceneAndTheEntriesOnTheBoard) {
  test::ProgressionWorld g;
  platform::GameObject* root = g.world.FindAny(kUiRootName);
  ASSERT_NE(root, nullptr);
  std::vector<std::string> names{aui::kMushroomAlertRedDot};
  for (const auto& d : TranscendManager::RowDefs()) names.emplace_back(d.rowName);
  const AlchemyRecipes& r = AlchemyRecipeTable();
  // The number of items differs by category, so the inner bound is asked from the recipe table.
  // With 3 recipes in category 0 and 1 in category 1, for example, the pairs would be (0,0),
  // (0,1), (0,2) and (1,0).
  for (int c = 0; c < AlchemyManager::kCateCnt; ++c)
    for (int i = 0; i < r.Count(static_cast<Enum::ALCHEMY_CATE>(c)); ++i) names.push_back(aui::ItemBtnName(c, i));
  for (int id = 0; id < Enum::DECO_CNT; ++id) names.push_back(aui::HomeDecoName(id));
  for (const std::string& name : names) EXPECT_NE(root->FindDescendant(name), nullptr) << name;
  // The search above starts at the UI root and would accept a decoration under any window. Looking
  // up one of them from HomeWindow ties the layer to its place; the index 7 has to stay below
  // DECO_CNT.
  EXPECT_NE(g.world.FindAny("HomeWindow")->FindDescendant(aui::HomeDecoName(7)), nullptr)
      << "the decorations stand in the home scene";
  platform::GameObject* board = g.world.FindAny("MenuBoard");
  ASSERT_NE(board, nullptr);
  // The entries are sought with FindChild on the board itself, so a button of the same name
  // elsewhere in the scene doesn't satisfy the check.
  for (const char* entry : {aui::kMenuMushroomBtn, aui::kMenuAlchemyBtn, aui::kMenuTranscendBtn})
    EXPECT_NE(board->FindChild(entry), nullptr) << entry << " is not on the menu board";
}

}  // namespace
}  // namespace dd::game

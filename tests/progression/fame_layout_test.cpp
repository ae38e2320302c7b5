// The fame layout package carries every name the fame manager and the supply buttons look up,
// and the game scene has the fame window's rows under its UI root and the entry on the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/assets.h"
#include "platform/ui/package.h"
#include "progression/fame_data.h"
#include "progression/fame_screens.h"
#include "progression/support/progression_fixture.h"

namespace dd::game {
namespace {

namespace ui = platform::ui;
namespace fui = fame_ui;

// Compares the names in the fame screens' constants with the layout, once as package data and once
// as live scene objects. The package test lists the nodes of each component and searches them
// through this exact, case-sensitive match. The scene test then starts a world and walks from the
// UI root to the mission rows and from the menu board to the fame entry.
bool Contains(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(FameLayout, EveryLookedUpNameIsANodeOfItsComponent) {
  ui::PackageLibrary lib(AssetDir() / "ui");
  // Component names on the left, the nodes expected in them on the right; FameAlertDot holds a
  // node with its own name.
  const struct {
    const char* resource;
    std::vector<std::string> names;
  } lookups[] = {
      {"MissionRow",
       {fui::kTitleTxt, fui::kMissionLvTxt, fui::kMissionExpBar, fui::kMissionExpTxt, fui::kMissionClaimBtn,
        fui::kReward1Txt, fui::kReward1Img, fui::kReward2Txt, fui::kReward2Img}},
      {fui::kFameWindow,
       {fui::kFameWindow, fui::kFameCloseBtn, fui::kFameLvTxt, fui::kFameExpBar, fui::kFameExpTxt, fui::kFameLvTableBtn,
        fui::kMissionRows}},
      {fui::kFameLevelUpPopUp,
       {fui::kFameLevelUpPopUp, fui::kFameLevelUpCloseBtn, fui::kFameLevelUpTitleTxt, fui::kFameLevelUpLvTxt,
        fui::kEmployRandomTableValTxt, fui::kAllAutoMiningStorageMultiplyValTxt, fui::kNextLvInfoToggle}},
      {fui::kFameSupplyBtn, {fui::kItemTxt, fui::kUnlockTxt, fui::kRedDot, fui::kLockedPanel, fui::kAdIcon}},
      {"FameAlertDot", {"FameAlertDot"}},
  };
  for (const auto& l : lookups) {
    // A missing component yields an empty list, which is reported first with the library's error;
    // its names then fail one by one.
    const std::vector<std::string> nodes = lib.NodeNames(fui::kPackage, l.resource);
    EXPECT_FALSE(nodes.empty()) << "Fame/" << l.resource << " is missing: " << lib.LastError();
    for (const std::string& name : l.names)
      EXPECT_TRUE(Contains(nodes, name)) << "Fame/" << l.resource << " has no node '" << name << "'";
  }
}

TEST(FameLayout, TheWindowItsRowsAndTheMenuEntryAreInTheScene) {
  test::ProgressionWorld g;
  platform::GameObject* root = g.world.FindAny(kUiRootName);
  ASSERT_NE(root, nullptr);
  // Rows are named by mission index, so a scene with too few rows fails with the first index it
  // lacks.
  for (int i = 0; i < kMissionCnt; ++i) EXPECT_NE(root->FindDescendant(fui::MissionRowName(i)), nullptr) << i;
  EXPECT_NE(root->FindDescendant(fui::kFameLevelUpPopUp), nullptr);
  platform::GameObject* board = g.world.FindAny("MenuBoard");
  ASSERT_NE(board, nullptr);
  // The entry is looked up from the board and must exist before its red dot can be searched
  // beneath it.
  platform::GameObject* entry = board->FindChild(fui::kMenuFameBtn);
  ASSERT_NE(entry, nullptr) << "the fame entry is not on the menu board";
  EXPECT_NE(entry->FindChild(fui::kFameAlertRedDot), nullptr);
}

}  // namespace
}  // namespace dd::game

// The layout package Bless carries every name the ore-bless and proficiency managers look up,
// and the game scene has both windows with their slots and rows under its UI root and the two
// entries on the menu board.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/assets.h"
#include "platform/ui/package.h"
#include "progression/bless_screens.h"
#include "progression/ore_bless_table.h"
#include "progression/ore_proficiency_manager.h"
#include "progression/support/progression_fixture.h"

namespace dd::game {
namespace {

namespace ui = platform::ui;
namespace bui = bless_ui;

// Guards the names that link code and layout, first in the package and then in the running scene.
// The first test reads node names straight from the asset folder without a world, so a renamed
// node is reported by component and name. The second builds a whole world and looks for the
// instances that the scene should hold. A name can pass the first and still fail the second when
// its component was never placed.
TEST(BlessLayout, EveryLookedUpNameIsANodeOfItsComponent) {
  ui::PackageLibrary lib(AssetDir() / "ui");
  // Each entry pairs a component of the package with the node names expected inside it; a window's
  // own name is listed too, as the node list includes it.
  const struct {
    const char* resource;
    std::vector<std::string> names;
  } lookups[] = {
      {"OreBlessSlot",
       {bui::kTitleTxt, bui::kAbilityTxt, bui::kResetBtn, bui::kResetNeedItemTxt, bui::kLockedPanel, bui::kUnlockFloorTxt}},
      {bui::kOreBlessWindow, {bui::kOreBlessWindow, bui::kOreBlessCloseBtn, bui::kOreBlessSlots}},
      {"ProficiencyRow", {bui::kTitleTxt, bui::kLvTxt, bui::kExpBar, bui::kExpTxt, bui::kAcceptBtn}},
      {bui::kProficiencyWindow,
       {bui::kProficiencyWindow, bui::kProficiencyCloseBtn, bui::kProficiencyTotalAtkTxt, bui::kProficiencyRows}},
  };
  // The checks in this loop do not stop the test, so one run lists every missing node of every
  // component.
  for (const auto& l : lookups) {
    const std::vector<std::string> nodes = lib.NodeNames("Bless", l.resource);
    EXPECT_FALSE(nodes.empty()) << "Bless/" << l.resource << " is missing: " << lib.LastError();
    for (const std::string& name : l.names)
      EXPECT_NE(std::find(nodes.begin(), nodes.end(), name), nodes.end()) << "Bless/" << l.resource << " has no node '" << name << "'";
  }
}

TEST(BlessLayout, TheWindowsSlotsRowsAndMenuEntriesAreInTheScene) {
  test::ProgressionWorld g;
  platform::GameObject* root = g.world.FindAny(kUiRootName);
  ASSERT_NE(root, nullptr);
  std::vector<std::string> names{bui::kOreBlessWindow, bui::kProficiencyWindow, bui::kOreBlessAlertRedDot,
                                 bui::kProficiencyAlertRedDot};
  // Slots and rows are repeated instances, so each index needs its own generated name in the
  // scene.
  for (int i = 0; i < kOreBlessSlotCnt; ++i) names.push_back(bui::OreBlessSlotName(i));
  for (int i = 0; i < kProficiencyCnt; ++i) names.push_back(bui::ProficiencyRowName(i));
  for (const std::string& name : names) EXPECT_NE(root->FindDescendant(name), nullptr) << name;
  platform::GameObject* board = g.world.FindAny("MenuBoard");
  ASSERT_NE(board, nullptr);
  for (const char* entry : {bui::kMenuOreBlessBtn, bui::kMenuProficiencyBtn})
    EXPECT_NE(board->FindChild(entry), nullptr) << entry << " is not on the menu board";
  // The windows were found above although they start hidden, so being present and being shown are
  // separate checks.
  EXPECT_FALSE(g.Shown(bui::kOreBlessWindow));
  EXPECT_FALSE(g.Shown(bui::kProficiencyWindow));
}

}  // namespace
}  // namespace dd::game

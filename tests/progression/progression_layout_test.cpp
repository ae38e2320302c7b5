// The progression windows' layout package carries every name their managers look up, and the
// game scene with the progression screens has them under its UI root, menu entries on the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/assets.h"
#include "game/presentation_screens.h"
#include "platform/ui/package.h"
#include "progression/auto_mining_manager.h"
#include "progression/progression_screens.h"
#include "support/progression_fixture.h"

namespace dd::game {
namespace {

namespace ui = platform::ui;
namespace pui = progression_ui;

// Looks for an exact, case-sensitive match, the same spelling a lookup by name needs.
bool Contains(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// Reads the layout package on its own, without a game world. Names are plain strings, so a node
// renamed in the layout or in the constants still compiles; this test is where the mismatch shows,
// with the component and the name in the message.
TEST(ProgressionLayout, EveryLookedUpNameIsANodeOfItsComponent) {
  ui::PackageLibrary lib(AssetDir() / "ui");
  // The four nodes of a plain upgrade row. The auto-mining row below needs the same four plus its
  // storage, production, take button, dot and lock.
  const std::vector<std::string> row{pui::kTitleTxt, pui::kInfoTxt, pui::kPriceTxt, pui::kUpgradeBtn};
  const struct {
    const char* resource;
    std::vector<std::string> names;
  } lookups[] = {
      {"UpgradeRow", row},
      {"AutoMiningRow",
       {pui::kTitleTxt, pui::kInfoTxt, pui::kPriceTxt, pui::kUpgradeBtn, pui::kStorageTxt, pui::kProductionTxt,
        pui::kTakeBtn, pui::kRedDot, pui::kLockedPanel}},
      {pui::kUpgradeWindow, {pui::kUpgradeWindow, pui::kUpgradeCloseBtn}},
      {pui::kAutoMiningWindow,
       {pui::kAutoMiningWindow, pui::kAutoMiningCloseBtn, pui::kAutoMiningOreTimerTxt, pui::kAutoMiningCristalTimerTxt,
        pui::kAutoMiningAcceptAllBtn, pui::kAcceptAllAlertRedDot}},
      {pui::kRebornWindow,
       {pui::kRebornWindow, pui::kRebornCloseBtn, pui::kRebornBtn, pui::kRebornLightStoneCntTxt,
        pui::kRebornTotalBestFloorTxt}},
      {pui::kRebornWhiteFade, {pui::kRebornWhiteFade}},
      {"AlertDot", {"AlertDot"}},
  };
  for (const auto& l : lookups) {
    const std::vector<std::string> nodes = lib.NodeNames("Progression", l.resource);
    // An empty node list means that the component could not be read. The check does not stop the
    // test, so one run reports the gaps of all the components.
    EXPECT_FALSE(nodes.empty()) << "Progression/" << l.resource << " is missing: " << lib.LastError();
    for (const std::string& name : l.names)
      EXPECT_TRUE(Contains(nodes, name)) << "Progression/" << l.resource << " has no node '" << name << "'";
  }
}

// Checks the assembled scene as the counterpart of the package test above: a component can be
// complete in the package and still never be placed in the scene.
TEST(ProgressionLayout, TheScreensAndTheirRowsAreUnderTheUiRootAndTheEntriesOnTheMenuBoard) {
  test::ProgressionWorld g;
  platform::GameObject* root = g.world.FindAny(kUiRootName);
  ASSERT_NE(root, nullptr);
  // The search goes down from the UI root at any depth, so a screen may be regrouped without
  // touching this list as long as its name stays.
  std::vector<std::string> names{pui::kUpgAttackRow,       pui::kUpgIncCristalRow,    pui::kRebornIncLightStonePerRow,
                                 pui::kRebornDecTranscendPircePerRow, pui::kRebornWhiteFade, pui::kUpgradeAlertRedDot,
                                 pui::kAutoMiningOreAlertRedDot, pui::kAutoMiningCristalAlertRedDot};
  // The auto-mining row names are made from their index, so a change of kRowCnt is followed here
  // without editing the list.
  for (int i = 0; i < AutoMiningManager::kRowCnt; ++i) names.push_back(pui::AutoMiningRowName(i));
  for (const std::string& name : names) EXPECT_NE(root->FindDescendant(name), nullptr) << name;
  platform::GameObject* board = g.world.FindAny("MenuBoard");
  ASSERT_NE(board, nullptr);
  // The entries are looked up on the menu board itself, because a button elsewhere under the root
  // would not appear in the menu.
  for (const char* entry : {pui::kMenuUpgradeBtn, pui::kMenuAutoMiningBtn, pui::kMenuRebornBtn})
    EXPECT_NE(board->FindChild(entry), nullptr) << entry << " is not on the menu board";
}

}  // namespace
}  // namespace dd::game

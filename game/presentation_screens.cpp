// Builds the presentation widgets from their layout packages.
#include "game/presentation_screens.h"

#include <algorithm>
#include <cctype>

#include "game/assets.h"
#include "game/enums.h"
#include "platform/log.h"
#include "platform/ui/package.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/widgets.h"

namespace dd::game {

namespace {

using namespace presentation_ui;
using platform::GameObject;
using platform::World;
namespace ui = platform::ui;

// Menu board cells: the board's own entries fill the first ones (see assets/ui/Menu.json).
constexpr int kMenuColumns = 3;
// Position of the first cell and the distance between cells. The steps are larger than the cell,
// leaving gaps of 15 across and 14 down, and the three columns start at x = 22, 179 and 336.
constexpr float kMenuCellX = 22.0f, kMenuCellY = 90.0f, kMenuStepX = 157.0f, kMenuStepY = 110.0f;
constexpr float kMenuCellW = 142.0f, kMenuCellH = 96.0f;
constexpr const char* kMenuBoard = "MenuBoard";
// The entry whose look added entries copy.
constexpr const char* kMenuStyleEntry = "MenuStatusBtn";

// "MenuAutoMiningBtn" -> "Auto Mining".
std::string CaptionOf(const std::string& name) {
  std::string core = name;
  if (core.rfind("Menu", 0) == 0) core = core.substr(4);
  // The size test leaves a name that is just "Btn" as it is, so the caption does not become empty.
  if (core.size() > 3 && core.compare(core.size() - 3, 3, "Btn") == 0) core.resize(core.size() - 3);
  std::string out;
  for (std::size_t i = 0; i < core.size(); ++i) {
    // A space goes only before a capital that follows a character that is not one: "GoldMine"
    // becomes "Gold Mine", while a run of capitals as in "VIPShop" stays together. The casts are
    // needed because isupper is undefined for negative char values.
    if (i > 0 && std::isupper(static_cast<unsigned char>(core[i])) && !std::isupper(static_cast<unsigned char>(core[i - 1])))
      out += ' ';
    out += core[i];
  }
  return out;
}

}  // namespace

GameObject& GameUiRoot(World& world) {
  if (GameObject* o = world.FindAny(kUiRootName); o && o->GetComponent<ui::UiRoot>()) return *o;
  GameObject& o = world.CreateObject(kUiRootName);
  o.AddComponent<ui::UiRoot>();
  return o;
}

GameObject* CreateScreen(World& world, const std::string& package, const std::string& resource, GameObject* parent) {
  ui::PackageLibrary& lib = ui::PackageLibrary::Shared();
  // The default directory is set only when none is there yet, so one chosen earlier on the shared
  // library is kept.
  if (lib.Directory().empty()) lib.SetDirectory(AssetDir() / "ui");
  GameObject* o = lib.CreateComponent(world, package, resource, parent ? parent : &GameUiRoot(world));
  if (o == nullptr)
    platform::Logger::Get().Error("ui", "cannot build " + package + "/" + resource + ": " + lib.LastError());
  return o;
}

GameObject* FindObjectUnder(const World& world, const std::string& root, const std::string& name) {
  GameObject* r = world.FindAny(root);
  if (r == nullptr) return nullptr;
  return r->Name() == name ? r : r->FindDescendant(name);
}

void BuildPresentationScreens(World& world) {
  for (const char* bar : {kTopRscGroup, kTopMushGroup}) CreateScreen(world, "TopBars", bar);
  CreateScreen(world, "Home", kHomeUIGroup);
  // The menu is told apart by comparing pointers, not text. That works because the list holds the
  // very pointer of kMenuPopUp; a separate literal with the same letters might not match.
  for (const char* popUp : {kMenuPopUp, kWarningMsgPopUp, kNoticeMsgPopUp, kConfirmPopUp, kUnlockPopUp})
    if (GameObject* o = CreateScreen(world, popUp == kMenuPopUp ? "Menu" : "PopUps", popUp)) o->SetActive(false);
  CreateScreen(world, "PopUps", kAttractionPtcGroup);
  if (GameObject* o = CreateScreen(world, "Setting", kSettingWindow)) o->SetActive(false);
  CreateScreen(world, "Home", "Version");
}

// Has to run after BuildPresentationScreens and after the other screens have added their buttons.
// Without a menu or a board it does nothing.
void ArrangeMenuEntries(World& world) {
  GameObject* menu = world.FindAny(kMenuPopUp);
  GameObject* board = menu ? menu->FindChild(kMenuBoard) : nullptr;
  if (board == nullptr) return;
  // The next free cell follows the lowest, rightmost entry already on the board.
  int used = 0;
  for (const auto& c : board->Children()) {
    auto* b = c->GetComponent<ui::Button>();
    // Only buttons anchored at (0, 0) are taken as grid cells; a button anchored elsewhere on the
    // board does not use one up.
    if (b == nullptr || b->rect.anchorMin != ui::Vec2{0.0f, 0.0f}) continue;
    // Adding 0.5 before the cast rounds to the nearest cell, so small offsets in the layout do no
    // harm. A button at (22, 200) is column 0, row 1, which makes used 1 * 3 + 0 + 1 = 4. Gaps
    // before the last occupied cell are not filled.
    int col = static_cast<int>((b->rect.position.x - kMenuCellX) / kMenuStepX + 0.5f);
    int row = static_cast<int>((b->rect.position.y - kMenuCellY) / kMenuStepY + 0.5f);
    used = std::max(used, row * kMenuColumns + col + 1);
  }
  const ui::Button* look = nullptr;
  if (GameObject* s = board->FindChild(kMenuStyleEntry)) look = s->GetComponent<ui::Button>();
  // Collected first and moved afterwards, because SetParent takes an entry out of the very child
  // list the loop is walking.
  std::vector<GameObject*> added;
  for (const auto& c : menu->Children())
    if (c.get() != board && c->GetComponent<ui::Button>() != nullptr) added.push_back(c.get());
  for (GameObject* entry : added) {
    entry->SetParent(board);
    auto* b = entry->GetComponent<ui::Button>();
    // used is the index of the next cell, counted row by row: 7 gives column 1, row 2, so x = 179
    // and y = 310.
    b->rect = ui::Placement::Anchored(ui::AnchorPreset::TopLeft,
                                      {kMenuCellX + kMenuStepX * static_cast<float>(used % kMenuColumns),
                                       kMenuCellY + kMenuStepY * static_cast<float>(used / kMenuColumns)},
                                      {kMenuCellW, kMenuCellH});
    if (look != nullptr) b->style = look->style;
    if (b->label.empty()) b->label = CaptionOf(entry->Name());
    ++used;
  }
  // The board grows downwards and upwards (it is centred) to hold every row of entries.
  if (auto* panel = board->GetComponent<ui::Widget>()) {
    const int rows = (used + kMenuColumns - 1) / kMenuColumns;
    // Bottom edge of the last row plus a margin equal to the left one. Seven entries need 3 rows:
    // 90 + 330 - 14 + 22 = 428. The larger height wins below, so a board designed taller is never
    // shrunk.
    const float need = kMenuCellY + kMenuStepY * static_cast<float>(rows) - (kMenuStepY - kMenuCellH) + kMenuCellX;
    panel->rect.size.y = std::max(panel->rect.size.y, need);
  }
}

}  // namespace dd::game

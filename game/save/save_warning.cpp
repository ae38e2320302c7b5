// The save-failure bar, built from widgets so that it does not depend on any layout file.
#include "game/save/save_warning.h"

#include "game/localization.h"
#include "game/presentation_screens.h"
#include "platform/ui/widgets.h"

namespace dd::game {

namespace {

std::string WarningText(std::string reason) {
  // The player's part only: the database's own finding stays in the log.
  if (auto technical = reason.find(" (SQLite:"); technical != std::string::npos) reason.resize(technical);
  std::string text = EnglishTable().Get(kSaveWarningTextKey);
  if (text.empty()) text = "Your progress is not being saved: {0}.";
  if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, reason);
  return text;
}

}  // namespace

void ShowSaveWarning(platform::World& world, const std::string& reason) {
  platform::GameObject* root = world.FindAny(kUiRootName);
  if (root == nullptr) return;
  platform::GameObject* bar = root->FindChild(kSaveWarningName);
  if (bar == nullptr) {
    bar = &world.CreateObject(kSaveWarningName, root);
    auto& panel = bar->AddComponent<platform::ui::Panel>();
    panel.color = {0.55f, 0.08f, 0.06f, 0.94f};
    panel.rect = platform::ui::Placement::Anchored(platform::ui::AnchorPreset::StretchTop, {0.0f, 0.0f}, {0.0f, 120.0f});
    // Above every screen, and never in the way of a tap.
    panel.sortingOrder = 1'000'000;
    panel.touchable = false;
    platform::GameObject& label = world.CreateObject("SaveWarningTxt", bar);
    auto& text = label.AddComponent<platform::ui::Text>();
    text.rect = platform::ui::Placement::Fill(10.0f);
    text.fontSize = 19.0f;
    text.style.wrap = true;
    text.touchable = false;
  }
  if (auto* text = bar->FindChild("SaveWarningTxt")->GetComponent<platform::ui::Text>()) text->SetText(WarningText(reason));
  bar->SetActive(true);
}

void HideSaveWarning(platform::World& world) {
  platform::GameObject* root = world.FindAny(kUiRootName);
  // Hidden, not destroyed: the next failure shows the same bar again.
  if (platform::GameObject* bar = root ? root->FindChild(kSaveWarningName) : nullptr) bar->SetActive(false);
}

}  // namespace dd::game

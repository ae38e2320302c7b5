// The shared scaffolding of the upgrade-style screens.
#include "progression/upgrade_screen.h"

#include <utility>

#include "game/presentation_screens.h"
#include "platform/ui/bind.h"
#include "progression/progression_screens.h"

namespace dd::game {

namespace ui = platform::ui;

// Common behaviour of the upgrade-style screens: opening and closing the window, binding buttons
// by name, and buying a level. The Bind functions store handles, and one whose object was not
// found stays empty, so later writes through it do nothing. Opening activates the window, restarts
// its tween, lets the derived screen prepare in OnShowPopUp, and then refreshes the data. A
// purchase likewise refreshes the data before OnLevelBought, so that hook runs with updated
// prices.
void UpgradeScreen::ShowPopUp() {
  SetActive(window, true);
  if (auto* t = windowTween.Get()) t->Restart();
  OnShowPopUp();
  UpdateDataAndUI();
}

void UpgradeScreen::OnClickCloseBtn() {
  proglink::Sfx(proglink::SFX::Tap2SFX);
  SetActive(window, false);
}

bool UpgradeScreen::IsOpen() const {
  const platform::GameObject* w = window.Get();
  return w != nullptr && w->ActiveInHierarchy();
}

void UpgradeScreen::BindWindow(const char* windowName, const char* closeBtnName) {
  platform::World& w = world();
  if (platform::GameObject* o = w.FindAny(windowName)) {
    window = o->GetHandle();
    windowTween = o->GetComponentHandle<platform::OneShotAnimation>();
  }
  ui::BindClick(FindUnder<ui::Button>(w, windowName, closeBtnName), *this, &UpgradeScreen::OnClickCloseBtn);
}

void UpgradeScreen::BindOpenButton(const char* root, const char* entryName, bool showTopRscGroup) {
  // The flag is captured by value because the handler runs long after this call has returned.
  ui::BindClick(FindUnder<ui::Button>(world(), root, entryName), *this, [showTopRscGroup](UpgradeScreen& s) {
    proglink::Sfx(proglink::SFX::Tap1SFX);
    if (showTopRscGroup) proglink::ShowTopRscGroup(true);
    s.ShowPopUp();
  });
}

void UpgradeScreen::BindAlertDot(const char* root, const char* dotName) {
  if (platform::GameObject* o = FindObjectUnder(world(), root, dotName)) alertRedDot = o->GetHandle();
}

void UpgradeScreen::SetAlertDot(bool on) { SetActive(alertRedDot, on); }

void UpgradeScreen::BindRows(const char* windowName, std::span<const char* const> rowNames) {
  platform::World& w = world();
  // Makes one entry per name, found or not, so that rows[i] keeps matching upgrade i.
  rows.assign(rowNames.size(), UpgradeUIFormat{});
  for (std::size_t i = 0; i < rowNames.size(); ++i) {
    rows[i].Bind(FindObjectUnder(w, windowName, rowNames[i]));
    // A copy per pass: the handler needs the index of its own row, not the loop variable, which
    // moves on.
    const int row = static_cast<int>(i);
    // The upgrade button has the same name in each row, so it is searched for under the row's
    // name; under the window's name the rows could not be told apart.
    ui::BindClick(FindUnder<ui::Button>(w, rowNames[i], progression_ui::kUpgradeBtn), *this,
                  [row](UpgradeScreen& s) { s.OnClickRow(row); });
  }
}

bool UpgradeScreen::Buy(UpgradeFormat& upg) {
  // Asked first, so a screen that refuses purchases, such as a locked transcend screen, spends
  // nothing.
  if (!CanBuy()) return false;
  // A failed purchase leaves before the refresh and the hook, so OnLevelBought means that a level
  // was really gained.
  if (!proglink::BuyNextLevel(upg, buySfx_, PurchaseCount())) return false;
  UpdateDataAndUI();
  OnLevelBought();
  return true;
}

// Same order of steps as the other overload, but the purchase takes no PurchaseCount().
bool UpgradeScreen::Buy(UpgradeMushFormat& upg) {
  if (!CanBuy()) return false;
  if (!proglink::BuyNextMushLevel(upg, buySfx_)) return false;
  UpdateDataAndUI();
  OnLevelBought();
  return true;
}

void UpgradeScreen::Write(const platform::Handle<ui::Text>& txt, std::string s) {
  if (auto* t = txt.Get()) t->SetText(std::move(s));
}

void UpgradeScreen::SetActive(const platform::Handle<platform::GameObject>& obj, bool on) {
  // An empty handle is skipped, so a screen whose layout has no alert dot or lock frame can still
  // call this.
  if (auto* o = obj.Get()) o->SetActive(on);
}

}  // namespace dd::game

// One upgrade row on a screen: a text with the value and the next value, and a text with the
// price (grey while the player cannot pay it).
#pragma once

#include <string>

#include "game/enums.h"
#include "game/save/upgrade_format.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

class UpgradeUIFormat {
 public:
  // The price text's colours: what the player can pay, and what they cannot.
  static constexpr platform::ui::Color kAffordableColor{1, 1, 1, 1};
  // An unaffordable price: its button turns slate grey (still tappable, to say what is missing)
  // and the price stays readable on it; an affordable one keeps the package's blue.
  static constexpr platform::ui::Color kUnaffordableColor{0.93f, 0.93f, 0.93f, 1};
  static constexpr platform::ui::Color kShortFill{0x4a / 255.0f, 0x51 / 255.0f, 0x63 / 255.0f, 1};
  static constexpr platform::ui::Color kShortGradient{0x36 / 255.0f, 0x3b / 255.0f, 0x49 / 255.0f, 1};
  static constexpr platform::ui::Color kBuyFill{0x2f / 255.0f, 0x6f / 255.0f, 0xd6 / 255.0f, 1};
  static constexpr platform::ui::Color kBuyGradient{0x23 / 255.0f, 0x57 / 255.0f, 0xb0 / 255.0f, 1};
  // Gives a buy button the look of an affordable or a short price.
  static void MarkAffordable(platform::ui::Button& b, bool affordable);
  static constexpr const char* kMaxPriceTxt = "<color=yellow>MAX</color>";

  platform::Handle<platform::ui::Text> InfoTxt;
  platform::Handle<platform::ui::Text> PriceTxt;

  // Takes the row's two texts, the children "InfoTxt" and "PriceTxt" of `row`.
  void Bind(platform::GameObject* row);

  // Tints the price text by whether the player holds `price` of `needRscType`, and returns
  // "<sprite name=ORE3> 200" (the item's name is its icon's sprite name).
  std::string GetNeedPriceTxtWithColor(Enum::INV needRscType, int price);

  // Below the top level: the price, and "30 => 40sec" (value, next value, unit), each value
  // shifted by `defVal`. At the top: MAX and the value alone.
  void UpdateUI(const UpgradeFormatInt& upgFormat, const std::string& unitName, int defVal);
  // The same for a fraction, shown as percent with one decimal: "5 => 10%".
  void UpdateUI(const UpgradeFormatFloat& upgFormat);
  // A row whose system is not in the game yet: `what` in place of the values, `price` ("Soon")
  // on a grey button.
  void ShowComing(const std::string& what, const std::string& price);
};

}  // namespace dd::game

// Rebirth: once the best floors add up to 100, the save goes back to a new game except for a
// set of kept values, and the player receives light stones, which buy eight lasting rebirth
// upgrades.
#pragma once

#include <array>
#include <span>

#include "game/save/db.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/upgrade_screen.h"

namespace dd::game {

// Resets `db` to a new game and puts back what a rebirth keeps: the language, the rebirth
// count (then raised by one), the best total and challenge floors, the review flag (not on
// desktop builds, where it goes back to false), the two volumes as given, the fame level and
// fame, light stones, gems and gem points, and the whole proficiency, mushroom, time-piece and
// rebirth records. Everything else takes its new-game value.
void ApplyRebirth(DB& db, float bgmVolume, float sfxVolume, bool isPC);

class RebornManager : public UpgradeTableScreen<RebornDB> {
 public:
  static constexpr int REBORN_MIN_FLOOR = 100;
  static constexpr int kUpgradeCnt = 8;
  // The light stones of a rebirth after an advert; no screen offers that yet.
  static constexpr float kAdsRewardMultiplier = 1.3f;
  // Prices of upgMinOreBlessCnt's two levels.
  static constexpr std::array<int, 2> kMinOreBlessCntPrices{500, 1000};

  enum class Upg : int {
    IncLightStonePer = 0, IncOrePer, DecSkillTime, MinOreBlessCnt, DecUpgradePricePer, DecConsumePricePer,
    DecDecoPricePer, DecTranscendPircePer,
  };

  // The rows: names in the layout, title keys, formats, units and price rules.
  static std::span<const RowDef> RowDefs();

  RebornManager();

  // Set once a rebirth has begun; the scene reloads when its reward pop-up is closed.
  bool isRebornTrigger = false;

  platform::Handle<platform::ui::Text> lightStoneCntTxt;
  platform::Handle<platform::ui::Text> totalBestFloorTxt;
  platform::Handle<platform::GameObject> whiteFade;
  platform::Handle<platform::OneShotAnimation> whiteFadeTween;

  // The upgrade's record in the live save, or null before loading.
  UpgradeFormat* Format(Upg upg) const { return RowFormat(static_cast<int>(upg)); }

  void OnClickUpgIncLightStonePerBtn();
  void OnClickUpgIncOrePerBtn();
  void OnClickUpgDecSkillTimeBtn();
  void OnClickUpgMinOreBlessCntBtn();
  void OnClickUpgDecUpgradePricePerBtn();
  void OnClickUpgDecConsumePricePerBtn();
  void OnClickUpgDecDecoPricePerBtn();
  void OnClickUpgDecTranscendPircePerBtn();
  // The light stone count, the total best floor, and the rows; no discount reaches these prices.
  void UpdateDataAndUI() override;

  // With best floors adding up to REBORN_MIN_FLOOR or more, asks to confirm; else a warning.
  void OnClickRebornBtn();
  void AskConfirmReborn();
  // The confirm pop-up's action: the rebirth starts at home only.
  void OnConfirmReborn();

  // Light stones for a total best floor F: rounded(F × F / 100) in single precision; the
  // extra of upgIncLightStonePer: rounded(value × reward).
  static int RwdVal(int totalBestFloor);
  static int ExtraRwdVal(float incLightStonePer, int rwdVal);
  int GetRwdVal() const;
  int GetExtraRwdVal() const;
  // What a rebirth grants now (×1.3 after an advert).
  int Grant(bool isWatchAds) const;

  // The rebirth: fade, reset with the kept values, the light stones, a save, and then the
  // scene "Game" loaded anew once the reward pop-up is closed.
  platform::Routine CoReborn(bool isWatchAds);

 protected:
  void Awake() override;
  void Start() override;
  // Nothing on this screen is bought while a rebirth is under way.
  bool CanBuy() const override { return !isRebornTrigger; }

 private:
  platform::Routine CoStart();
};

}  // namespace dd::game

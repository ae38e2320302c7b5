// The rebirth screen, its upgrades and the rebirth itself.
#include "progression/reborn_manager.h"

#include <string>

#include "game/game_hub.h"
#include "game/game_scene.h"
#include "game/miner_debug.h"
#include "game/miner_util.h"
#include "game/numeric.h"
#include "game/play_manager.h"
#include "game/presentation_screens.h"
#include "game/reward_ui_manager.h"
#include "game/save/data_manager.h"
#include "game/setting_manager.h"
#include "game/ui_manager.h"
#include "platform/ui/bind.h"
#include "progression/auto_mining_manager.h"
#include "progression/progression_links.h"
#include "progression/progression_screens.h"

namespace dd::game {

namespace {

namespace pui = progression_ui;
using Upg = RebornManager::Upg;
using platform::GameObject;
namespace ui = platform::ui;

using Row = RebornManager::RowDef;
constexpr auto kLinear = PriceRule::Linear;

// Rows without a rule take the quadratic one.
constexpr std::array<Row, RebornManager::kUpgradeCnt> kRows{{
    {.rowName = pui::kRebornIncLightStonePerRow, .titleKey = "UI_RebornIncLightStonePer",
     .floatField = &RebornDB::upgIncLightStonePer, .rule = kLinear},
    {.rowName = pui::kRebornIncOrePerRow, .titleKey = "UI_RebornIncOrePer", .floatField = &RebornDB::upgIncOrePer},
    {.rowName = pui::kRebornDecSkillTimeRow, .titleKey = "UI_RebornDecSkillTime",
     .intField = &RebornDB::upgDecSkillTime, .unit = "sec", .system = GameSystem::Skill},
    {.rowName = pui::kRebornMinOreBlessCntRow, .titleKey = "UI_RebornMinOreBlessCnt",
     .intField = &RebornDB::upgMinOreBlessCnt, .rule = PriceRule::List,
     .priceList = RebornManager::kMinOreBlessCntPrices, .system = GameSystem::Blessing},
    {.rowName = pui::kRebornDecUpgradePricePerRow, .titleKey = "UI_RebornDecUpgradePricePer",
     .floatField = &RebornDB::upgDecUpgradePricePer, .rule = kLinear},
    {.rowName = pui::kRebornDecConsumePricePerRow, .titleKey = "UI_RebornDecConsumePricePer",
     .floatField = &RebornDB::upgDecConsumePricePer, .system = GameSystem::Shop},
    {.rowName = pui::kRebornDecDecoPricePerRow, .titleKey = "UI_RebornDecDecoPricePer",
     .floatField = &RebornDB::upgDecDecoPricePer, .system = GameSystem::Decoration},
    {.rowName = pui::kRebornDecTranscendPircePerRow, .titleKey = "UI_RebornDecTranscendPricePer",
     .floatField = &RebornDB::upgDecTranscendPircePer, .system = GameSystem::Transcend},
}};

}  // namespace

// Resets the save by keeping copies of what survives, running `Init` over the whole record and
// writing the copies back. Whatever is not copied here falls back to its starting value, so a new
// field that must outlive a rebirth needs both a copy before `Init` and a write after it.
void ApplyRebirth(DB& db, float bgmVolume, float sfxVolume, bool isPC) {
  const int languageIdx = db.languageIdx;
  const int rebornCnt = db.rebornCnt;
  const int bestTotalFloor = db.bestTotalFloor;
  const int challengeBestFloor = db.challengeBestFloor;
  // On desktop the review flag always restarts as false; elsewhere a review already shown stays
  // shown.
  const bool isShowedReview = isPC ? false : db.isShowedReview;
  // `s` refers into `db` itself, so the values are copied out now; read through `s` after `Init`,
  // they would be the reset ones.
  const StatusDB& s = db.statusDB;
  const int fameLv = s.fameLv, fame = s.fame, lightStone = s.lightStone, goldCoin = s.goldCoin,
            goldPoint = s.goldPoint;
  // Full copies, not references, for the same reason; they are moved back below, since nothing
  // else uses them.
  OreProficiencyDB proficiency = db.proficiencyDB;
  TimePieceDB timePiece = db.timePieceDB;
  RebornDB reborn = db.rebornDB;
  MushDB mush = db.mushDB;

  db.Init(isPC);

  db.bgmVolume = bgmVolume;
  db.sfxVolume = sfxVolume;
  db.languageIdx = languageIdx;
  // Counts this rebirth on top of the kept number: 0 becomes 1, which CoReborn takes as the first
  // rebirth. At the integer limit it stays there instead of wrapping.
  db.rebornCnt = SaturatingAdd(rebornCnt, 1);
  db.bestTotalFloor = bestTotalFloor;
  db.challengeBestFloor = challengeBestFloor;
  db.isShowedReview = isShowedReview;
  db.statusDB.fameLv = fameLv;
  db.statusDB.fame = fame;
  db.statusDB.lightStone = lightStone;
  db.statusDB.goldCoin = goldCoin;
  db.statusDB.goldPoint = goldPoint;
  db.proficiencyDB = std::move(proficiency);
  db.timePieceDB = std::move(timePiece);
  db.rebornDB = std::move(reborn);
  db.mushDB = std::move(mush);
}

std::span<const RebornManager::RowDef> RebornManager::RowDefs() { return kRows; }

// No discount reaches the rebirth upgrades themselves.
RebornManager::RebornManager()
    : UpgradeTableScreen(proglink::SFX::TranscendUpgradeSFX, Enum::DEC_UPG_TYPE::NONE, &DB::rebornDB, kRows) {}

void RebornManager::Awake() {
  platform::World& w = world();
  BindWindow(pui::kRebornWindow, pui::kRebornCloseBtn);
  // The fade is a screen of its own, not a child of the rebirth window, so it is looked up in the
  // whole world. Without it both handles stay empty and the rebirth runs without the white.
  if (GameObject* o = w.FindAny(pui::kRebornWhiteFade)) {
    whiteFade = o->GetHandle();
    whiteFadeTween = o->GetComponentHandle<platform::OneShotAnimation>();
  }
  lightStoneCntTxt = HandleUnder<ui::Text>(w, pui::kRebornWindow, pui::kRebornLightStoneCntTxt);
  totalBestFloorTxt = HandleUnder<ui::Text>(w, pui::kRebornWindow, pui::kRebornTotalBestFloorTxt);
  BindTableRows(pui::kRebornWindow);
  ui::BindClick(FindUnder<ui::Button>(w, pui::kRebornWindow, pui::kRebornBtn), *this, &RebornManager::OnClickRebornBtn);
  BindOpenButton(pui::kMenuPopUp, pui::kMenuRebornBtn, false);
}

void RebornManager::Start() { StartRoutine(CoStart(), "RebornManager.CoStart"); }

// Waits frame by frame until the save is there, since the rows and texts are read from it, then
// repairs an empty rebirth record before the first refresh.
platform::Routine RebornManager::CoStart() {
  SetActive(whiteFade, false);
  while (proglink::Db() == nullptr) co_await platform::NextFrame();
  DB* db = proglink::Db();
  // A save from before the rebirth upgrades existed reads them as all zero: give it new ones.
  if (db->rebornDB == RebornDB{}) {
    MinerDebug::Log("RebornManager: the save has no rebirth upgrades; new ones are made");
    db->rebornDB.Init();
  }
  UpdateDataAndUI();
}

// This handler and the seven after it pass their `Upg` value as a row number, so the order of
// `Upg` must match the order of `kRows`.
void RebornManager::OnClickUpgIncLightStonePerBtn() { OnClickRow(static_cast<int>(Upg::IncLightStonePer)); }
void RebornManager::OnClickUpgIncOrePerBtn() { OnClickRow(static_cast<int>(Upg::IncOrePer)); }
void RebornManager::OnClickUpgDecSkillTimeBtn() { OnClickRow(static_cast<int>(Upg::DecSkillTime)); }
void RebornManager::OnClickUpgMinOreBlessCntBtn() { OnClickRow(static_cast<int>(Upg::MinOreBlessCnt)); }
void RebornManager::OnClickUpgDecUpgradePricePerBtn() { OnClickRow(static_cast<int>(Upg::DecUpgradePricePer)); }
void RebornManager::OnClickUpgDecConsumePricePerBtn() { OnClickRow(static_cast<int>(Upg::DecConsumePricePer)); }
void RebornManager::OnClickUpgDecDecoPricePerBtn() { OnClickRow(static_cast<int>(Upg::DecDecoPricePer)); }
void RebornManager::OnClickUpgDecTranscendPircePerBtn() { OnClickRow(static_cast<int>(Upg::DecTranscendPircePer)); }

void RebornManager::UpdateDataAndUI() {
  DB* db = proglink::Db();
  if (db == nullptr) return;
  // The light stones held, named and with their icon (what the rows below are paid in).
  Write(lightStoneCntTxt, proglink::L("UI_LightStonesHeld") + " <size=80%><sprite name=LIGHTSTONE></size> " +
                              std::to_string(db->statusDB.GetInventoryItemVal(Enum::INV::LIGHTSTONE)));
  Write(totalBestFloorTxt, proglink::L("UI_MyTotleBestFloor") + " : " +
                               std::to_string(db->stageDB.GetTotalBestFloor()) + proglink::L("UI_Floor"));
  UpdateRows();
}

// ---- the reward ----

int RebornManager::RwdVal(int totalBestFloor) {
  const float f = static_cast<float>(totalBestFloor);
  // The reward grows with the square of the floors: 105 floors give 105 × 105 / 100 = 110.25,
  // rounded to 110, while 210 floors give 441, about four times as much.
  return RoundHalfEven(SingleQuotient(SingleProduct(f, f), 100.0f));
}

int RebornManager::ExtraRwdVal(float incLightStonePer, int rwdVal) {
  // The bonus is a fraction of the base reward: 0.2 on a base of 110 adds 22.
  return RoundProduct(incLightStonePer, static_cast<float>(rwdVal));
}

int RebornManager::GetRwdVal() const {
  const DB* db = proglink::Db();
  return db ? RwdVal(db->stageDB.GetTotalBestFloor()) : 0;
}

int RebornManager::GetExtraRwdVal() const {
  const DB* db = proglink::Db();
  // Works from the already rounded base reward, so the bonus matches the number GetRwdVal returns.
  return db ? ExtraRwdVal(db->rebornDB.upgIncLightStonePer.Val(), GetRwdVal()) : 0;
}

int RebornManager::Grant(bool isWatchAds) const {
  // Base and bonus are added first, for example 110 + 22 = 132, and the advert multiplier then
  // applies to the whole sum, bonus included. The addition saturates, so a huge reward cannot turn
  // negative.
  const int grant = SaturatingAdd(GetRwdVal(), GetExtraRwdVal());
  return isWatchAds ? RoundProduct(static_cast<float>(grant), kAdsRewardMultiplier) : grant;
}

// ---- the rebirth ----

void RebornManager::OnClickRebornBtn() {
  const DB* db = proglink::Db();
  // While a rebirth is running the button does nothing, so no second confirmation can open over
  // it.
  if (db == nullptr || isRebornTrigger) return;
  if (db->stageDB.GetTotalBestFloor() >= REBORN_MIN_FLOOR) AskConfirmReborn();
  else proglink::WarningKey("UI_HundradFloorPossibleMsg");
}

// Shows the reward the player would get now. CoReborn calculates it again when it runs, so the
// text is only a preview and no amount is carried over from the pop-up.
void RebornManager::AskConfirmReborn() {
  UIManager* u = proglink::Ui();
  if (u == nullptr) return;
  const std::string msg = proglink::L("UI_RebornAskMsg") + "\n<color=black><size=110%>" + proglink::L("UI_Reward") +
                          " : <sprite name=LIGHTSTONE> " + std::to_string(Grant(false)) + "</size></color>";
  // No advert flow exists, so the advert button stays hidden and does nothing.
  u->ShowConfirmPopUp(proglink::L("UI_RebornAskTitle"), msg, false);
  // The pop-up belongs to the UI manager, so its action holds a handle rather than `this`; if this
  // manager is gone by the time of the click, nothing happens.
  auto self = HandleAs<RebornManager>();
  u->OnClickConfirmBtnAction = [self] {
    if (RebornManager* m = self.Get()) m->OnConfirmReborn();
  };
  // Replaces whatever advert action an earlier use of the pop-up may have left behind.
  u->OnClickConfirmAdsBtnAction = [] {};
}

// Repeats the running check and tests the game state at the moment of confirming, because either
// may have changed while the pop-up was open. A rebirth starts only from HOME.
void RebornManager::OnConfirmReborn() {
  if (isRebornTrigger) return;
  if (proglink::State() != GameState::HOME) {
    proglink::WarningKey("UI_NotAvailableInPlayMsg");
    return;
  }
  StartRoutine(CoReborn(false), "RebornManager.CoReborn");
}

// Runs in a fixed order: block further starts and stop production, cover the screen, work out the
// reward, reset the save, grant and save, then show the result and reload the scene. The reward
// has to come before the reset, which clears the floors it is based on, and the grant after it, so
// that the save written next holds both.
platform::Routine RebornManager::CoReborn(bool isWatchAds) {
  MinerDebug::Log("CoReborn()");
  // Set before the first wait, so clicks made during the fade are already refused.
  isRebornTrigger = true;
  if (GM::_ != nullptr) {
    // Closing the reward pop-up reloads the scene from now on.
    if (auto* pm = GM::_->pm.Get()) pm->rebornTriggered = true;
    // Automatic mining must not produce into the save while it is being reset.
    if (auto* amm = GM::_->amm.Get()) amm->StopProduction();
  }
  proglink::Sfx(proglink::SFX::Reborn_SFX);
  SetActive(whiteFade, true);
  if (auto* t = whiteFadeTween.Get()) t->Restart();
  // Gives the white time to cover the screen; the windows closing and the numbers resetting then
  // happen out of sight.
  co_await platform::WaitForSeconds(MinerUtil::TIME2);

  // The rebirth window and the menu it was opened from close under the white, so the reward
  // comes up alone.
  SetActive(window, false);
  if (GameObject* menu = world().FindAny(pui::kMenuPopUp)) menu->SetActive(false);
  // Looked up only after the wait, so no pointer to the save is held across frames.
  DB* db = proglink::Db();
  if (db == nullptr) co_return;
  const int grant = Grant(isWatchAds);  // from the floors before the reset
  // The saved volumes are the fallback; where the settings manager exists, its slider positions
  // win, so a volume changed but not yet stored survives the reset.
  float bgm = db->bgmVolume;
  float sfx = db->sfxVolume;
  if (GM::_ != nullptr)
    if (auto* stm = GM::_->stm.Get()) {
      bgm = stm->BgmSliderValue();
      sfx = stm->SfxSliderValue();
    }
  // The light stones already held pass through the reset, so the grant below adds to them: 40 held
  // and 132 granted make 172.
  ApplyRebirth(*db, bgm, sfx, proglink::IsPC());
  db->statusDB.SetOreTicket(db->statusDB.OreTicket());
  db->statusDB.UpdateAllTopUIAtHome();
  MinerDebug::Log("CoReborn(): rebirth " + std::to_string(db->rebornCnt) + ", light stones granted " +
                  std::to_string(grant));
  // The white fades as the reward shows: nothing is hidden under it.
  SetActive(whiteFade, false);
  GrantAndShowRewards({{Enum::RWD::LIGHTSTONE, grant}}, false);
  // The reset save and its light stones are written at once: closing the app now loses nothing.
  if (DM::_ != nullptr) DM::_->Save();

  // Refreshes after the grant, so the texts and rows show the reset floors and the new light
  // stones.
  UpdateDataAndUI();
  // `ApplyRebirth` has already raised the count, so 1 means this was the first rebirth; later ones
  // skip the announcement. It also stays silent while the game has no shop.
  if (DB* now = proglink::Db(); now != nullptr && now->rebornCnt == 1 && SystemPresent(GameSystem::Shop)) {
    // The shop opens after the first rebirth (once the game has one).
    proglink::Sfx(proglink::SFX::UnlockSFX);
    if (UIManager* u = proglink::Ui())
      u->ShowUnlockContentPopUp(pui::kShopUnlockIconSprite, proglink::L("UI_UnlockShopTitleMsg"),
                                proglink::L("UI_UnlockShopContentMsg"));
  }
  // Closing the reward pop-up reloads the scene; without one on screen it reloads now.
  RewardUIManager* rwm = GM::_ ? GM::_->rwm.Get() : nullptr;
  // With the reward pop-up open the reload is left to its closing, through the `rebornTriggered`
  // flag set at the start; reloading here as well would take the reward off the screen before the
  // player has seen it.
  if (rwm == nullptr || !rwm->IsOpen()) {
    // The hub does the reload when there is one; otherwise the game scene is loaded directly by
    // name.
    if (GM::_ != nullptr) GM::_->ReloadScene();
    else world().LoadScene(kGameSceneName);
  }
}

}  // namespace dd::game

// Automatic mining, its clocks and the offline catch-up.
#include "progression/auto_mining_manager.h"

#include <algorithm>
#include <limits>

#include "game/game_hub.h"
#include "game/miner_debug.h"
#include "game/miner_util.h"
#include "game/numeric.h"
#include "game/presentation_screens.h"
#include "game/text_colors.h"
#include "progression/upgrade_ui_format.h"
#include "game/reward_ui_manager.h"
#include "game/save/db.h"
#include "game/save/launch_offline_time.h"
#include "game/status_manager.h"
#include "platform/ui/bind.h"
#include "progression/progression_links.h"
#include "progression/progression_screens.h"
#include "progression/upgrade_price.h"

namespace dd::game {

namespace {

namespace pui = progression_ui;
using platform::GameObject;
namespace ui = platform::ui;

// Finds a widget below a row. A null row or an absent child gives an empty handle, so a layout may
// leave widgets out.
template <typename W>
platform::Handle<W> Child(GameObject* row, const char* name) {
  GameObject* o = row ? row->FindDescendant(name) : nullptr;
  return o ? o->GetComponentHandle<W>() : platform::Handle<W>{};
}

void Write(const platform::Handle<ui::Text>& txt, std::string s) {
  if (auto* t = txt.Get()) t->SetText(std::move(s));
}

void SetActive(const platform::Handle<GameObject>& obj, bool on) {
  if (auto* o = obj.Get()) o->SetActive(on);
}

// Null until the hub and its status manager exist; callers then count the bonuses as 0.
StatusManager* Totals() { return GM::_ ? GM::_->sttm.Get() : nullptr; }

// Rounded (1 + per) × base, from the single-precision product, kept inside [0, MAX_ITEM_CNT].
int Scaled(float per, double base) {
  // The base can be far above the int range, such as a storage with a high fame multiplier.
  // Clamping it before the cast to float keeps the product within reach of the final clamp. With
  // per 0.25 and base 300 the result is 375.
  const double clamped = std::clamp(base, 0.0, 2.0 * Enum::MAX_ITEM_CNT);
  const int v = RoundProduct(1.0f + per, static_cast<float>(clamped));
  return std::clamp(v, 0, Enum::MAX_ITEM_CNT);
}

// A mine with no entry in the array counts as best floor 0, which makes its production 0 as well.
int BestFloor(const DB& db, int idx) {
  const auto& floors = db.stageDB.bestFloorArr;
  return idx >= 0 && static_cast<std::size_t>(idx) < floors.size() ? floors[static_cast<std::size_t>(idx)] : 0;
}

// Texts on the rows' paper.
constexpr ui::Color kPaperInk = InkColor(Ink::Value, Surface::Paper);
constexpr ui::Color kPaperFull = InkColor(Ink::OverCap, Surface::Paper);

// Floor modulo, so that a level below 1 still names an ore.
int Mod8(int v) { return ((v % 8) + 8) % 8; }

}  // namespace

// ---- AutoMiningFormat ----

void AutoMiningFormat::Bind(GameObject* row) {
  // Cleared first, so that binding again to a row without this panel does not keep the old handle.
  // A null row leaves all the handles empty.
  lockedPanel = {};
  if (GameObject* o = row ? row->FindDescendant(pui::kLockedPanel) : nullptr) lockedPanel = o->GetHandle();
  titleTxt = Child<ui::Text>(row, pui::kTitleTxt);
  storageTxt = Child<ui::Text>(row, pui::kStorageTxt);
  productionTxt = Child<ui::Text>(row, pui::kProductionTxt);
  priceTxt = Child<ui::Text>(row, pui::kPriceTxt);
  infoTxt = Child<ui::Text>(row, pui::kInfoTxt);
  upgradeBtn = Child<ui::Button>(row, pui::kUpgradeBtn);
  takeBtn = Child<ui::Button>(row, pui::kTakeBtn);
  redDot = {};
  if (GameObject* o = row ? row->FindDescendant(pui::kRedDot) : nullptr) redDot = o->GetHandle();
}

// Looks the entry up afresh on each call. The pointer leads into a vector that CoStart may grow,
// so don't keep it. It is null without a save or when the save has fewer entries; the getters then
// give 0 or false and the setters leave the save alone.
AutoMiningSaveData* AutoMiningFormat::Entry() const {
  DB* db = proglink::Db();
  const auto i = static_cast<std::size_t>(ToInt(type));
  if (db == nullptr || i >= db->autoMiningDB.saveDts.size()) return nullptr;
  return &db->autoMiningDB.saveDts[i];
}

int AutoMiningFormat::Lv() const {
  const AutoMiningSaveData* e = Entry();
  return e ? e->Lv : 0;
}

void AutoMiningFormat::SetLv(int v) {
  if (AutoMiningSaveData* e = Entry()) e->Lv = v;
}

bool AutoMiningFormat::IsUnlock() const {
  const AutoMiningSaveData* e = Entry();
  return e != nullptr && e->IsUnlock;
}

// Stores the flag and also redraws the row's lock and buttons. OfflineAutoMining and UpdateUI call
// it with the value already stored, just for that redraw.
void AutoMiningFormat::SetIsUnlock(bool v) {
  if (AutoMiningSaveData* e = Entry()) e->IsUnlock = v;
  if (auto* p = lockedPanel.Get()) p->SetActive(!v);
  // A locked row shows its lock and what opens it instead of buttons it cannot use.
  if (auto* b = upgradeBtn.Get()) {
    b->interactable = v;
    b->SetVisible(v);
  }
  if (auto* b = takeBtn.Get()) b->SetVisible(v);
}

int AutoMiningFormat::Time() const {
  const AutoMiningSaveData* e = Entry();
  return e ? e->Time : 0;
}

void AutoMiningFormat::SetTime(int v) {
  if (AutoMiningSaveData* e = Entry()) e->Time = v;
}

int AutoMiningFormat::CurStorage() const {
  const AutoMiningSaveData* e = Entry();
  return e ? e->CurStorage : 0;
}

void AutoMiningFormat::SetCurStorage(int v) {
  if (AutoMiningSaveData* e = Entry()) e->CurStorage = v;
}

// ---- rules ----

std::int64_t AutoMiningManager::FameStorageMultiplier(int fameLv) {
  // Past 2^40 every cap is at MAX_ITEM_CNT anyway, so the exponent stops there.
  const int exponent = std::clamp(fameLv / 2, 0, 40);
  // Doubles at every second fame level: levels 0 and 1 give 1, levels 2 and 3 give 2, levels 4 and
  // 5 give 4. A negative level gives 1.
  return std::int64_t{1} << exponent;
}

// Ore per cycle: ORE_INC_UNIT for each floor reached, raised by the bonus share. A mine never
// entered, at floor 0, produces nothing.
int AutoMiningManager::OreProductionVal(int bestFloor, float autoOrePer) {
  return Scaled(autoOrePer, static_cast<double>(bestFloor) * ORE_INC_UNIT);
}

// The flat extra is added before the bonus share, so it is scaled too: floor 30, extra 5 and a
// share of 0.2 give 35 × 1.2 = 42.
int AutoMiningManager::CristalProductionVal(int bestFloor, int extraIncCristal, float autoCristalPer) {
  return Scaled(autoCristalPer, static_cast<double>(bestFloor) + extraIncCristal);
}

// 100 a level, times the fame multiplier, then raised by the bag bonus: level 3 at fame 4 with a
// share of 0.5 gives 3 × 100 × 4 × 1.5 = 1800.
int AutoMiningManager::CalcMaxOreStorage(int lv, float bagStoragePer, int fameLv) {
  return Scaled(bagStoragePer, static_cast<double>(lv) * 100.0 * static_cast<double>(FameStorageMultiplier(fameLv)));
}

// The ore rule with 10 a level in place of 100, so the same example gives 180.
int AutoMiningManager::CalcMaxCristalStorage(int lv, float bagStoragePer, int fameLv) {
  return Scaled(bagStoragePer, static_cast<double>(lv) * 10.0 * static_cast<double>(FameStorageMultiplier(fameLv)));
}

// The product is taken in 64 bits and then saturated, so a very high level costs the largest int
// and doesn't wrap to a negative price.
int AutoMiningManager::CalcUpgradeOrePrice(int lv) { return SaturateToInt(std::int64_t{lv} * 500); }

// The price grows by 1000 more at each step: levels 1, 2, 3 and 4 cost 1000, 2000, 4000 and 7000.
// For level 4, half is 4 × 3 / 2 = 6, giving 6000 + 1000.
int AutoMiningManager::CalcUpgradCristalPrice(int lv) {
  const std::int64_t l = lv;
  // l × (l − 1) is even, so halving first is exact and keeps the product inside 64 bits.
  const std::int64_t half = l * (l - 1) / 2;
  // Stops before half × 1000 could overflow 64 bits. At the limit itself the added 1000 can still
  // pass the int maximum, which SaturateToInt handles.
  if (half > std::numeric_limits<int>::max() / 1000) return std::numeric_limits<int>::max();
  return SaturateToInt(half * 1000 + 1000);
}

// The ore that pays for the crystal row changes with each level and repeats after eight: level 1
// gives index 0, level 8 gives 7 and level 9 gives 0 again.
int AutoMiningManager::GetCristalUpgradeOreIdx(int lv) { return Mod8(lv - 1); }

// Adds `cycles` rounds of production without passing `cap`. With 950 stored, 20 a cycle and a cap
// of 1000, two cycles give 990 and ten give 1000.
int AutoMiningManager::AddProduction(int cur, int perCycle, std::int64_t cycles, int cap) {
  cap = std::min(cap, Enum::MAX_ITEM_CNT);
  // A storage already at or above its cap is returned as it is, not trimmed, so a cap that shrinks
  // takes nothing from the player.
  if (perCycle <= 0 || cycles <= 0 || cur >= cap) return cur;
  const std::int64_t room = std::int64_t{cap} - cur;
  // Compares by division because perCycle × cycles could overflow after a long absence. In the
  // example above, room 50 / 20 = 2, so any count over 2 fills the storage.
  if (cycles > room / perCycle) return cap;
  return SaturateToInt(cur + std::int64_t{perCycle} * cycles);
}

// ---- on the live save ----

int AutoMiningManager::GetProductionVal(Enum::RSC r) const {
  const DB* db = proglink::Db();
  if (db == nullptr) return 0;
  // Without the status manager the extras count as 0 and production rests on the best floor alone.
  const StatusManager* t = Totals();
  const int idx = ToInt(r);
  if (r == Enum::RSC::CRISTAL)
    return CristalProductionVal(BestFloor(*db, idx), t ? t->ExtraIncCristal() : 0, t ? t->ExtraAutoCristalPer() : 0.0f);
  return OreProductionVal(BestFloor(*db, idx), t ? t->ExtraAutoOrePer() : 0.0f);
}

int AutoMiningManager::CalcMaxOreStorage(int lv) const {
  const DB* db = proglink::Db();
  const StatusManager* t = Totals();
  // Without a save the fame level is taken as 1, for which the multiplier is 1.
  return CalcMaxOreStorage(lv, t ? t->ExtraAutoOreBagStoragePer() : 0.0f, db ? db->statusDB.FameLv() : 1);
}

int AutoMiningManager::CalcMaxCristalStorage(int lv) const {
  const DB* db = proglink::Db();
  const StatusManager* t = Totals();
  return CalcMaxCristalStorage(lv, t ? t->ExtraAutoCristalBagStoragePer() : 0.0f, db ? db->statusDB.FameLv() : 1);
}

int AutoMiningManager::CalcMaxStorage(int idx, int lv) const {
  return idx == kCristalIdx ? CalcMaxCristalStorage(lv) : CalcMaxOreStorage(lv);
}

// Worked out from the row's present level and the live discount each time. The row's upgradePrice
// is a stored copy of this and goes stale when either changes.
int AutoMiningManager::UpgradePrice(int idx) const {
  if (idx < 0 || idx >= kRowCnt) return 0;
  const int lv = autoMiningArr[static_cast<std::size_t>(idx)].Lv();
  const int price = idx == kCristalIdx ? CalcUpgradCristalPrice(lv) : CalcUpgradeOrePrice(lv);
  return Discounted(price, PriceDiscount(Enum::DEC_UPG_TYPE::UPGRADE));
}

// An ore row is paid in its own ore. The crystal row is paid in the ore its level selects, so the
// answer for it changes with each upgrade.
int AutoMiningManager::PayingOreIdx(int idx) const {
  if (idx == kCristalIdx) return GetCristalUpgradeOreIdx(autoMiningArr[static_cast<std::size_t>(idx)].Lv());
  return idx;
}

// ---- lifecycle ----

void AutoMiningManager::Awake() {
  platform::World& w = world();
  if (GameObject* o = w.FindAny(pui::kAutoMiningWindow)) {
    window = o->GetHandle();
    windowTween = o->GetComponentHandle<platform::OneShotAnimation>();
  }
  auto text = [&w](const char* name) {
    auto* t = FindUnder<ui::Text>(w, pui::kAutoMiningWindow, name);
    return t ? t->HandleAs<ui::Text>() : platform::Handle<ui::Text>{};
  };
  oreTimerTxt = text(pui::kAutoMiningOreTimerTxt);
  cristalTimerTxt = text(pui::kAutoMiningCristalTimerTxt);
  auto object = [&w](const char* name) {
    GameObject* o = w.FindAny(name);
    return o ? o->GetHandle() : platform::Handle<GameObject>{};
  };
  oreAlertRedDot = object(pui::kAutoMiningOreAlertRedDot);
  cristalAlertRedDot = object(pui::kAutoMiningCristalAlertRedDot);
  acceptAllAlertRedDot = object(pui::kAcceptAllAlertRedDot);

  for (int i = 0; i < kRowCnt; ++i) {
    AutoMiningFormat& row = autoMiningArr[static_cast<std::size_t>(i)];
    // The row index doubles as resource, save entry, best-floor slot, reward and inventory index.
    // Reordering the rows or one of those enums breaks the casts in this class.
    row.type = static_cast<Enum::RSC>(i);
    const std::string rowName = pui::AutoMiningRowName(i);
    row.Bind(FindObjectUnder(w, pui::kAutoMiningWindow, rowName));
    // The index is captured by value: the handlers run long after this loop has ended.
    ui::BindClick(FindUnder<ui::Button>(w, rowName, pui::kTakeBtn), *this,
                  [i](AutoMiningManager& m) { m.OnClickTakeStorageBtn(i); });
    ui::BindClick(FindUnder<ui::Button>(w, rowName, pui::kUpgradeBtn), *this,
                  [i](AutoMiningManager& m) { m.OnClickUpgradeBtn(i); });
  }
  ui::BindClick(FindUnder<ui::Button>(w, pui::kAutoMiningWindow, pui::kAutoMiningAcceptAllBtn), *this,
                &AutoMiningManager::OnClickAcceptAllBtn);
  ui::BindClick(FindUnder<ui::Button>(w, pui::kAutoMiningWindow, pui::kAutoMiningCloseBtn), *this,
                &AutoMiningManager::OnClickCloseBtn);
  // This button sits in the menu pop-up and not in the window, so it can open the window while
  // that is hidden.
  ui::BindClick(FindUnder<ui::Button>(w, pui::kMenuPopUp, pui::kMenuAutoMiningBtn), *this, [](AutoMiningManager& m) {
    proglink::Sfx(proglink::SFX::Tap1SFX);
    proglink::ShowTopRscGroup(true);
    m.ShowPopUp();
  });
}

void AutoMiningManager::Start() { StartRoutine(CoStart(), "AutoMiningManager.CoStart"); }

// Waits for the save, adds absent rows, then waits TIME1 before the catch-up. The steps after the
// wait depend on each other: the offline cycles are credited first, then the row data and the
// screen are brought up to date, and only then may the clocks run.
platform::Routine AutoMiningManager::CoStart() {
  while (proglink::Db() == nullptr) co_await platform::NextFrame();
  {
    // A save from before a row existed gets that row as a new game has it.
    auto& entries = proglink::Db()->autoMiningDB.saveDts;
    // Entries are only appended, so the progress in the rows that the save already has stays
    // untouched.
    if (entries.size() < static_cast<std::size_t>(kRowCnt)) {
      AutoMiningDB fresh;
      fresh.Init();
      for (std::size_t i = entries.size(); i < fresh.saveDts.size(); ++i) entries.push_back(fresh.saveDts[i]);
    }
  }
  co_await platform::WaitForSeconds(MinerUtil::TIME1);
  // Tested again because the save may have gone during the wait.
  if (proglink::Db() == nullptr) co_return;
  OfflineAutoMining();
  UpdateData();
  UpdateUI();
  // Set last: both clocks return at once until then, so no tick can credit a row before its cap is
  // known or be overwritten by the catch-up's reset of the countdowns.
  ready_ = true;
}

// ---- clocks ----

void AutoMiningManager::SetOreTimer() {
  // Each call takes one off the countdown, and offline time is divided by the same WAIT_TIME_SEC
  // in seconds, so the two agree when this is called once a second.
  if (!ready_) return;
  time -= 1;
  Write(oreTimerTxt, proglink::L("UI_AutoOreTimer") + " " + MinerUtil::ConvertTimeFormat(time));
  if (time > 0) return;
  time = WAIT_TIME_SEC;
  // One cycle for every ore row. The crystal row is last and has its own clock, so the loop stops
  // short of it.
  for (int i = 0; i < kCristalIdx; ++i) SetStorage(i);
  UpdateUI();
}

// The same countdown as SetOreTimer, kept in its own variable and crediting the crystal row alone.
void AutoMiningManager::SetCristalTimer() {
  if (!ready_) return;
  cristalTime -= 1;
  Write(cristalTimerTxt, proglink::L("UI_AutoCristalTimer") + " " + MinerUtil::ConvertTimeFormat(cristalTime));
  if (cristalTime > 0) return;
  cristalTime = WAIT_TIME_SEC;
  SetStorage(kCristalIdx);
  UpdateUI();
}

// Credits one cycle to an unlocked row. It uses the stored maxStorage, so OfflineAutoMining or
// UpdateData must have set that before.
void AutoMiningManager::SetStorage(int idx) {
  if (idx < 0 || idx >= kRowCnt) return;
  AutoMiningFormat& row = autoMiningArr[static_cast<std::size_t>(idx)];
  if (!row.IsUnlock()) return;
  row.SetCurStorage(AddProduction(row.CurStorage(), GetProductionVal(row.type), 1, row.maxStorage));
  if (row.CurStorage() >= row.maxStorage)
    if (auto* t = row.storageTxt.Get()) t->color = kPaperFull;
}

// Credits the whole cycles that fit into the time away and reports what was added. Seconds left
// over from the last cycle are dropped, since both countdowns start again in full.
void AutoMiningManager::OfflineAutoMining() {
  const std::int64_t passed = LaunchOfflineSeconds(world());
  const std::int64_t cycles = passed / WAIT_TIME_SEC;
  // The amounts start at 0 for each row, so a locked row is reported as having gained nothing.
  OfflineGranted granted{OfflineSource::AutoMining, passed, std::vector<std::int64_t>(kRowCnt, 0)};
  for (int i = 0; i < kRowCnt; ++i) {
    AutoMiningFormat& row = autoMiningArr[static_cast<std::size_t>(i)];
    if (!row.IsUnlock()) continue;
    // The flag is already true; the call brings the lock panel and buttons in line with it.
    row.SetIsUnlock(true);
    // Must come before AddProduction: UpdateData has not run yet at this point, and the cap has to
    // reflect the saved level.
    row.maxStorage = CalcMaxStorage(i, row.Lv());
    const int before = row.CurStorage();
    row.SetCurStorage(AddProduction(before, GetProductionVal(row.type), cycles, row.maxStorage));
    MinerDebug::Log("OfflineAutoMining:: " + std::to_string(i) + " storage " + std::to_string(before) + " max " +
                    std::to_string(row.maxStorage) + " -> " + std::to_string(row.CurStorage()) + ", passed " +
                    std::to_string(passed) + " s, cycles " + std::to_string(cycles));
    // Reports what the storage really gained, not what was produced: going from 950 to a cap of
    // 1000 counts as 50, even if the cycles would have made 200.
    granted.amounts[static_cast<std::size_t>(i)] = std::max<std::int64_t>(0, std::int64_t{row.CurStorage()} - before);
  }
  time = cristalTime = WAIT_TIME_SEC;
  // Sent even when nothing was gained, so listeners must cope with amounts that are all 0.
  if (GM* gm = GM::_) gm->events.offlineGranted.Emit(granted);
}

// ---- screen ----

void AutoMiningManager::ShowPopUp() {
  if (auto* w = window.Get()) w->SetActive(true);
  if (auto* t = windowTween.Get()) t->Restart();
  // Floors, bonuses and discounts may have changed while the window was closed, so caps and prices
  // are worked out again before it is read.
  UpdateAll();
}

void AutoMiningManager::OnClickCloseBtn() {
  proglink::Sfx(proglink::SFX::Tap2SFX);
  if (auto* w = window.Get()) w->SetActive(false);
}

void AutoMiningManager::OnClickTakeStorageBtn(int idx) {
  if (idx < 0 || idx >= kRowCnt) return;
  AutoMiningFormat& row = autoMiningArr[static_cast<std::size_t>(idx)];
  // Copied before the grant, and the storage is emptied after it, so the reward is the full stored
  // amount. An empty storage ends in a warning with nothing changed.
  const int amount = row.CurStorage();
  if (amount <= 0) {
    proglink::WarningKey("UI_NoOreYetMsg");
    return;
  }
  proglink::Sfx(proglink::SFX::AutoMiningTakeSFX);
  proglink::NoticeKey("UI_ReceiptCompletedMsg");
  // Flagged as automatic mining: no ore-bless or rebirth bonus on top of what was stored.
  GrantAndShowRewards({{static_cast<Enum::RWD>(idx), amount}}, true);
  row.SetCurStorage(0);
  UpdateUI();
}

// Collects the ore rows into one reward list, leaving out empty ones so that the reward display
// has no zero entries. With nothing to collect it only warns.
void AutoMiningManager::OnClickAcceptAllBtn() {
  RewardUIManager::RewardList rewards;
  for (int i = 0; i < kCristalIdx; ++i) {
    const int amount = autoMiningArr[static_cast<std::size_t>(i)].CurStorage();
    if (amount > 0) rewards.emplace_back(static_cast<Enum::RWD>(i), amount);
  }
  if (rewards.empty()) {
    proglink::WarningKey("UI_NoOreYetMsg");
    return;
  }
  proglink::Sfx(proglink::SFX::AutoMiningTakeSFX);
  GrantAndShowRewards(rewards, true);
  // Only what was granted is emptied: the crystal storage waits for its own button.
  for (const auto& [rwd, n] : rewards) autoMiningArr[static_cast<std::size_t>(ToInt(rwd))].SetCurStorage(0);
  UpdateUI();
}

// Raises the row's storage level for ore. The price is worked out again at the click, because the
// one on screen may be from before a change in the discount.
void AutoMiningManager::OnClickUpgradeBtn(int idx) {
  StatusDB* stt = proglink::Status();
  if (stt == nullptr || idx < 0 || idx >= kRowCnt) return;
  AutoMiningFormat& row = autoMiningArr[static_cast<std::size_t>(idx)];
  if (!row.IsUnlock()) return;  // a locked row's button is not usable
  row.upgradePrice = UpgradePrice(idx);
  // Taken before the level goes up: for the crystal row the next level is paid in another ore, so
  // asking after SetLv would charge the wrong one.
  const int payIdx = PayingOreIdx(idx);
  if (stt->GetInventoryItemVal(static_cast<Enum::INV>(payIdx)) < row.upgradePrice) {
    proglink::WarningKey("UI_NotEnoughItemMsg");
    return;
  }
  proglink::Sfx(proglink::SFX::UpgradeSFX);
  proglink::Notice(proglink::L("UI_UpgradeMaxStorage") + "!");
  // The negative amount is the payment. It comes before UpdateData, which overwrites upgradePrice
  // with the price of the next level.
  stt->SetRscArr(payIdx, -row.upgradePrice, false);
  row.SetLv(SaturatingAdd(row.Lv(), 1));
  UpdateData();
  UpdateUI();
}

void AutoMiningManager::UpdateAll() {
  UpdateData();
  UpdateUI();
}

// Refreshes the values that the rows keep between draws. UpdateUI reads the cap and price from
// here, so call this first whenever a level, bonus or discount has changed.
void AutoMiningManager::UpdateData() {
  const DB* db = proglink::Db();
  if (db == nullptr) return;
  for (int i = 0; i < kRowCnt; ++i) {
    AutoMiningFormat& row = autoMiningArr[static_cast<std::size_t>(i)];
    row.maxStorage = CalcMaxStorage(i, row.Lv());
    // This is the best floor, not the yield; the amount per cycle comes from GetProductionVal.
    row.productionVal = BestFloor(*db, i);
    row.upgradePrice = UpgradePrice(i);
  }
}

// A locked row never counts as full, which keeps the alert dots off for it. `idx` is not checked
// here and must be a valid row.
bool AutoMiningManager::RowFull(int idx) const {
  const AutoMiningFormat& row = autoMiningArr[static_cast<std::size_t>(idx)];
  return row.IsUnlock() && row.CurStorage() >= row.maxStorage;
}

// Redraws every row from the values UpdateData stored. The shared dots are first switched off and
// then raised by the rows that are full, so that a dot goes out once its storage has been emptied.
void AutoMiningManager::UpdateUI() {
  const DB* db = proglink::Db();
  if (db == nullptr) return;
  SetActive(oreAlertRedDot, false);
  SetActive(cristalAlertRedDot, false);
  SetActive(acceptAllAlertRedDot, false);
  // Rows without a save entry are not drawn, which matters if this runs before CoStart has added
  // them.
  const int rowCnt = std::min<int>(kRowCnt, static_cast<int>(db->autoMiningDB.saveDts.size()));
  for (int i = 0; i < rowCnt; ++i) {
    AutoMiningFormat& row = autoMiningArr[static_cast<std::size_t>(i)];
    row.SetIsUnlock(row.IsUnlock());
    const int best = BestFloor(*db, i);
    // A mine's row is titled by the mine and its best floor; the crystal row by what it makes.
    if (i != kCristalIdx)
      Write(row.titleTxt, proglink::L("UI_MineStage" + std::to_string(i + 1)) + " " + std::to_string(best) +
                              proglink::L("UI_Floor"));
    else
      Write(row.titleTxt, proglink::L("CRISTAL"));
    const bool full = row.CurStorage() >= row.maxStorage;
    // Counts on the row's paper: a value in ink blue, a full storage in dark red.
    Write(row.storageTxt, InkTag(full ? Ink::OverCap : Ink::Value, Surface::Paper) + "<sprite name=" +
                              std::string(RewardEnumName(static_cast<Enum::RWD>(i))) + "> " +
                              std::to_string(row.CurStorage()) + " / " + std::to_string(row.maxStorage) + "</color>");
    // Resets the base colour that SetStorage may have changed; the colour tag in the text marks a
    // full storage from here on.
    if (auto* t = row.storageTxt.Get()) t->color = kPaperInk;
    SetActive(row.redDot, RowFull(i));
    Write(row.productionTxt, proglink::L("UI_MiningPerMin") + " +" + std::to_string(GetProductionVal(row.type)));
    // The price with the ore it is paid in; a grey button when that ore is short.
    Write(row.priceTxt, "<size=65%><sprite name=ORE" + std::to_string(PayingOreIdx(i) + 1) + "></size> " +
                            std::to_string(row.upgradePrice));
    if (auto* b = row.upgradeBtn.Get()) {
      StatusDB* status = proglink::Status();
      // Without the status data the price is shown as affordable. This is only the look of the
      // button: OnClickUpgradeBtn compares the price with the inventory itself.
      const bool short_ = status != nullptr &&
                          status->GetInventoryItemVal(static_cast<Enum::INV>(PayingOreIdx(i))) < row.upgradePrice;
      UpgradeUIFormat::MarkAffordable(*b, !short_);
      if (auto* t = row.priceTxt.Get()) t->color = short_ ? UpgradeUIFormat::kUnaffordableColor : UpgradeUIFormat::kAffordableColor;
    }
    Write(row.infoTxt, proglink::L("UI_AutoStorageNext") + " " + std::to_string(row.maxStorage) + " => " +
                           std::to_string(CalcMaxStorage(i, SaturatingAdd(row.Lv(), 1))));
    UpdateAlertRedDotUI(i);
  }
  // Follows the ore dot alone, because the accept-all button leaves the crystals. It has to wait
  // until the loop has settled that dot.
  if (auto* o = oreAlertRedDot.Get()) SetActive(acceptAllAlertRedDot, o->ActiveSelf());
}

// Only ever switches a dot on. Clearing is left to UpdateUI, since one full ore row is enough to
// keep the shared ore dot lit.
void AutoMiningManager::UpdateAlertRedDotUI(int idx) {
  if (idx < 0 || idx >= kRowCnt || !RowFull(idx)) return;
  SetActive(idx == kCristalIdx ? cristalAlertRedDot : oreAlertRedDot, true);
}

}  // namespace dd::game

// The mushroom dictionary screen.
#include "progression/mushroom_manager.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "game/item_catalogue.h"
#include "game/miner_util.h"
#include "game/numeric.h"
#include "game/presentation_screens.h"
#include "game/reward_ui_manager.h"
#include "game/ui_manager.h"
#include "platform/ui/bind.h"
#include "progression/alchemy_screens.h"
#include "progression/progression_links.h"

namespace dd::game {

namespace {

namespace aui = alchemy_ui;
namespace ui = platform::ui;
using Shown = MushroomManager::Shown;

// Top levels used by RepairMushLimits(): the crew value belongs to the last index, the other to
// the seven before it.
constexpr int kTopLevel = 1000;
constexpr int kCrewTopLevel = 20;

// Row order must match the switch in MushFormat(), since one index is used for both. `shown` also
// picks the type ValText() and IsActive() cast to: a Percent row must stand for a float format,
// and a Count or Seconds row for an int format. A mismatch would make those static_casts
// undefined.
constexpr std::array<MushroomManager::RowDef, MushroomManager::kMushCnt> kRows{{
    {"UI_Attack", Shown::Count, false, true},
    {"UI_MoveSpeed", Shown::Percent, false, true},
    {"UI_BagStorage", Shown::Percent},
    {"UI_NextStageSkip", Shown::Percent, true},
    {"UI_MiningTime", Shown::Seconds},
    {"UI_IncChestSpawnPer", Shown::Percent},
    {"UI_AttackSpeed", Shown::Percent},
    {"UI_IncPopulation", Shown::Count},
}};

const MushDB* LiveMush() {
  const DB* db = proglink::Db();
  return db ? &db->mushDB : nullptr;
}

// An index outside the status array counts as holding none, so callers need no bounds check of
// their own.
int Held(const StatusDB& stt, int idx) {
  const auto& arr = stt.MsrArr();
  return idx >= 0 && static_cast<std::size_t>(idx) < arr.size() ? arr[static_cast<std::size_t>(idx)] : 0;
}

// Percent values are kept as fractions: 0.25 is multiplied to 25 before it is formatted. The
// callers add the percent sign.
std::string Percent(float v) { return MinerUtil::FloatToStr(SingleProduct(v, 100.0f)); }

// The value (and the next value) of format `idx` as the texts write it: an int or a percent.
std::string ValText(const MushDB& m, int idx, bool next) {
  const UpgradeMushFormat& f = MushFormat(m, idx);
  if (kRows[static_cast<std::size_t>(idx)].shown == Shown::Percent) {
    const auto& ff = static_cast<const UpgradeMushFormatFloat&>(f);
    return Percent(next ? ff.GetNextVal() : ff.Val());
  }
  const auto& fi = static_cast<const UpgradeMushFormatInt&>(f);
  return std::to_string(next ? fi.GetNextVal() : fi.Val());
}

// Decides whether BonusListText() lists a row. The two activeByLevel rows go by level, so at level
// 0 they stay out of the list whatever their value is; the others need a value above 0.
bool IsActive(const MushDB& m, int idx) {
  const UpgradeMushFormat& f = MushFormat(m, idx);
  if (kRows[static_cast<std::size_t>(idx)].activeByLevel) return f.Lv > 0;
  if (kRows[static_cast<std::size_t>(idx)].shown == Shown::Percent)
    return static_cast<const UpgradeMushFormatFloat&>(f).Val() > 0.0f;
  return static_cast<const UpgradeMushFormatInt&>(f).Val() > 0;
}

}  // namespace

// At level 3, 9 × 0.5 = 4.5 rounds up to 5, and adding 1 gives 6. Level 0 costs 1.
int MushPrice(int lv) {
  const float l = static_cast<float>(lv);
  const float half = SingleProduct(SingleProduct(l, l), 0.5f);
  const double up = std::ceil(static_cast<double>(half));
  // Tested as a double because converting an out-of-range value to int is undefined. At level
  // 65536 the half square is 2147483648, one above the int maximum, so the maximum is returned.
  if (up >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return SaturatingAdd(static_cast<int>(up), 1);
}

// The stored price belongs to the level at the time of the call, so it has to be computed again
// after a level changes.
void UpdateMushPrice(UpgradeMushFormat& upg) { upg.Price = MushPrice(upg.Lv); }

// Indexes are zero-based while the member names count from 1. Anything outside 0..6 lands on the
// last format instead of failing, so callers check an index from outside first.
UpgradeMushFormat& MushFormat(MushDB& db, int idx) {
  switch (idx) {
    case 0: return db.ms1_UpgAttack;
    case 1: return db.ms2_UpgMovSpeedPer;
    case 2: return db.ms3_UpgBagStoragePer;
    case 3: return db.ms4_UpgNextStageSkipPer;
    case 4: return db.ms5_UpgIncTimer;
    case 5: return db.ms6_UpgChestSpawnPer;
    case 6: return db.ms7_UpgAtkSpeedPer;
    default: return db.ms8_IncPopulation;
  }
}

// Shares the switch above. The cast is harmless because that function only picks a member, and the
// result is const again on return.
const UpgradeMushFormat& MushFormat(const MushDB& db, int idx) { return MushFormat(const_cast<MushDB&>(db), idx); }

void RepairMushLimits(MushDB& db) {
  for (int i = 0; i < MushroomManager::kMushCnt; ++i) {
    UpgradeMushFormat& f = MushFormat(db, i);
    const int top = i == MushroomManager::kMushCnt - 1 ? kCrewTopLevel : kTopLevel;
    // A level is repaired only with a bad top level; one above a good top is the save's range
    // repair's to bring down.
    if (f.MaxLv != 0 && f.MaxLv <= top - 1) continue;
    f.MaxLv = top;
    if (f.Lv > top - 1) f.Lv = top;
  }
}

std::span<const MushroomManager::RowDef> MushroomManager::RowDefs() { return kRows; }

MushroomManager::MushroomManager() : UpgradeScreen(proglink::SFX::UpgradeMushSFX) {}

// Finds the widgets by name and hooks the clicks. Nothing here reads the save, which may not be
// loaded yet; filling the screen is left to CoStart().
void MushroomManager::Awake() {
  platform::World& w = world();
  BindWindow(aui::kMushroomWindow, aui::kMushroomCloseBtn);
  BindAlertDot(aui::kMenuMushroomBtn, aui::kMushroomAlertRedDot);
  BindOpenButton(presentation_ui::kMenuPopUp, aui::kMenuMushroomBtn, false);
  const char* win = aui::kMushroomWindow;
  if (platform::GameObject* o = FindObjectUnder(w, win, aui::kMushLockFrame)) lockFrame = o->GetHandle();
  if (platform::GameObject* o = FindObjectUnder(w, win, aui::kMushContent)) content = o->GetHandle();
  ui::BindClick(FindUnder<ui::Button>(w, win, aui::kMushLockFrame), *this, &MushroomManager::OnClickLockFrameBtn);
  mushImg = HandleUnder<ui::Image>(w, win, aui::kMushImg);
  cntTxt = HandleUnder<ui::Text>(w, win, aui::kMushCntTxt);
  nameTxt = HandleUnder<ui::Text>(w, win, aui::kMushNameTxt);
  lvTxt = HandleUnder<ui::Text>(w, win, aui::kMushLvTxt);
  abilityTxt = HandleUnder<ui::Text>(w, win, aui::kMushAbilityTxt);
  bonusListTxt = HandleUnder<ui::Text>(w, win, aui::kMushBonusListTxt);
  upgradeBtn = HandleUnder<ui::Button>(w, win, aui::kMushUpgradeBtn);
  ui::BindClick(upgradeBtn.Get(), *this, &MushroomManager::OnClickUpgradeBtn);
  for (int i = 0; i < kMushCnt; ++i) {
    mushBtns[static_cast<std::size_t>(i)] = HandleUnder<ui::Button>(w, win, aui::MushBtnName(i));
    // The index is captured by value, so each button keeps its own number after the loop has moved
    // on.
    ui::BindClick(mushBtns[static_cast<std::size_t>(i)].Get(), *this,
                  [i](MushroomManager& m) { m.OnClickMushroomBtn(i); });
  }
}

void MushroomManager::Start() { StartRoutine(CoStart(), "MushroomManager.CoStart"); }

// Checks for the save once a frame and goes on when it exists. The lock state is shown first, then
// the limits are repaired, then the screen is filled.
platform::Routine MushroomManager::CoStart() {
  while (proglink::Db() == nullptr) co_await platform::NextFrame();
  DB* db = proglink::Db();
  ShowLock(!db->mushDB.isUnlock);
  mushIdx = 0;
  // Comes before the refresh because UpdateUI() chooses between "MAX" and the level number from
  // these formats.
  RepairMushLimits(db->mushDB);
  UpdateDataAndUI();
}

// Each opening selects the first mushroom again, whichever was selected before.
void MushroomManager::OnShowPopUp() {
  if (UIManager* u = proglink::Ui()) u->ShowTopMushGroup(true);
  mushIdx = 0;
}

// Changes only what is displayed. IsLocked(), and through it CanBuy(), reads the save's isUnlock
// flag, which is not written here.
void MushroomManager::Unlock() { ShowLock(false); }

// The lock frame stands in for the dictionary: its content is hidden while the frame shows.
void MushroomManager::ShowLock(bool on) {
  SetActive(lockFrame, on);
  SetActive(content, !on);
}

bool MushroomManager::IsLocked() const {
  const MushDB* m = LiveMush();
  return m == nullptr || !m->isUnlock;
}

void MushroomManager::OnClickLockFrameBtn() { proglink::WarningKey("UI_UnlockMushroomDicMsg"); }

void MushroomManager::OnClickMushroomBtn(int idx) {
  // Keeps mushIdx within 0..7, which the unchecked row and button lookups in UpdateUI() rely on.
  if (idx < 0 || idx >= kMushCnt) return;
  mushIdx = idx;
  UpdateDataAndUI();
}

void MushroomManager::OnClickUpgradeBtn() {
  DB* db = proglink::Db();
  if (db == nullptr) return;
  UpgradeMushFormat& f = MushFormat(db->mushDB, mushIdx);
  UpdateMushPrice(f);  // the price paid is the one the screen shows
  Buy(f);
  // Refreshes whether or not the purchase went through; after a purchase the price, the held count
  // and the dot may all have changed.
  UpdateDataAndUI();
}

// Returns false without touching the selection when there is no save or the index is out of range.
// Otherwise the selection moves to `idx` even if the purchase is then refused.
bool MushroomManager::UpgradeMush(int idx) {
  DB* db = proglink::Db();
  if (db == nullptr || idx < 0 || idx >= kMushCnt) return false;
  mushIdx = idx;
  UpgradeMushFormat& f = MushFormat(db->mushDB, idx);
  UpdateMushPrice(f);
  const bool bought = Buy(f);
  UpdateDataAndUI();
  return bought;
}

void MushroomManager::UpdateData() {
  DB* db = proglink::Db();
  if (db == nullptr) return;
  for (int i = 0; i < kMushCnt; ++i) UpdateMushPrice(MushFormat(db->mushDB, i));
}

// Prices come first because UpdateUI() prints the stored Price. The dot works out its prices from
// the levels itself.
void MushroomManager::UpdateDataAndUI() {
  UpdateData();
  UpdateUI();
  UpdateAlertRedDotUI();
}

// Stops at the first affordable mushroom. At level 3 the price is 6, so holding 6 lights the dot
// and 5 does not. Without a save the dot is off.
void MushroomManager::UpdateAlertRedDotUI() {
  const DB* db = proglink::Db();
  bool on = false;
  if (db != nullptr)
    for (int i = 0; i < kMushCnt && !on; ++i)
      on = Held(db->statusDB, i) >= MushPrice(MushFormat(db->mushDB, i).Lv);
  SetAlertDot(on);
}

// Gives the current and the next value, for example "name +3 => +4" for a count. An invalid index
// or a missing save gives an empty text.
std::string MushroomManager::AbilityText(int idx) const {
  const MushDB* m = LiveMush();
  if (m == nullptr || idx < 0 || idx >= kMushCnt) return "";
  const RowDef& d = kRows[static_cast<std::size_t>(idx)];
  const std::string name = proglink::L(d.nameKey);
  const std::string now = ValText(*m, idx, false), next = ValText(*m, idx, true);
  switch (d.shown) {
    case Shown::Count: return name + " +" + now + " => +" + next;
    case Shown::Seconds: return name + " +" + now + " => +" + next + "sec";
    case Shown::Percent: break;
  }
  // Percent rows leave the switch and end here. noPlus drops only the first plus sign, as in "name
  // 10 => +20%".
  return name + (d.noPlus ? " " : " +") + now + " => +" + next + "%";
}

// Builds one line per active bonus, each ending in a line break. The text is empty when no bonus
// is active or no save is loaded.
std::string MushroomManager::BonusListText() const {
  const MushDB* m = LiveMush();
  if (m == nullptr) return "";
  std::string s;
  for (int i = 0; i < kMushCnt; ++i) {
    if (!IsActive(*m, i)) continue;
    const RowDef& d = kRows[static_cast<std::size_t>(i)];
    const std::string name = proglink::L(d.nameKey), val = ValText(*m, i, false);
    switch (d.shown) {
      case Shown::Count: s += name + " +" + val + "\n"; break;
      case Shown::Seconds: s += name + " +" + val + "sec\n"; break;
      case Shown::Percent: s += name + (d.noPlus ? " " : " +") + val + "%\n"; break;
    }
  }
  return s;
}

// Draws the selected mushroom from the save and the stored prices; it does not recompute them, so
// UpdateData() has to run first after a level change.
void MushroomManager::UpdateUI() {
  const DB* db = proglink::Db();
  if (db == nullptr) return;
  const int held = Held(db->statusDB, mushIdx);
  Write(cntTxt, proglink::L("UI_Ammount") + " : " + std::to_string(held));
  Write(bonusListTxt, "");
  for (int i = 0; i < kMushCnt; ++i)
    if (auto* b = mushBtns[static_cast<std::size_t>(i)].Get()) b->style.fill = i == mushIdx ? kSelectedColor : kUnselectedColor;

  Write(abilityTxt, AbilityText(mushIdx));
  Write(bonusListTxt, BonusListText());

  // Relies on the mushroom items being numbered consecutively from MUSH1 in index order. The next
  // cast also needs the reward enumeration to give them the same numbers.
  const auto inv = static_cast<Enum::INV>(ToInt(Enum::INV::MUSH1) + mushIdx);
  const std::string spriteName(RewardEnumName(static_cast<Enum::RWD>(inv)));
  if (auto* img = mushImg.Get()) img->sprite = spriteName;
  Write(nameTxt, proglink::L(std::string(InvNameKey(inv))));

  const UpgradeMushFormat& f = MushFormat(db->mushDB, mushIdx);
  Write(lvTxt, f.IsMax() ? "MAX" : "LV. " + std::to_string(f.Lv));
  // The price turns red only when too few are held: with a price of 6, holding 5 is red and 6 is
  // white, the same boundary as the alert dot.
  if (auto* b = upgradeBtn.Get())
    b->label = proglink::L("UI_Upgrade") + "\n<sprite name=" + spriteName + "> <color=" +
               (held < f.Price ? "red" : "white") + ">" + std::to_string(f.Price) + "</color>";
}

}  // namespace dd::game

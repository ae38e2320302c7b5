// Status totals and the status window.
#include "game/status_manager.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/employ_manager.h"
#include "game/game_hub.h"
#include "game/localize_hook.h"
#include "game/miner_util.h"
#include "game/numeric.h"
#include "game/save/data_manager.h"
#include "game/sound_manager.h"
#include "game/text_colors.h"
#include "game/ui_manager.h"
#include "platform/ui/bind.h"

namespace dd::game {

namespace {

// Does nothing while no SoundManager exists, so click handlers can call it without a check.
void PlaySfx(SoundManager::SFX sfx) {
  if (SoundManager::_) SoundManager::_->PlaySfx(sfx);
}

// Sums of int parts are taken wide and narrowed once, so no total wraps.
int Sum(std::int64_t v) { return SaturateToInt(v); }

// A fraction as the window shows it: 0.05 reads "5".
std::string Percent(float v) {
  return MinerUtil::FloatToStr(SingleProduct(v, 100.0f));  // single precision, as the value is stored
}

// Builds one complete line: a value of 0.05 gives the localized name followed by " : +5%". The
// closing break is required, because DealIntoColumns separates the lines by it.
std::string PercentLine(const char* key, float v) { return Localize(key) + " : +" + Percent(v) + "%\n"; }

// The integer counterpart of PercentLine; the suffix is a unit such as "sec" or "F" placed right
// after the number.
std::string CountLine(const char* key, int v, const char* suffix = "") {
  return Localize(key) + " : +" + std::to_string(v) + suffix + "\n";
}

// Splits the joined lines at the line breaks and deals them alternately to the two columns,
// each line followed by a break. The empty rest after a final break is not a line.
std::array<std::string, 2> DealIntoColumns(const std::string& joined) {
  std::array<std::string, 2> cols;
  std::size_t start = 0;
  std::size_t lineNo = 0;
  // With the lines A, B and C, the first column gets A and C and the second gets B. After the last
  // break start equals the size, so the loop ends without adding an empty line.
  while (start < joined.size()) {
    std::size_t end = joined.find('\n', start);
    // A last line without a break runs to the end of the text; end + 1 then lies past the size and
    // stops the loop.
    if (end == std::string::npos) end = joined.size();
    cols[lineNo % 2] += joined.substr(start, end - start) + "\n";
    ++lineNo;
    start = end + 1;
  }
  return cols;
}

}  // namespace

// Null until the data manager exists. The totals below answer 0 in that case, so callers need no
// check of their own.
const DB* StatusManager::Db() { return DM::_ ? DM::_->DB() : nullptr; }

void StatusManager::Awake() {
  auto text = [this](const char* name) {
    auto* t = platform::ui::FindWidget<platform::ui::Text>(world(), name);
    return t ? t->HandleAs<platform::ui::Text>() : platform::Handle<platform::ui::Text>{};
  };
  if (platform::GameObject* w = world().FindAny("StatusWindow")) statusWindow = w->GetHandle();
  fameLvTxt = text("StatusFameLvTxt");
  bestFloorTotalFloorTxt = text("StatusBestTotalFloorTxt");
  challengeBestFloorTxt = text("StatusChallengeBestFloorTxt");
  oreBestFloorTxtArr.clear();
  // Collects the numbered texts until the first number that isn't found. If number 3 were missing,
  // the array would hold three entries even when number 4 exists, so the numbering must have no
  // gap.
  for (int i = 0;; ++i) {
    auto t = text(("StatusOreBestFloorTxt" + std::to_string(i)).c_str());
    if (!t) break;
    oreBestFloorTxtArr.push_back(t);
    // Each of the eight mines by the name the stage list gives it.
    if (auto label = i < 8 ? text(("StatusOreBestFloorLabel" + std::to_string(i)).c_str()) : platform::Handle<platform::ui::Text>{})
      label->SetText(Localize("UI_MineStage" + std::to_string(i + 1)));
  }
  myStatusTxtArr[0] = text("MyStatusTxt0");
  myStatusTxtArr[1] = text("MyStatusTxt1");
  platform::ui::BindClick(platform::ui::FindWidget<platform::ui::Button>(world(), "ShowEmployPopUpBtn"), *this,
                          &StatusManager::OnClickShowEmployPopUp);
  platform::ui::BindClick(platform::ui::FindWidget<platform::ui::Button>(world(), "StatusCloseBtn"), *this,
                          [](StatusManager& m) {
                            PlaySfx(SoundManager::SFX::Tap2SFX);
                            if (auto* w = m.statusWindow.Get()) w->SetActive(false);
                          });
}

// ---- providers ----

float StatusManager::Provided(Bonus bonus) const { return GM::_ ? GM::_->bonuses.Sum(bonus) : 0.0f; }

// The provider part of the integer totals; 0 until the hub exists, which leaves just the part
// stored in the save.
int StatusManager::ProvidedInt(Bonus bonus) const { return GM::_ ? GM::_->bonuses.SumTruncated(bonus) : 0; }

// The message is dropped silently when the hub or its UI manager isn't there.
void StatusManager::ShowNotice(const std::string& msg) {
  if (GM::_ == nullptr) return;
  if (auto* ui = GM::_->ui.Get()) ui->ShowNoticeMsgPopUp(msg);
}

// ---- totals ----

int StatusManager::ExtraAtk() const {
  const DB* db = Db();
  if (db == nullptr) return 0;
  // Widening the first operand makes the whole addition run in 64 bits. Parts of 2,000,000,000 and
  // 500,000,000 thus end at 2,147,483,647 instead of wrapping to a negative attack. The other
  // integer totals follow the same pattern.
  return Sum(std::int64_t{db->upgradeDB.upgAttack.Val()} + db->mushDB.ms1_UpgAttack.Val() + ProvidedInt(Bonus::Attack));
}

// The save holds no part of this total, yet it is still checked: the providers are not asked
// before the save is there.
float StatusManager::ExtraAtkPer() const {
  if (Db() == nullptr) return 0.0f;
  return Provided(Bonus::AttackPer);
}

// The parts are added, not multiplied: 0.05, 0.10 and 0.02 give 0.17, a bonus of 17 %. The other
// fraction totals combine their parts in the same way.
float StatusManager::ExtraAtkSpdPer() const {
  const DB* db = Db();
  if (db == nullptr) return 0.0f;
  return db->upgradeDB.upgAttackSpeed.Val() + db->mushDB.ms7_UpgAtkSpeedPer.Val() + Provided(Bonus::AttackSpeedPer);
}

float StatusManager::ExtraMovSpdPer() const {
  const DB* db = Db();
  if (db == nullptr) return 0.0f;
  return db->upgradeDB.upgMoveSpeed.Val() + db->mushDB.ms2_UpgMovSpeedPer.Val() + Provided(Bonus::MoveSpeedPer);
}

float StatusManager::ExtraBagStgPer() const {
  const DB* db = Db();
  if (db == nullptr) return 0.0f;
  return db->upgradeDB.upgBagStorage.Val() + db->mushDB.ms3_UpgBagStoragePer.Val() + Provided(Bonus::BagStoragePer);
}

// UpdateMyStatus takes DEF_TIMER off this total before showing it, so the figure is not the extra
// time alone.
int StatusManager::ExtraIncTimer() const {
  const DB* db = Db();
  if (db == nullptr) return 0;
  return Sum(std::int64_t{db->upgradeDB.upgIncTimer.Val()} + db->mushDB.ms5_UpgIncTimer.Val() +
             ProvidedInt(Bonus::RunTime));
}

float StatusManager::ExtraNextSkipPer() const {
  const DB* db = Db();
  if (db == nullptr) return 0.0f;
  return db->upgradeDB.upgNextStageSkip.Val() + db->mushDB.ms4_UpgNextStageSkipPer.Val() + Provided(Bonus::NextSkipPer);
}

// Unlike the attack and timer totals, this one has no mushroom part.
int StatusManager::ExtraIncCristal() const {
  const DB* db = Db();
  if (db == nullptr) return 0;
  return Sum(std::int64_t{db->upgradeDB.upgIncCristal.Val()} + ProvidedInt(Bonus::CrystalGain));
}

// An index outside 0..7 answers 0 and never reaches OreGain, which turns the index into a bonus
// kind.
float StatusManager::ExtraOreRwdPer(int oreIdx) const {
  if (Db() == nullptr || oreIdx < 0 || oreIdx > 7) return 0.0f;
  return Provided(OreGain(oreIdx));
}

// The sum before the population limit. It shows no notice, so it suits code that only wants to
// read the number.
int StatusManager::RawPopulation() const {
  const DB* db = Db();
  if (db == nullptr) return 0;
  return Sum(std::int64_t{db->upgradeDB.upgIncPopulation.Val()} + db->mushDB.ms8_IncPopulation.Val() +
             ProvidedInt(Bonus::Population));
}

// Has a side effect: over the limit it shows a notice on each call, and that includes each refresh
// of the status window. A sum exactly at the limit passes without one.
int StatusManager::TotalPopulation() {
  const int sum = RawPopulation();
  if (sum > POPULATION_LIMIT) {
    ShowNotice(Localize("UI_MaxPopulationMsg"));
    return POPULATION_LIMIT;
  }
  return sum;
}

int StatusManager::ExtraStartFloor() const {
  const DB* db = Db();
  return db ? Sum(std::int64_t{db->transcendDB.upgIncStartFloor.Val()} + ProvidedInt(Bonus::StartFloor)) : 0;
}

// Made of mushroom levels and provider bonuses only; upgradeDB has no share in it.
float StatusManager::ExtraChestSpawnPer() const {
  const DB* db = Db();
  if (db == nullptr) return 0.0f;
  return db->mushDB.ms6_UpgChestSpawnPer.Val() + Provided(Bonus::ChestSpawnPer);
}

// From here to the end of the totals, the stored part comes from transcendDB, not from the
// ordinary or mushroom upgrades.
int StatusManager::IncFame() const {
  const DB* db = Db();
  if (db == nullptr) return 0;
  return Sum(std::int64_t{db->transcendDB.upgIncFame.Val()} + ProvidedInt(Bonus::Fame));
}

float StatusManager::ExtraAutoOrePer() const {
  const DB* db = Db();
  return db ? db->transcendDB.upgIncAutoOrePer.Val() + Provided(Bonus::AutoOrePer) : 0.0f;
}

float StatusManager::ExtraAutoCristalPer() const {
  const DB* db = Db();
  return db ? db->transcendDB.upgIncAutoCristalPer.Val() + Provided(Bonus::AutoCristalPer) : 0.0f;
}

// A positive value means a reduction: 0.05 stands for 5 % less material. The window still prints
// it with a plus sign, like the other percentages.
float StatusManager::DecAlchemyMaterialPer() const {
  const DB* db = Db();
  return db ? db->transcendDB.upgDecAlchemyMaterialPer.Val() + Provided(Bonus::AlchemyMaterialDiscountPer) : 0.0f;
}

int StatusManager::ExtraTreasureChest() const {
  const DB* db = Db();
  return db ? Sum(std::int64_t{db->transcendDB.upgIncTreasureChest.Val()} + ProvidedInt(Bonus::TreasureChest)) : 0;
}

float StatusManager::ExtraAutoOreBagStoragePer() const {
  const DB* db = Db();
  return db ? db->transcendDB.upgIncAutoOreBagStoragePer.Val() + Provided(Bonus::AutoOreStoragePer) : 0.0f;
}

float StatusManager::ExtraAutoCristalBagStoragePer() const {
  const DB* db = Db();
  return db ? db->transcendDB.upgIncAutoCristalBagStoragePer.Val() + Provided(Bonus::AutoCristalStoragePer) : 0.0f;
}

// ---- screen ----

void StatusManager::OnClickShowEmployPopUp() {
  // Played before the hub is checked, so the click is heard even when no pop-up can open.
  PlaySfx(SoundManager::SFX::Tap1SFX);
  if (GM::_ == nullptr) return;
  if (auto* epm = GM::_->epm.Get()) epm->ShowPopUp(false);
}

// Stops at the shorter of the two arrays. Texts without a stored floor keep what they showed
// before.
void StatusManager::SetOreBestFloorUI() {
  const DB* db = Db();
  if (db == nullptr) return;
  const auto& floors = db->stageDB.bestFloorArr;
  for (std::size_t i = 0; i < oreBestFloorTxtArr.size() && i < floors.size(); ++i)
    if (auto* t = oreBestFloorTxtArr[i].Get()) t->SetText(std::to_string(floors[i]) + " F");
}

void StatusManager::ShowPopUp() {
  if (auto* w = statusWindow.Get()) w->SetActive(true);
  UpdateMyStatus();
}

// Joins the present bonuses into one text and deals it to the two columns at the end. The order of
// the checks is therefore the display order, and a bonus that appears or vanishes moves the lines
// after it to the other column.
void StatusManager::UpdateMyStatus() {
  const DB* db = Db();
  if (db == nullptr) return;

  if (auto* t = bestFloorTotalFloorTxt.Get()) t->SetText(": " + std::to_string(db->bestTotalFloor));
  if (auto* t = challengeBestFloorTxt.Get()) t->SetText(": " + std::to_string(db->challengeBestFloor));
  SetOreBestFloorUI();
  if (auto* t = fameLvTxt.Get()) t->SetText(Localize("UI_Fame") + " LV." + std::to_string(db->statusDB.FameLv()));
  for (auto& col : myStatusTxtArr)
    if (auto* t = col.Get()) t->SetText("");

  // Each bonus line is present only when the bonus is; every present line ends with a break.
  std::string s;
  // Whole-number bonuses are shown from 1 and fractions from anything above 0, so zero and
  // negative totals leave no line.
  if (const int v = ExtraAtk(); v >= 1) s += CountLine("UI_Attack", v);
  if (const float v = ExtraAtkPer(); v > 0) s += PercentLine("UI_Attack", v);
  if (const float v = ExtraAtkSpdPer(); v > 0) s += PercentLine("UI_AttackSpeed", v);
  if (const float v = ExtraMovSpdPer(); v > 0) s += PercentLine("UI_MoveSpeed", v);
  if (const float v = ExtraBagStgPer(); v > 0) s += PercentLine("UI_BagStorage", v);
  // Only the time beyond DEF_TIMER is listed: a total of DEF_TIMER + 5 reads "+5sec", and a total
  // equal to DEF_TIMER gives no line.
  if (const int v = ExtraIncTimer(); v >= DEF_TIMER + 1) s += CountLine("UI_MiningTime", v - DEF_TIMER, "sec");
  if (const float v = ExtraNextSkipPer(); v > 0) s += PercentLine("UI_NextStageSkip", v);
  if (const int v = ExtraIncCristal(); v >= 1) s += CountLine("UI_ExtraCristal", v);
  {
    // Always the colour tag; the population part only with extra miners. Without it the tag
    // prefixes the next line.
    const int extra = TotalPopulation() - DEF_POPULATION;
    // The OverCap ink already applies when the extra miners equal Enum::MAX_POPULATION, not just
    // above it.
    s += InkTag(extra < Enum::MAX_POPULATION ? Ink::Value : Ink::OverCap, Surface::Paper);
    if (extra >= 1)
      s += Localize("UI_IncPopulation") + " : +" + std::to_string(extra) + "/" +
           std::to_string(Enum::MAX_POPULATION) + "</color>\n";
  }
  // Shows the floor a run begins on, not the number of floors gained: floors count from 1, so 4
  // extra floors read "+5F".
  if (const int v = ExtraStartFloor(); v >= 1) s += CountLine("UI_StartingFloor", v + 1, "F");
  if (const float v = ExtraChestSpawnPer(); v > 0) s += PercentLine("UI_IncChestSpawnPer", v);
  // The ore index counts from 0 and the text keys from 1, so index 0 uses UI_ExtraOre1 and index 7
  // uses UI_ExtraOre8.
  for (int i = 0; i < 8; ++i) {
    if (const float v = ExtraOreRwdPer(i); v > 0)
      s += PercentLine(("UI_ExtraOre" + std::to_string(i + 1)).c_str(), v);
  }
  if (const float v = ExtraAutoOrePer(); v > 0) s += PercentLine("UI_AutoOrePer", v);
  if (const float v = ExtraAutoCristalPer(); v > 0) s += PercentLine("UI_AutoCristalPer", v);
  if (const float v = DecAlchemyMaterialPer(); v > 0) s += PercentLine("UI_DecAlchemyMaterialPer", v);
  if (const int v = ExtraTreasureChest(); v >= 1) s += CountLine("UI_IncTreasureChest", v);
  if (const float v = ExtraAutoOreBagStoragePer(); v > 0) s += PercentLine("UI_AutoOreBagStorage", v);
  if (const float v = ExtraAutoCristalBagStoragePer(); v > 0) s += PercentLine("UI_AutoCristalBagStorage", v);
  if (const int v = IncFame(); v >= 1) s += CountLine("UI_IncFame", v);

  // Dealt only once the text is complete, because a line's column depends on how many lines come
  // before it.
  const auto cols = DealIntoColumns(s);
  for (std::size_t i = 0; i < cols.size(); ++i)
    if (auto* t = myStatusTxtArr[i].Get()) t->SetText(cols[i]);
}

}  // namespace dd::game

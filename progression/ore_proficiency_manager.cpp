// The ore-proficiency screen, its rows, counting and claims.
#include "progression/ore_proficiency_manager.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/miner_debug.h"
#include "game/numeric.h"
#include "game/presentation_screens.h"
#include "game/save/db.h"
#include "platform/ui/bind.h"
#include "progression/bless_screens.h"
#include "progression/progression_links.h"

namespace dd::game {

namespace {

namespace bui = bless_ui;
namespace ui = platform::ui;
using platform::GameObject;
using P = Enum::PROFICIENCY;

// A missing row or widget gives an empty handle instead of an error; the code that uses the
// handles checks them, so an incomplete scene only loses that part of the display.
template <typename W>
platform::Handle<W> Child(GameObject* row, const char* name) {
  GameObject* o = row ? row->FindDescendant(name) : nullptr;
  return o ? o->GetComponentHandle<W>() : platform::Handle<W>{};
}

void Write(const platform::Handle<ui::Text>& txt, std::string s) {
  if (auto* t = txt.Get()) t->SetText(std::move(s));
}

// Chests need half the experience of ores at every level, see CalcMaxExp.
bool IsChest(P type) { return type == P::ORE_CHEST || type == P::TREASURE_CHEST; }

// The name of a row's kind.
std::string KindName(P type) {
  // Ore types count from 0 but their text keys from 1, so type 0 reads "ORE1".
  switch (type) {
    case P::ORE_CHEST: return proglink::L("UI_OreChest");
    case P::TREASURE_CHEST: return proglink::L("UI_TreasureChest");
    default: return proglink::L("ORE" + std::to_string(ToInt(type) + 1));
  }
}

void PaintAcceptBtn(ui::Button& b, bool yellow) {
  b.style.fill = yellow ? ui::Color{0.95f, 0.70f, 0.24f, 1.0f} : ui::Color{0.42f, 0.44f, 0.47f, 1.0f};
  b.style.gradient = yellow ? ui::Color{0.85f, 0.55f, 0.16f, 1.0f} : ui::Color{0.31f, 0.33f, 0.36f, 1.0f};
}

}  // namespace

// ---- ProficiencyFormat ----

int ProficiencyFormat::CalcMaxExp(Enum::PROFICIENCY type, int lv) {
  // The threshold grows by `a` times the level: ores need 10, 20, 40 and 70 at levels 1 to 4,
  // chests 5, 10, 20 and 35. These are running totals, since a claim does not take experience
  // away.
  const std::int64_t a = IsChest(type) ? 5 : 10;
  // The clamp keeps the product near 5 × 10^12 at most, well within 64 bits, before it is
  // saturated to int. It also turns the -1 of a missing entry into level 0.
  const std::int64_t l = std::clamp<std::int64_t>(lv, 0, 1'000'000);
  // l × (l − 1) is even, so halving first is exact.
  return SaturateToInt(a + l * (l - 1) / 2 * a);
}

void ProficiencyFormat::Init(GameObject* row) {
  titleTxt = Child<ui::Text>(row, bui::kTitleTxt);
  lvTxt = Child<ui::Text>(row, bui::kLvTxt);
  expBar = Child<ui::Image>(row, bui::kExpBar);
  expTxt = Child<ui::Text>(row, bui::kExpTxt);
  acceptBtn = Child<ui::Button>(row, bui::kAcceptBtn);
}

// Points into the save's vector, which CoStart may grow and so move; fetch it for each use and
// don't keep it. A bad Type is logged, while a missing save or a list still too short returns null
// quietly.
OreProficiencySaveData* ProficiencyFormat::Entry() const {
  const int t = ToInt(Type);
  if (t < 0 || t >= kProficiencyCnt) {
    MinerDebug::LogError("ProficiencyFormat: no proficiency of type " + std::to_string(t));
    return nullptr;
  }
  DB* db = proglink::Db();
  if (db == nullptr || static_cast<std::size_t>(t) >= db->proficiencyDB.saveDts.size()) return nullptr;
  return &db->proficiencyDB.saveDts[static_cast<std::size_t>(t)];
}

int ProficiencyFormat::Lv() const {
  const OreProficiencySaveData* e = Entry();
  return e ? e->Lv : -1;
}

void ProficiencyFormat::SetLv(int v) {
  if (OreProficiencySaveData* e = Entry()) e->Lv = v;
}

// -1 means there is no entry, so callers that show or add to the value raise it to 0 first.
int ProficiencyFormat::Exp() const {
  const OreProficiencySaveData* e = Entry();
  return e ? e->Exp : -1;
}

void ProficiencyFormat::SetExp(int v) {
  if (OreProficiencySaveData* e = Entry()) e->Exp = v;
}

// MaxExp is a cached copy that depends on the level. Call this after a level change and before
// UpdateUI, which draws from the cache.
void ProficiencyFormat::UpdateData() { MaxExp = CalcMaxExp(Type, Lv()); }

void ProficiencyFormat::UpdateUI(OreProficiencyManager& owner) {
  const int exp = std::max(Exp(), 0);
  Write(titleTxt, KindName(Type));
  Write(lvTxt, "Lv" + std::to_string(Lv()));
  // Experience may run past the threshold while a claim waits, so the bar stops at full while the
  // text shows the real figures, such as "25 / 20". The test of MaxExp avoids a division by zero.
  if (auto* bar = expBar.Get())
    bar->fillAmount = MaxExp > 0 ? std::clamp(static_cast<float>(exp) / static_cast<float>(MaxExp), 0.0f, 1.0f) : 0.0f;
  Write(expTxt, std::to_string(exp) + " / " + std::to_string(MaxExp));
  acceptBtnYellow_ = IsAccept();
  if (auto* b = acceptBtn.Get()) {
    b->label = proglink::L(acceptBtnYellow_ ? "UI_Complete" : "UI_InProgress");
    PaintAcceptBtn(*b, acceptBtnYellow_);
  }
  UpdateAlertRedDot(owner);
}

// Only turns the dot on. Turning it off is left to UpdateAll, because one row cannot know whether
// another still has a claim waiting.
void ProficiencyFormat::UpdateAlertRedDot(OreProficiencyManager& owner) {
  if (MinerDebug::IsDebugging())
    MinerDebug::Log("proficiency " + std::to_string(ToInt(Type)) + ": Lv" + std::to_string(Lv()) + " " +
                    std::to_string(Exp()) + " / " + std::to_string(MaxExp));
  if (IsAccept() && !owner.AlertDotOn()) owner.SetAlertDot(true);
}

// ---- OreProficiencyManager ----

float OreProficiencyManager::TotalAttackPerOf(const OreProficiencyDB& db) {
  // Each level above the first adds 0.01: levels 3, 1 and 2 give 3 steps, so 0.03. Whole levels
  // are summed first and multiplied once, which avoids piling up float error, and an entry at
  // level 0 takes nothing away.
  std::int64_t levels = 0;
  for (const OreProficiencySaveData& e : db.saveDts) levels += std::max(e.Lv - 1, 0);
  return SingleProduct(0.01f, static_cast<float>(levels));
}

float OreProficiencyManager::CalcTotalAttackPer() const {
  const DB* db = proglink::Db();
  return db ? TotalAttackPerOf(db->proficiencyDB) : 0.0f;
}

// Touches only the scene, since the save may not be loaded yet. Each row gets its Type here, and
// Entry uses that to find the row's save data.
void OreProficiencyManager::Awake() {
  platform::World& w = world();
  if (GameObject* o = w.FindAny(bui::kProficiencyWindow)) {
    window = o->GetHandle();
    windowTween = o->GetComponentHandle<platform::OneShotAnimation>();
  }
  if (GameObject* o = w.FindAny(bui::kProficiencyAlertRedDot)) alertRedDot = o->GetHandle();
  totalAttackTxt = HandleUnder<ui::Text>(w, bui::kProficiencyWindow, bui::kProficiencyTotalAtkTxt);
  for (int i = 0; i < kProficiencyCnt; ++i) {
    ProficiencyFormat& row = proficiencyArr[static_cast<std::size_t>(i)];
    row.Type = static_cast<P>(i);
    const std::string name = bui::ProficiencyRowName(i);
    row.Init(FindObjectUnder(w, bui::kProficiencyWindow, name));
    // `i` is captured by value because the click comes long after the loop has ended.
    ui::BindClick(FindUnder<ui::Button>(w, name, bui::kAcceptBtn), *this,
                  [i](OreProficiencyManager& m) { m.OnClickAcceptBtn(i); });
  }
  ui::BindClick(FindUnder<ui::Button>(w, bui::kProficiencyWindow, bui::kProficiencyCloseBtn), *this,
                &OreProficiencyManager::OnClickCloseBtn);
  ui::BindClick(FindUnder<ui::Button>(w, presentation_ui::kMenuPopUp, bui::kMenuProficiencyBtn), *this,
                [](OreProficiencyManager& m) {
                  proglink::Sfx(proglink::SFX::Tap1SFX);
                  m.ShowPopUp();
                });
}

void OreProficiencyManager::Start() { StartRoutine(CoStart(), "OreProficiencyManager.CoStart"); }

// Checks once per frame until the save exists, then completes the list before the first refresh,
// so that every row finds its entry.
platform::Routine OreProficiencyManager::CoStart() {
  while (proglink::Db() == nullptr) co_await platform::NextFrame();
  // A save from before a row existed gets that row as a new game has it.
  auto& entries = proglink::Db()->proficiencyDB.saveDts;
  if (entries.size() < static_cast<std::size_t>(kProficiencyCnt)) {
    OreProficiencyDB fresh;
    fresh.Init();
    // Only the missing tail is appended: an entry's position is its type, and existing progress
    // must stay where it is.
    for (std::size_t i = entries.size(); i < fresh.saveDts.size(); ++i) entries.push_back(fresh.saveDts[i]);
  }
  UpdateAll();
}

// The refresh is needed because AddExp changes the save without redrawing the row's texts and bar.
void OreProficiencyManager::ShowPopUp() {
  UpdateAll();
  if (auto* w = window.Get()) w->SetActive(true);
  if (auto* t = windowTween.Get()) t->Restart();
}

void OreProficiencyManager::OnClickCloseBtn() {
  proglink::Sfx(proglink::SFX::Tap2SFX);
  if (auto* w = window.Get()) w->SetActive(false);
}

bool OreProficiencyManager::IsOpen() const {
  const GameObject* w = window.Get();
  return w != nullptr && w->ActiveSelf();
}

void OreProficiencyManager::SetAlertDot(bool on) {
  if (auto* o = alertRedDot.Get()) o->SetActive(on);
}

// Reports false when the scene has no dot; SetAlertDot then does nothing either.
bool OreProficiencyManager::AlertDotOn() const {
  const GameObject* o = alertRedDot.Get();
  return o != nullptr && o->ActiveSelf();
}

// The full refresh after loading, opening and claiming. The dot goes off first, and then any
// claimable row turns it back on, so the order matters.
void OreProficiencyManager::UpdateAll() {
  if (proglink::Db() == nullptr) return;
  SetAlertDot(false);
  for (ProficiencyFormat& row : proficiencyArr) {
    // Must precede UpdateUI, which would otherwise draw the threshold of the previous level.
    row.UpdateData();
    row.UpdateUI(*this);
  }
  UpdateTotalAtkPerDataAndUI();
}

// Claims one level per press and keeps the experience. An ore at level 1 with 25 experience passes
// 10, then 20, and stops at level 3, where 40 is needed.
bool OreProficiencyManager::OnClickAcceptBtn(int idx) {
  if (idx < 0 || idx >= kProficiencyCnt || proglink::Db() == nullptr) return false;
  ProficiencyFormat& row = proficiencyArr[static_cast<std::size_t>(idx)];
  row.UpdateData();
  if (row.Entry() == nullptr || !row.IsAccept()) {
    proglink::WarningKey("UI_NotEnoughExpMsg");
    return false;
  }
  proglink::Sfx(proglink::SFX::ProficiencyFinishSFX);
  proglink::NoticeKey("UI_ProficiencyLvUpMsg");
  // Refreshing everything afterwards updates the new threshold, the attack total and the dot,
  // which goes out if this was the last claim.
  row.SetLv(SaturatingAdd(row.Lv(), 1));
  UpdateAll();
  return true;
}

void OreProficiencyManager::UpdateTotalAtkPerDataAndUI() {
  totalAttackPer = CalcTotalAttackPer();
  // The total is a fraction, so 0.03 is shown as "+3%".
  Write(totalAttackTxt, proglink::L("UI_All") + " " + proglink::L("UI_Attack") + " +" +
                            std::to_string(RoundProduct(totalAttackPer, 100.0f)) + "%");
}

// Writes the save and may light the dot, but redraws nothing else, so it stays cheap for each
// broken block. Amounts of zero or less, unknown types and a missing save are ignored.
void OreProficiencyManager::AddExp(Enum::PROFICIENCY type, int exp) {
  const int t = ToInt(type);
  if (exp <= 0 || t < 0 || t >= kProficiencyCnt) return;
  ProficiencyFormat& row = proficiencyArr[static_cast<std::size_t>(t)];
  if (row.Entry() == nullptr) return;
  // A negative saved value is raised to 0 before adding, and the sum stops at the int limit
  // instead of wrapping.
  row.SetExp(SaturatingAdd(std::max(row.Exp(), 0), exp));
  row.UpdateData();
  row.UpdateAlertRedDot(*this);
}

void OreProficiencyManager::CountOre(const OreBroken& o) {
  // Only the eight ores have a proficiency: a crystal block's number is that of the ore chest.
  if (o.treasureChest || ToInt(o.ore) < 0 || ToInt(o.ore) >= ToInt(Enum::RSC::CRISTAL)) return;
  // The cast relies on ore numbers 0 to 7 being the same as the proficiency types of those ores.
  AddExp(static_cast<P>(ToInt(o.ore)), 1);
}

void OreProficiencyManager::CountChests(const ChestsOpened& c) { AddExp(c.proficiency, c.exp); }

// Works out each threshold from the saved level, not from the cached MaxExp, so it is right even
// before a refresh. It counts rows, so a row with several levels waiting adds one.
int OreProficiencyManager::ClaimableCount() const {
  int n = 0;
  for (const ProficiencyFormat& row : proficiencyArr)
    if (row.Entry() != nullptr && row.Exp() >= ProficiencyFormat::CalcMaxExp(row.Type, row.Lv())) ++n;
  return n;
}

}  // namespace dd::game

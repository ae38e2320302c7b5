// Fame, its missions, the level table and the fame supply clock.
#include "progression/fame_manager.h"

#include <algorithm>

#include "game/game_hub.h"
#include "game/miner_debug.h"
#include "game/numeric.h"
#include "game/presentation_screens.h"
#include "game/save/db.h"
#include "game/save/launch_offline_time.h"
#include "game/miner_util.h"
#include "progression/auto_mining_manager.h"
#include "progression/fame_screens.h"
#include "progression/fame_supply_btn.h"
#include "progression/progression_links.h"

namespace dd::game {

namespace {

namespace fui = fame_ui;
namespace ui = platform::ui;
using platform::GameObject;

// Indexed by grade. Entry 0 is never read, because both table builders print grade 0 without a
// colour tag. Raising kGradeCnt without adding a colour here would leave a null pointer at the
// end, which the string building cannot take.
constexpr std::array<const char*, kGradeCnt> kGradeColors{"", "green", "blue", "purple", "yellow", "red"};
constexpr ui::Color kToggleOn{0, 1, 0, 1};

// A widget that was not found in Awake leaves its handle empty, and the write is then skipped, so
// callers need no checks of their own.
void Write(const platform::Handle<ui::Text>& txt, std::string s) {
  if (auto* t = txt.Get()) t->SetText(std::move(s));
}

std::string Pct(int w) { return std::to_string(w) + "%"; }

// One weight line of the table in its grade colour: the first plain, the others on a new line.
std::string GradeLine(int g, int w) {
  if (g == 0) return Pct(w);
  // Grade 2 with weight 25 becomes a new line holding "25%" in blue.
  return std::string("\n<color=") + kGradeColors[static_cast<std::size_t>(g)] + ">" + Pct(w) + "</color>";
}

}  // namespace

// ---- rules ----

int FameManager::FameMaxLv() { return FameData::Get().maxLevel; }

int FameManager::CalcFameMaxExp(int fameLv) { return FameData::Get().levelExp.At(fameLv); }

int FameManager::CalcAllAutoMiningStorageMultiVal(int fameLv) {
  return SaturateToInt(AutoMiningManager::FameStorageMultiplier(fameLv));
}

// Takes 64 bits so that a caller can add an offset to a level without overflowing. Levels map to
// rows by subtracting one after clamping: with 20 rows, levels 0 and 1 both read row 0, and levels
// 20 and 21 both read row 19. The table must hold at least one row.
std::array<int, kGradeCnt> FameManager::HiringOddsOfLevel(std::int64_t fameLv) {
  const auto& rows = FameData::Get().hiringOddsByFameLevel;
  const std::int64_t idx = Clamp64(fameLv, 1, static_cast<std::int64_t>(rows.size())) - 1;
  return rows[static_cast<std::size_t>(idx)];
}

// Every rule of the bundle gives one entry, in the data's order, with its count worked out for the
// level being reached rather than the one being left.
RewardUIManager::RewardList FameManager::LevelUpBundle(int fameLv) {
  RewardUIManager::RewardList out;
  for (const FameRewardRule& r : FameData::Get().levelUpBundle) out.emplace_back(r.reward, r.CountAt(fameLv));
  return out;
}

// ---- on the live save ----

int FameManager::FameLv() const {
  // Before the save is loaded the level reads as 1, so the screens and odds can still be computed.
  const StatusDB* s = proglink::Status();
  return s ? s->FameLv() : 1;
}

void FameManager::SetFameLv(int v) {
  // Without a save the write is dropped, not kept for later.
  if (StatusDB* s = proglink::Status()) s->SetFameLv(v);
}

int FameManager::FameExp() const {
  const StatusDB* s = proglink::Status();
  return s ? s->Fame() : 0;
}

void FameManager::SetFameExp(int v) {
  if (StatusDB* s = proglink::Status()) s->SetFame(v);
}

std::array<int, kGradeCnt> FameManager::GetRandomGradeArrByFame(int extraLv) const {
  // The level is widened before the addition, so a large extraLv cannot overflow int. At level 1
  // an extraLv of -1 gives 0, which the clamp turns back into level 1.
  return HiringOddsOfLevel(std::int64_t{FameLv()} + extraLv);
}

// Returns the filled share of the bar, from 0 to 1: 15 fame out of a needed 20 gives 0.75. The top
// level shows a full bar, and a need of zero or less does too, which also avoids dividing by it.
// The clamp matters because fame may exceed the need while several level-ups are still waiting to
// be applied.
float FameManager::GetFameExpSliderVal() const {
  if (FameLv() >= FameMaxLv()) return 1.0f;
  const int need = CalcFameMaxExp(FameLv());
  if (need <= 0) return 1.0f;
  return std::clamp(static_cast<float>(FameExp()) / static_cast<float>(need), 0.0f, 1.0f);
}

// Unlike the bar, the text is not clamped: with 35 fame at a need of 10 it reads "35 / 10" until
// UpdateFameMapExp has taken the level's cost.
std::string FameManager::GetFameExpSliderStr() const {
  if (FameLv() >= FameMaxLv()) return "MAX";
  return std::to_string(FameExp()) + " / " + std::to_string(CalcFameMaxExp(FameLv()));
}

// ---- lifecycle ----

void FameManager::Awake() {
  platform::World& w = world();
  // Each lookup may fail. Its handle then stays empty, and the methods that use it test the handle
  // before touching the widget.
  if (GameObject* o = w.FindAny(fui::kFameWindow)) {
    window = o->GetHandle();
    windowTween = o->GetComponentHandle<platform::OneShotAnimation>();
  }
  if (GameObject* o = w.FindAny(fui::kFameAlertRedDot)) alertRedDot = o->GetHandle();
  if (GameObject* o = w.FindAny(fui::kFameLevelUpPopUp)) levelUpPopUp = o->GetHandle();
  auto text = [&w](const char* root, const char* name) {
    auto* t = FindUnder<ui::Text>(w, root, name);
    return t ? t->HandleAs<ui::Text>() : platform::Handle<ui::Text>{};
  };
  fameLvTxt = text(fui::kFameWindow, fui::kFameLvTxt);
  fameExpTxt = text(fui::kFameWindow, fui::kFameExpTxt);
  if (auto* i = FindUnder<ui::Image>(w, fui::kFameWindow, fui::kFameExpBar)) fameExpBar = i->HandleAs<ui::Image>();
  levelUpTitleTxt = text(fui::kFameLevelUpPopUp, fui::kFameLevelUpTitleTxt);
  levelUpLvTxt = text(fui::kFameLevelUpPopUp, fui::kFameLevelUpLvTxt);
  employRandomTableValTxt = text(fui::kFameLevelUpPopUp, fui::kEmployRandomTableValTxt);
  allAutoMiningStorageMultiplyValTxt = text(fui::kFameLevelUpPopUp, fui::kAllAutoMiningStorageMultiplyValTxt);
  if (auto* t = FindUnder<ui::Toggle>(w, fui::kFameLevelUpPopUp, fui::kNextLvInfoToggle))
    nextLvToggle = t->HandleAs<ui::Toggle>();

  // Button callbacks hold a handle instead of `this`, so a click that arrives after the manager is
  // gone finds nothing and does no work.
  auto self = HandleAs<FameManager>();
  auto bind = [&w, self](const std::string& root, const std::string& name, auto handler) {
    if (auto* b = FindUnder<ui::Button>(w, root, name)) b->onClick.Add([self, handler] {
        if (FameManager* m = self.Get()) handler(*m);
      });
  };
  // One index ties everything together: the MISSION value, the missionArr and missionUIArr slots,
  // the row's name and the number handed to OnClickAcceptRewardBtn. Reordering one of them alone
  // would make a row claim another mission.
  for (int i = 0; i < kMissionCnt; ++i) {
    missionArr[static_cast<std::size_t>(i)].Type = static_cast<Enum::MISSION>(i);
    const std::string row = fui::MissionRowName(i);
    missionUIArr[static_cast<std::size_t>(i)].Bind(FindObjectUnder(w, fui::kFameWindow, row));
    bind(row, fui::kMissionClaimBtn, [i](FameManager& m) { m.OnClickAcceptRewardBtn(i); });
  }
  bind(fui::kFameWindow, fui::kFameCloseBtn, [](FameManager& m) { m.OnClickCloseBtn(); });
  bind(fui::kFameWindow, fui::kFameLvTableBtn, [](FameManager& m) { m.OnClickFameInfoIconBtn(); });
  bind(fui::kFameLevelUpPopUp, fui::kFameLevelUpCloseBtn, [](FameManager& m) { m.OnClickLevelUpCloseBtn(); });
  // This button sits on the menu, or on the window when there is no menu, so it is looked up in
  // the whole world instead of under the fame window.
  if (auto* b = ui::FindWidget<ui::Button>(w, fui::kMenuFameBtn)) b->onClick.Add([self] {
      if (FameManager* m = self.Get()) {
        proglink::Sfx(proglink::SFX::Tap1SFX);
        m->ShowPopUp();
      }
    });
  if (auto* t = nextLvToggle.Get()) t->onValueChanged.Add([self](bool) {
      if (FameManager* m = self.Get()) m->OnClickNextLvInfoToogleHandle();
    });
}

void FameManager::Start() { StartRoutine(CoStart(), "FameManager.CoStart"); }

// Waits for the save, repairs its fame level and mission list, draws the screens, and only then
// sets ready_. The offline seconds are applied to the supply clock after a further wait.
platform::Routine FameManager::CoStart() {
  while (proglink::Db() == nullptr) co_await platform::NextFrame();
  {
    // The reference lives in its own block, which ends before the next co_await. After that wait
    // the save is asked for again instead of being reused.
    DB& db = *proglink::Db();
    // A save from before fame existed starts where a new game starts: level 1 and every mission.
    if (db.statusDB.FameLv() < 1) db.statusDB.SetFameLv(1);
    auto& entries = db.missionDB.saveDts;
    // Only the missing tail is filled in, so existing progress is kept: a save with four entries
    // takes those from index 4 on from a fresh list.
    if (entries.size() < static_cast<std::size_t>(kMissionCnt)) {
      MissionDB fresh;
      fresh.Init();
      for (std::size_t i = entries.size(); i < fresh.saveDts.size(); ++i) entries.push_back(fresh.saveDts[i]);
    }
    // An entry without a level (a member missing from the text reads 0) is a level-1 mission.
    for (MissionSaveData& e : entries) {
      e.Lv = std::max(e.Lv, 1);
      e.Exp = std::max(e.Exp, 0);
    }
  }
  UpdateAll();
  UpdateAlertRedDot();
  // OnGameSecond and SetFameSupplyTimer do nothing until this is set, so the repairs above must
  // come first.
  ready_ = true;
  // The fame supply clock counted on while the game was closed.
  co_await platform::WaitForSeconds(MinerUtil::TIME1);
  if (DB* db = proglink::Db()) {
    const std::int64_t passed = LaunchOfflineSeconds(world());
    MinerDebug::Log("FameSupplyTimer:: passed " + std::to_string(passed) + " s, left " +
                    std::to_string(db->shopDB.fameSupplyTime) + " s");
    CatchUpFameSupplyTimer(db->shopDB, passed);
  }
}

// ---- counting ----

void FameManager::AddMissionExp(Enum::MISSION mission, int n) {
  // A value outside the mission range is ignored, because it would index past missionArr. Only
  // mission experience changes here; fame itself grows when rewards are claimed.
  const int i = ToInt(mission);
  if (i < 0 || i >= kMissionCnt) return;
  MissionFormat& m = missionArr[static_cast<std::size_t>(i)];
  m.UpdateData();
  m.AddExp(n);
  UpdateAlertRedDot();
}

void FameManager::OnGameSecond() {
  // Time counts only during a run. The UpdateAll below is also what applies waiting fame level-ups
  // while playing, one per second at most.
  if (!ready_ || proglink::State() != GameState::PLAY) return;
  AddMissionExp(Enum::MISSION::MINING_TIME);
  UpdateAll();
}

void FameManager::SetFameSupplyTimer() {
  DB* db = proglink::Db();
  if (!ready_ || db == nullptr) return;
  // The event goes out only on the tick that cleared the claims, not on every second.
  if (TickFameSupplyTimer(db->shopDB, FameSupply().resetSeconds)) fameSupplyReset.Emit();
}

// ---- screen ----

void FameManager::ShowPopUp() {
  // The window is activated before its animation is restarted. UpdateAll may then apply a waiting
  // level-up, so opening the window can also bring up the level pop-up.
  if (auto* w = window.Get()) w->SetActive(true);
  if (auto* t = windowTween.Get()) t->Restart();
  UpdateAll();
}

void FameManager::OnClickCloseBtn() {
  proglink::Sfx(proglink::SFX::Tap2SFX);
  if (auto* w = window.Get()) w->SetActive(false);
}

void FameManager::OnClickLevelUpCloseBtn() {
  proglink::Sfx(proglink::SFX::Tap2SFX);
  if (auto* p = levelUpPopUp.Get()) p->SetActive(false);
}

void FameManager::OnClickAcceptRewardBtn(int idx) {
  if (idx < 0 || idx >= kMissionCnt) return;
  MissionFormat& m = missionArr[static_cast<std::size_t>(idx)];
  // Refreshes MaxExp and Reward for the mission's present level before they are compared and
  // copied.
  m.UpdateData();
  if (m.Exp() < m.MaxExp) {
    proglink::WarningKey("UI_MissionStillMsg");
    return;
  }
  proglink::Sfx(proglink::SFX::FameCompleteSFX);
  // The reward of the level just completed; the next level's comes with UpdateData.
  const RewardUIManager::RewardList reward = m.Reward;
  // Saturates, so a level already at the largest int stays there instead of wrapping to a negative
  // one.
  m.SetLv(SaturatingAdd(m.Lv(), 1));
  // A pop-up already on show (a run's result) adds these to what it shows.
  GrantAndShowRewards(reward, false);
  // Runs after the grant, so fame paid by this claim can raise the fame level at once.
  UpdateAll();
  UpdateAlertRedDot();
}

void FameManager::UpdateAll() {
  // Comes before the drawing, so the level, bar and text show the state after a level-up.
  UpdateFameMapExp();
  UpdateFameUI();
  const FameData& data = FameData::Get();
  for (int i = 0; i < kMissionCnt; ++i) {
    MissionFormat& m = missionArr[static_cast<std::size_t>(i)];
    m.UpdateData();
    missionUIArr[static_cast<std::size_t>(i)].UpdateUI(m, proglink::L(data.missions[static_cast<std::size_t>(i)].titleKey));
  }
}

void FameManager::UpdateAlertRedDot() {
  bool any = false;
  for (MissionFormat& m : missionArr) {
    // Every mission is refreshed even once a complete one has been found; only the IsComplete test
    // is skipped.
    m.UpdateData();
    any = any || m.IsComplete();
  }
  MinerDebug::Log(std::string("Fame UpdateAlertRedDot:: ") + (any ? "a mission is complete" : "nothing to claim"));
  if (auto* d = alertRedDot.Get()) d->SetActive(any);
}

// Applies at most one level-up and carries the surplus over. With needs of 10 and 20, 35 fame at
// level 1 becomes 25 at level 2, and the next call leaves 5 at level 3. At the top level nothing
// is subtracted, so fame just accumulates.
void FameManager::UpdateFameMapExp() {
  StatusDB* stt = proglink::Status();
  if (stt == nullptr) return;
  const int lv = stt->FameLv();
  if (lv >= FameMaxLv()) return;
  const int need = CalcFameMaxExp(lv);
  if (stt->Fame() < need) return;
  stt->SetFame(stt->Fame() - need);
  // The new level is stored before FameLevelUp runs, because that method reads the level back from
  // the save. A negative stored level counts as 0 and becomes 1.
  stt->SetFameLv(std::max(lv, 0) + 1);
  proglink::Notice(proglink::L("UI_Fame") + " " + proglink::L("UI_Lv") + " UP!");
  FameLevelUp();
}

// Expects the level to be raised already. The table therefore shows the new odds beside those of
// the level below, the bundle is paid for the new level, and listeners hear of it last, after the
// rewards are granted.
void FameManager::FameLevelUp() {
  const int lv = FameLv();
  proglink::Sfx(proglink::SFX::FameLvUpSFX);
  ShowFameLevelUpGradeTable(true);
  GrantAndShowRewards(LevelUpBundle(lv), false);
  levelUp.Emit(lv);
}

void FameManager::UpdateFameUI() {
  Write(fameLvTxt, proglink::L("UI_Fame") + " " + proglink::L("UI_Lv") + " " + std::to_string(FameLv()));
  if (auto* b = fameExpBar.Get()) b->fillAmount = GetFameExpSliderVal();
  Write(fameExpTxt, GetFameExpSliderStr());
}

void FameManager::OnClickFameInfoIconBtn() {
  proglink::Sfx(proglink::SFX::ItemDrop1SFX);
  // Switches the toggle off first, so that it agrees with the current-level table drawn next.
  SetFameLevelToogleUI(false);
  ShowFameLevelUpGradeTable(false);
}

// Reads the state the toggle has already changed to; a missing toggle counts as off.
// SetFameLevelToogleUI is called only to bring the label and colour in line.
void FameManager::OnClickNextLvInfoToogleHandle() {
  proglink::Sfx(proglink::SFX::Tap2SFX);
  const auto* t = nextLvToggle.Get();
  const bool on = t != nullptr && t->IsOn();
  SetFameLevelToogleUI(on);
  if (on) ShowFameNextLevelUpGradeTable();
  else ShowFameLevelUpGradeTable(false);
}

void FameManager::SetFameLevelToogleUI(bool isOn) {
  auto* t = nextLvToggle.Get();
  if (t == nullptr) return;
  // Setting the state without notifying keeps onValueChanged from calling
  // OnClickNextLvInfoToogleHandle, which would call back into this method and play a tap sound for
  // a change the player did not make.
  t->SetIsOnWithoutNotify(isOn);
  t->label = isOn ? "ON" : "OFF";
  t->style.fill = isOn ? kToggleOn : ui::Color::White();
}

void FameManager::ShowNextLevelFromHiring() {
  SetFameLevelToogleUI(true);
  ShowFameNextLevelUpGradeTable();
}

void FameManager::ShowLevelPanel() {
  if (auto* p = levelUpPopUp.Get()) p->SetActive(true);
}

// Draws the current level's table. With isLvUp set, each line also gets the previous level's
// weight in grey, so a weight that went from 10 to 12 reads "12% <= 10%". The toggle is left as it
// is; callers set it when it has to match.
void FameManager::ShowFameLevelUpGradeTable(bool isLvUp) {
  ShowLevelPanel();
  const int lv = FameLv();
  Write(levelUpTitleTxt, proglink::L("UI_Fame") + " " + proglink::L("UI_Lv") + (isLvUp ? " UP!" : ""));
  Write(levelUpLvTxt, std::to_string(lv));
  Write(allAutoMiningStorageMultiplyValTxt, "x " + std::to_string(CalcAllAutoMiningStorageMultiVal(lv)));
  const auto cur = GetRandomGradeArrByFame(0);
  const auto prev = GetRandomGradeArrByFame(-1);
  std::string s;
  for (int g = 0; g < kGradeCnt; ++g) {
    s += GradeLine(g, cur[static_cast<std::size_t>(g)]);
    if (isLvUp) s += "<color=grey> <= " + Pct(prev[static_cast<std::size_t>(g)]) + "</color>";
  }
  Write(employRandomTableValTxt, s);
}

// Draws each grade as the current weight in grey, an arrow, and the next level's weight. At level
// 5 it compares levels 5 and 6; at the top level both sides come from the same row and the level
// text gains "MAX".
void FameManager::ShowFameNextLevelUpGradeTable() {
  ShowLevelPanel();
  const int lv = FameLv();
  // At the top level there is no level above: the view shows the top level as the last one.
  const bool top = lv >= FameMaxLv();
  const int next = top ? FameMaxLv() : lv + 1;
  Write(levelUpTitleTxt, proglink::L("UI_NextFameLvGradeTable"));
  Write(levelUpLvTxt, top ? std::to_string(next) + " MAX" : std::to_string(next));
  Write(allAutoMiningStorageMultiplyValTxt, "x " + std::to_string(CalcAllAutoMiningStorageMultiVal(next)));
  const auto cur = GetRandomGradeArrByFame(0);
  const auto nxt = HiringOddsOfLevel(next);
  std::string s;
  for (int g = 0; g < kGradeCnt; ++g) {
    const auto i = static_cast<std::size_t>(g);
    s += (g == 0 ? "<color=grey>" : "\n<color=grey>") + Pct(cur[i]);
    // Grade 0 only closes the grey tag and stays plain; the other grades open their own colour
    // after it.
    if (g == 0) s += " => </color>" + Pct(nxt[i]);
    else s += std::string(" => </color><color=") + kGradeColors[i] + ">" + Pct(nxt[i]) + "</color>";
  }
  Write(employRandomTableValTxt, s);
}

// Goes through the same path as a click, so every claim plays its sound, grants its reward and may
// raise the fame level. A mission with enough experience for several levels is claimed repeatedly
// before the next one is looked at.
int FameManager::ClaimCompleteMissions() {
  int claims = 0;
  for (int i = 0; i < kMissionCnt; ++i) {
    MissionFormat& m = missionArr[static_cast<std::size_t>(i)];
    // Each claim raises the target; the bound only guards a save with a broken level.
    for (int n = 0; n < 1000; ++n) {
      m.UpdateData();
      if (!m.IsComplete()) break;
      OnClickAcceptRewardBtn(i);
      ++claims;
    }
  }
  return claims;
}

void AutoplayClaimMissions() {
  FameManager* fm = GM::_ ? GM::_->fm.Get() : nullptr;
  // The order of these tests matters: the claims are made by the last one, so they happen only
  // with a manager present and the game at home. If nothing was claimed, pop-ups that are already
  // open are left alone.
  if (fm == nullptr || proglink::State() != GameState::HOME || fm->ClaimCompleteMissions() == 0) return;
  if (RewardUIManager* rwm = GM::_->rwm.Get(); rwm != nullptr && rwm->IsOpen()) rwm->OnClickDimScreenBtn();
  if (auto* p = fm->levelUpPopUp.Get()) p->SetActive(false);
}

// Reads the save directly and uses only the manager's static rules, so it works without a
// FameManager in the scene. The experience need is looked up only below the top level.
std::string FameSummaryLine() {
  const DB* db = proglink::Db();
  if (db == nullptr) return "";
  const int lv = db->statusDB.FameLv();
  std::string s = "fame level " + std::to_string(lv);
  s += lv >= FameManager::FameMaxLv() ? " (MAX)"
                                      : " (" + std::to_string(db->statusDB.Fame()) + " / " +
                                            std::to_string(FameManager::CalcFameMaxExp(lv)) + ")";
  s += "; mission levels";
  for (const MissionSaveData& m : db->missionDB.saveDts) s += " " + std::to_string(m.Lv);
  return s;
}

}  // namespace dd::game

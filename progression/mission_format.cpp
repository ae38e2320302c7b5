// Fame missions and their rows.
#include "progression/mission_format.h"

#include <algorithm>

#include "game/game_hub.h"
#include "game/miner_debug.h"
#include "game/numeric.h"
#include "game/save/db.h"
#include "game/status_manager.h"
#include "progression/fame_data.h"
#include "progression/fame_screens.h"
#include "progression/progression_links.h"

namespace dd::game {

namespace {

namespace fui = fame_ui;
namespace ui = platform::ui;
using platform::GameObject;

// Claim button colours: the orange pair once the mission is complete, the grey pair until then.
// MissionUIFormat::UpdateUI() picks between them.
constexpr ui::Color kCompleteFill{0.70f, 0.36f, 0.0f, 1.0f};
constexpr ui::Color kCompleteGradient{0.60f, 0.31f, 0.03f, 1.0f};
constexpr ui::Color kPendingFill{0.42f, 0.44f, 0.47f, 1.0f};
constexpr ui::Color kPendingGradient{0.31f, 0.33f, 0.36f, 1.0f};

template <typename W>
platform::Handle<W> Child(GameObject* row, const char* name) {
  // A null row or a missing child gives an empty handle. Every use of these handles tests Get()
  // first, so a row without some child simply leaves that part unfilled.
  GameObject* o = row ? row->FindDescendant(name) : nullptr;
  return o ? o->GetComponentHandle<W>() : platform::Handle<W>{};
}

void Write(const platform::Handle<ui::Text>& txt, std::string s) {
  if (auto* t = txt.Get()) t->SetText(std::move(s));
}

int IncFame() {
  if (GM::_ == nullptr) return 0;
  const StatusManager* s = GM::_->sttm.Get();
  return s ? s->IncFame() : 0;
}

// Prefers the sprite name known to the reward manager and falls back to the enum's own name when
// the hub or manager is absent or the manager returns an empty string.
std::string Sprite(Enum::RWD r) {
  if (GM::_ != nullptr)
    if (const RewardUIManager* rwm = GM::_->rwm.Get())
      if (std::string s = rwm->GetRewardItemSprite(r); !s.empty()) return s;
  return std::string(RewardEnumName(r));
}

}  // namespace

// Looked up afresh on every call, since the pointer leads into a vector of the live save. The size
// test is separate from the range test because a save may hold fewer entries than kMissionCnt.
MissionSaveData* MissionFormat::Entry() const {
  DB* db = proglink::Db();
  const int t = ToInt(Type);
  if (db == nullptr || t < 0 || t >= kMissionCnt) return nullptr;
  auto& entries = db->missionDB.saveDts;
  return static_cast<std::size_t>(t) < entries.size() ? &entries[static_cast<std::size_t>(t)] : nullptr;
}

int MissionFormat::Lv() const {
  if (const MissionSaveData* e = Entry()) return e->Lv;
  if (ToInt(Type) < 0 || ToInt(Type) >= kMissionCnt) MinerDebug::LogError("MissionFormat: no mission of type " + std::to_string(ToInt(Type)));
  return -1;
}

// Changes the level only. MaxExp and Reward still describe the old level until UpdateData() runs.
void MissionFormat::SetLv(int v) {
  if (MissionSaveData* e = Entry()) e->Lv = v;
}

int MissionFormat::Exp() const {
  if (const MissionSaveData* e = Entry()) return e->Exp;
  if (ToInt(Type) < 0 || ToInt(Type) >= kMissionCnt) MinerDebug::LogError("MissionFormat: no mission of type " + std::to_string(ToInt(Type)));
  return -1;
}

void MissionFormat::SetExp(int v) {
  if (MissionSaveData* e = Entry()) e->Exp = v;
}

void MissionFormat::AddExp(int n) {
  MissionSaveData* e = Entry();
  if (e == nullptr) return;
  // Exp is a running total that is not reset, so it stops at the int limit; wrapping to a negative
  // number would make IsComplete() false again.
  e->Exp = SaturatingAdd(e->Exp, n);
  MinerDebug::Log("Mission " + std::to_string(ToInt(Type)) + ":: Lv= " + std::to_string(e->Lv) + ", Exp= " +
                  std::to_string(e->Exp) + " / " + std::to_string(MaxExp));
}

int MissionFormat::CalcMaxExp(const MissionRule& rule, int lv) { return rule.exp.At(lv); }

RewardUIManager::RewardList MissionFormat::CalcReward(const MissionRule& rule, int lv) {
  RewardUIManager::RewardList out;
  for (const FameRewardRule& r : rule.rewards) out.emplace_back(r.reward, r.CountAt(lv));
  return out;
}

// Has to run once a save is loaded and again after each level change, before IsComplete() or the
// row is used: MaxExp starts at 0, and against 0 any experience from 0 up counts as complete.
void MissionFormat::UpdateData() {
  const int t = ToInt(Type);
  if (t < 0 || t >= kMissionCnt) return;
  const MissionRule& rule = FameData::Get().missions[static_cast<std::size_t>(t)];
  const int lv = Lv();
  MaxExp = CalcMaxExp(rule, lv);
  Reward = CalcReward(rule, lv);
}

void MissionUIFormat::Bind(GameObject* row) {
  titleTxt = Child<ui::Text>(row, fui::kTitleTxt);
  lvTxt = Child<ui::Text>(row, fui::kMissionLvTxt);
  expBar = Child<ui::Image>(row, fui::kMissionExpBar);
  expTxt = Child<ui::Text>(row, fui::kMissionExpTxt);
  claimBtn = Child<ui::Button>(row, fui::kMissionClaimBtn);
  reward1Txt = Child<ui::Text>(row, fui::kReward1Txt);
  reward1Img = Child<ui::Image>(row, fui::kReward1Img);
  reward2Txt = Child<ui::Text>(row, fui::kReward2Txt);
  reward2Img = Child<ui::Image>(row, fui::kReward2Img);
}

void MissionUIFormat::UpdateUI(const MissionFormat& mission, const std::string& title) {
  const int exp = mission.Exp();
  Write(titleTxt, title);
  Write(lvTxt, proglink::L("UI_Lv") + " " + std::to_string(mission.Lv()));
  // With 150 of 200 the bar is filled to 0.75, and 250 of 200 is held at 1. An Exp() of -1, which
  // means no entry, is held at 0. A total of 0 or less shows a full bar and avoids dividing by
  // zero.
  if (auto* b = expBar.Get())
    b->fillAmount = mission.MaxExp > 0 ? std::clamp(static_cast<float>(exp) / static_cast<float>(mission.MaxExp), 0.0f, 1.0f) : 1.0f;
  Write(expTxt, std::to_string(exp) + " / " + std::to_string(mission.MaxExp));
  if (auto* b = claimBtn.Get()) {
    const bool complete = mission.IsComplete();
    b->style.fill = complete ? kCompleteFill : kPendingFill;
    b->style.gradient = complete ? kCompleteGradient : kPendingGradient;
  }
  // The row has exactly two reward places. With a shorter list both keep what they last showed.
  if (mission.Reward.size() < 2) return;
  const auto& [first, firstCnt] = mission.Reward[0];
  // The fame bonus is added for display only, and mission.Reward keeps the base count: 50 with a
  // bonus of 3 reads 53. The sum is made in 64 bits and then cut to the int range, so a large
  // count cannot overflow.
  const std::int64_t shown = std::int64_t{firstCnt} + (first == Enum::RWD::FAME ? IncFame() : 0);
  Write(reward1Txt, std::to_string(SaturateToInt(shown)));
  if (auto* i = reward1Img.Get()) i->sprite = Sprite(first);
  const auto& [second, secondCnt] = mission.Reward[1];
  Write(reward2Txt, std::to_string(secondCnt));
  if (auto* i = reward2Img.Get()) i->sprite = Sprite(second);
}

}  // namespace dd::game

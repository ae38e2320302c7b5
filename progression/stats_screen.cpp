// The statistics screen: run recording, the window and its charts.
#include "progression/stats_screen.h"

#include <algorithm>
#include <cmath>

#include "game/game_hub.h"
#include "game/play_manager.h"
#include "game/presentation_screens.h"
#include "game/save/db.h"
#include "platform/settings_store.h"
#include "platform/ui/bind.h"
#include "platform/ui/draw.h"
#include "platform/wall_clock.h"
#include "progression/progression_links.h"
#include "progression/progression_screens.h"

namespace dd::game {

namespace {

namespace ui = platform::ui;

// Turns the start and end of runs into stored records and draws those records as charts in a
// window. BuildStatsScreen creates the window, the menu button and the manager, and
// AttachStatsScreen then subscribes that manager to the run events, so it has to come second. A
// start event notes the mine and the time, and the matching end event completes the record and
// saves the history at once. The charts read the history on each draw, while the captions are
// refreshed when the window is shown.
constexpr int kOreKinds = 8;  // RWD ORE1..ORE8
constexpr ui::Color kChartFill{0.137f, 0.165f, 0.227f, 1.0f};
constexpr ui::Color kGrid{1.0f, 1.0f, 1.0f, 0.12f};
constexpr ui::Color kLines[stats_ui::kChartCnt] = {
    {0.96f, 0.70f, 0.24f, 1.0f}, {0.36f, 0.78f, 0.96f, 1.0f}, {0.55f, 0.86f, 0.45f, 1.0f}, {0.93f, 0.47f, 0.80f, 1.0f}};

std::string Fixed1(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

// The index follows the order of stats_ui::kCharts. Chart 2 has one point per mine and the others
// one per run, oldest first. An unknown index gives no points, which DrawChart shows as an empty
// grid.
std::vector<double> ChartSeries(const StatsHistory& h, int chart, const std::vector<int>& bestFloors) {
  std::vector<double> out;
  switch (chart) {
    case 0:
      for (const RunRecord& r : h.Runs()) out.push_back(r.floor);
      break;
    case 1:
      for (const RunRecord& r : h.Runs()) out.push_back(r.OrePerMinute());
      break;
    case 2:
      for (int f : bestFloors) out.push_back(f);
      break;
    case 3:
      for (const RunRecord& r : h.Runs()) out.push_back(r.rebirths);
      break;
    default: break;
  }
  return out;
}

void StatsManager::Awake() {
  platform::World& w = world();
  if (platform::GameObject* o = w.FindAny(stats_ui::kWindow)) window_ = o->GetHandle();
  ui::BindClick(ui::FindWidget<ui::Button>(w, stats_ui::kCloseBtn), *this, &StatsManager::Close);
  ui::BindClick(ui::FindWidget<ui::Button>(w, stats_ui::kMenuBtn), *this, &StatsManager::Show);
  auto self = HandleAs<StatsManager>();
  for (int i = 0; i < stats_ui::kChartCnt; ++i) {
    auto* hook = ui::FindWidget<ui::DrawHook>(w, stats_ui::kCharts[i].hook);
    if (hook == nullptr) continue;
    // The hook captures a handle instead of this, so a draw that comes after the manager is gone
    // does nothing.
    hook->onDraw = [self, i](ui::DrawContext& dc, const ui::Rect& r, float alpha) {
      if (const StatsManager* m = self.Get()) m->DrawChart(dc, r, alpha, i);
    };
  }
}

void StatsManager::Start() {
  // The history has to be loaded before a run ends, because OnRunEnded writes the whole list back
  // over the stored one.
  history_ = StatsHistory::Load(world().settings());
  if (auto* b = ui::FindWidget<ui::Button>(world(), stats_ui::kMenuBtn)) b->label = proglink::L("UI_StatsMenu");
}

void StatsManager::OnRunStarted(const RunStart& s) {
  inRun_ = true;
  challenge_ = s.challenge;
  mine_ = ToInt(s.mine);
  // OnRunEnded subtracts this from the same world clock, so the duration is in game time and not
  // in wall time.
  startedAt_ = world().Time().time;
}

void StatsManager::OnRunEnded(const RunEnd& e) {
  // An end without a start is ignored. Clearing the flag right after also makes a repeated end
  // event record nothing.
  if (!inRun_) return;
  inRun_ = false;
  if (challenge_ || e.challenge) return;  // the challenge floor is no run of a mine
  RunRecord r;
  r.mine = mine_;
  r.floor = e.floor;
  // Sums the ore kinds, counting a negative amount as 0 and holding the total below the limit of
  // its type: amounts of 5, -2 and 7 give 12. Without a play manager the ore stays 0 and the run
  // is still recorded.
  if (GM::_ != nullptr)
    if (PlayManager* pm = GM::_->pm.Get())
      for (int i = 0; i < kOreKinds && i < static_cast<int>(pm->playResRwdArr.size()); ++i)
        r.ore = std::min<std::int64_t>(INT64_MAX / 2, r.ore + std::max(0, pm->playResRwdArr[static_cast<std::size_t>(i)]));
  // A clock that reads less than at the start gives 0 seconds, for which OrePerMinute returns 0.
  r.seconds = std::max(0.0, world().Time().time - startedAt_);
  if (DB* db = proglink::Db()) r.rebirths = db->rebornCnt;
  r.endedAt = world().wallClock().UnixSeconds();
  // The run is added before saving, so the stored text includes it and is already trimmed.
  history_.Add(r);
  history_.SaveInto(world().settings());
}

// Takes the higher of the history and the save for each mine, then cuts the unplayed tail. Bests
// of 12, 1, 7, 1, 0, 0, 0, 0 become 12, 1, 7: a low value between played mines stays, so that an
// index still equals its mine number.
std::vector<int> StatsManager::BestFloors() const {
  std::vector<int> best = history_.BestFloors(kOreKinds);
  // The save's records hold the best floors of runs older than the kept history too.
  if (DB* db = proglink::Db())
    for (int i = 0; i < kOreKinds && i < static_cast<int>(db->stageDB.bestFloorArr.size()); ++i)
      best[static_cast<std::size_t>(i)] = std::max(best[static_cast<std::size_t>(i)], db->stageDB.bestFloorArr[static_cast<std::size_t>(i)]);
  // Mines never played (best floor 1 or less) end the chart.
  while (!best.empty() && best.back() <= 1) best.pop_back();
  return best;
}

void StatsManager::UpdateTexts() {
  const auto& runs = history_.Runs();
  double rate = 0;
  int topFloor = 0;
  for (const RunRecord& r : runs) {
    rate = std::max(rate, r.OrePerMinute());
    topFloor = std::max(topFloor, r.floor);
  }
  const int rebirths = runs.empty() ? (proglink::Db() ? proglink::Db()->rebornCnt : 0) : runs.back().rebirths;
  auto set = [this](const char* name, const std::string& text) {
    if (auto* t = ui::FindWidget<ui::Text>(world(), name)) t->SetText(text);
  };
  set(stats_ui::kTitleTxt, proglink::L("UI_StatsTitle"));
  set(stats_ui::kSummaryTxt, runs.empty() ? proglink::L("UI_StatsNoRuns")
                                          : proglink::L("UI_StatsRuns") + " " + std::to_string(runs.size()));
  // The best-floor chart has one value per mine and no single figure to quote, so its empty text
  // leaves the caption bare.
  const std::string best[stats_ui::kChartCnt] = {std::to_string(topFloor), Fixed1(rate), "", std::to_string(rebirths)};
  for (int i = 0; i < stats_ui::kChartCnt; ++i) {
    std::string caption = proglink::L(stats_ui::kCharts[i].key);
    // The rebirth chart quotes the newest run's count and is labelled as the current value, while
    // floors and ore rate quote the highest of the kept runs.
    if (!best[i].empty() && !runs.empty()) caption += "  (" + proglink::L(i == 3 ? "UI_StatsNow" : "UI_StatsTop") + " " + best[i] + ")";
    set(stats_ui::kCharts[i].label, caption);
  }
}

void StatsManager::Show() {
  proglink::Sfx(proglink::SFX::Tap2SFX);
  // The captions are brought up to date before the window appears, since runs may have ended while
  // it was hidden.
  UpdateTexts();
  if (auto* o = window_.Get()) o->SetActive(true);
}

void StatsManager::Close() {
  // The test for an active window keeps the tap sound from playing when there is nothing to close.
  if (auto* o = window_.Get(); o != nullptr && o->ActiveSelf()) {
    proglink::Sfx(proglink::SFX::Tap2SFX);
    o->SetActive(false);
  }
}

void StatsManager::DrawChart(ui::DrawContext& dc, const ui::Rect& r, float alpha, int chart) const {
  if (r.Empty()) return;
  // Paddings, radii and line widths scale with the box: at a height of 220 the unit is 2, so the
  // side padding of 12 becomes 24.
  const float unit = r.h / 110.0f;  // the chart's design height is 110
  dc.FillRoundedRect(r, 10 * unit, kChartFill.Faded(alpha), kChartFill.Faded(alpha));
  const ui::Rect plot{r.x + 12 * unit, r.y + 10 * unit, r.w - 24 * unit, r.h - 20 * unit};
  // Three lines mark the top, the middle and the bottom of the plot, and none is thinner than 1.
  for (int g = 0; g <= 2; ++g) {
    const float y = plot.y + plot.h * static_cast<float>(g) / 2.0f;
    dc.DrawLine({plot.x, y}, {plot.Right(), y}, std::max(1.0f, unit), kGrid.Faded(alpha));
  }
  const std::vector<double> v = ChartSeries(history_, chart, BestFloors());
  if (v.empty()) return;
  double top = *std::max_element(v.begin(), v.end());
  // A series of zeros would divide by zero below. With a top of 1 it lies flat on the bottom line
  // instead.
  if (!(top > 0)) top = 1;
  // Maps a point to the plot, with the highest value at the top edge. Of five points, the one at
  // index 1 sits a quarter of the way across, and a value of 30 under a top of 40 sits at three
  // quarters of the height. A single point is centred, because the spacing formula would divide by
  // zero.
  auto at = [&](std::size_t i) {
    const float x = v.size() == 1 ? plot.x + plot.w / 2
                                  : plot.x + plot.w * static_cast<float>(i) / static_cast<float>(v.size() - 1);
    const float y = plot.Bottom() - plot.h * static_cast<float>(std::clamp(v[i] / top, 0.0, 1.0));
    return ui::Vec2{x, y};
  };
  const ui::Color line = kLines[chart].Faded(alpha);
  // The width is shared among at least kOreKinds slots, so three mines fill the left three eighths
  // with bars as wide as in a full chart. Each bar takes 0.6 of its slot, with 0.2 free on either
  // side.
  if (chart == 2) {
    // One bar per mine: the mines are no sequence to join with a line.
    const float slot = plot.w / static_cast<float>(std::max<std::size_t>(v.size(), kOreKinds));
    for (std::size_t i = 0; i < v.size(); ++i) {
      const float h = plot.h * static_cast<float>(std::clamp(v[i] / top, 0.0, 1.0));
      dc.FillRoundedRect({plot.x + slot * (static_cast<float>(i) + 0.2f), plot.Bottom() - h, slot * 0.6f, h},
                         3 * unit, line, line);
    }
    return;
  }
  // A single run has no segment to draw and appears only as the circle below.
  for (std::size_t i = 1; i < v.size(); ++i) dc.DrawLine(at(i - 1), at(i), 2.5f * unit, line);
  // Points while they stay apart; a long history reads as a line alone.
  if (v.size() <= 40)
    for (std::size_t i = 0; i < v.size(); ++i) dc.FillCircle(at(i), 3.5f * unit, line);
}

void BuildStatsScreen(platform::World& world) {
  platform::GameObject* window = CreateScreen(world, stats_ui::kPackage, stats_ui::kWindow);
  // Without the window no manager is created either, and AttachStatsScreen returns early when it
  // finds none.
  if (window == nullptr) return;
  window->SetActive(false);
  // The menu entry (on the window itself when the scene has no menu).
  platform::GameObject* menu = world.FindAny(progression_ui::kMenuPopUp);
  // The English label is a placeholder until StatsManager::Start sets the text from the table.
  ui::CreateWidget<ui::Button>(world, stats_ui::kMenuBtn, menu ? menu : window).label = "Statistics";
  // The manager comes last because its Awake looks up the window and the button made above.
  // AttachStatsScreen finds it by this object name.
  world.CreateObject("StatsManager").AddComponent<StatsManager>();
}

void AttachStatsScreen(GM& gm) {
  platform::GameObject* o = gm.world().FindAny("StatsManager");
  auto h = o ? o->GetComponentHandle<StatsManager>() : platform::Handle<StatsManager>{};
  StatsManager* m = h.Get();
  if (m == nullptr) return;
  // The callbacks hold a handle and resolve it at each event, so an event that arrives after the
  // manager is destroyed is dropped.
  gm.events.runStarted.Subscribe(*m, [h](const RunStart& s) {
    if (auto* s2 = h.Get()) s2->OnRunStarted(s);
  });
  gm.events.runEnded.Subscribe(*m, [h](const RunEnd& e) {
    if (auto* s = h.Get()) s->OnRunEnded(e);
  });
}

}  // namespace dd::game

// The statistics screen: records every finished run into the bounded history (its own settings
// key) and shows it from the menu as four small line charts drawn by code: floors per run, ore
// per minute, the best floor of each mine and the rebirths made.
#pragma once

#include <string>
#include <vector>

#include "game/game_events.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"
#include "progression/stats_history.h"

namespace dd::game {

class GM;

namespace stats_ui {
inline constexpr const char* kPackage = "Stats";
inline constexpr const char* kWindow = "StatsWindow";
inline constexpr const char* kCloseBtn = "StatsCloseBtn";
inline constexpr const char* kTitleTxt = "StatsTitleTxt";
inline constexpr const char* kSummaryTxt = "StatsSummaryTxt";
inline constexpr const char* kMenuBtn = "MenuStatsBtn";
// Each chart: its caption and the hook it is drawn into.
struct Chart {
  const char* label;
  const char* hook;
  const char* key;  // the caption's text key
};
inline constexpr Chart kCharts[] = {
    {"StatsFloorsTxt", "StatsFloorsChart", "UI_StatsFloors"},
    {"StatsOreRateTxt", "StatsOreRateChart", "UI_StatsOreRate"},
    {"StatsBestFloorsTxt", "StatsBestFloorsChart", "UI_StatsBestFloors"},
    {"StatsRebirthsTxt", "StatsRebirthsChart", "UI_StatsRebirths"},
};
inline constexpr int kChartCnt = 4;
}  // namespace stats_ui

// The points of a chart, in order; the chart scales them to its box.
std::vector<double> ChartSeries(const StatsHistory& h, int chart, const std::vector<int>& bestFloors);

class StatsManager : public platform::Component {
 public:
  const StatsHistory& History() const { return history_; }
  void OnRunStarted(const RunStart& s);
  void OnRunEnded(const RunEnd& e);
  void Show();
  void Close();

 protected:
  void Awake() override;
  void Start() override;

 private:
  std::vector<int> BestFloors() const;
  void UpdateTexts();
  void DrawChart(platform::ui::DrawContext& dc, const platform::ui::Rect& r, float alpha, int chart) const;

  StatsHistory history_;
  bool inRun_ = false;
  bool challenge_ = false;
  int mine_ = 0;
  double startedAt_ = 0.0;
  platform::Handle<platform::GameObject> window_;
};

// The window (hidden), the menu entry and the manager object StatsManager.
void BuildStatsScreen(platform::World& world);
// Joins the manager to the runs' start and end.
void AttachStatsScreen(GM& gm);

}  // namespace dd::game

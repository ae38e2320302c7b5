// Statistics: the run history stays bounded and survives bad text, its CSV, the runs recorded
// through the real scene (matching what autoplay saw), and the screen's layout names.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "game/assets.h"
#include "game/autoplay.h"
#include "platform/ui/package.h"
#include "progression/stats_history.h"
#include "progression/stats_screen.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;

namespace {

// Floor, ore and end time all grow with i, so two samples are equal only for the same i and a
// comparison tells exactly which run was kept. The mine stays within 0 to 7.
RunRecord Sample(int i) { return RunRecord{i % 8, 10 + i, 600 + i, 30.0, i / 50, 1'750'000'000 + i}; }

// Gives null when the scene has no such object or the object lacks the component; the test asserts
// on it before use.
StatsManager* Stats(test::ProgressionWorld& g) {
  platform::GameObject* o = g.world.FindAny("StatsManager");
  return o ? o->GetComponent<StatsManager>() : nullptr;
}

}  // namespace

TEST(StatsHistory, KeepsTheNewestRunsUpToTheBound) {
  StatsHistory h;
  // 37 runs too many, so the samples 0 to 36 must drop out and Sample(37) becomes the oldest one
  // left.
  const int n = static_cast<int>(StatsHistory::kMaxRuns) + 37;
  for (int i = 0; i < n; ++i) h.Add(Sample(i));
  ASSERT_EQ(h.Runs().size(), StatsHistory::kMaxRuns);
  EXPECT_EQ(h.Runs().front(), Sample(37));
  EXPECT_EQ(h.Runs().back(), Sample(n - 1));

  // Through the settings store and back, and a stored text past the bound is cut on reading.
  platform::MemorySettingsStore store;
  h.SaveInto(store);
  EXPECT_EQ(StatsHistory::Load(store).Runs(), h.Runs());
  // Written by hand because Add() would already keep the bound. The entries carry just a mine and
  // a floor, which is enough for them to be read, and the cut has to take the oldest, leaving
  // floor n - 1 at the back.
  std::string big = R"({"runs":[)";
  for (int i = 0; i < n; ++i) big += std::string(i ? "," : "") + R"({"mine":0,"floor":)" + std::to_string(i) + "}";
  big += "]}";
  StatsHistory read = StatsHistory::FromJson(big);
  ASSERT_EQ(read.Runs().size(), StatsHistory::kMaxRuns);
  EXPECT_EQ(read.Runs().back().floor, n - 1);
}

TEST(StatsHistory, UnreadableTextGivesAnEmptyHistoryAndBadEntriesAreSkipped) {
  for (const char* text : {"", "not json", "[]", R"({"runs":5})"}) EXPECT_TRUE(StatsHistory::FromJson(text).Runs().empty()) << text;
  StatsHistory h = StatsHistory::FromJson(R"({"runs":[{"floor":"deep"},7,{"mine":2,"floor":12,"ore":900,"seconds":30}]})");
  ASSERT_EQ(h.Runs().size(), 1u);
  EXPECT_EQ(h.Runs()[0].floor, 12);
  EXPECT_DOUBLE_EQ(h.Runs()[0].OrePerMinute(), 1800.0);

  // Numbers of another kind are converted, a null or a text spoils only its entry, the last of
  // equal keys counts, trailing text spoils the whole history.
  h = StatsHistory::FromJson(
      R"({"runs":[{"floor":12.7,"ore":1e3,"seconds":40,"rebirths":true},{"floor":null},{"mine":"x"},)"
      R"({"floor":1,"floor":9}], "other": [1]})");
  ASSERT_EQ(h.Runs().size(), 2u);
  EXPECT_EQ(h.Runs()[0].floor, 12);
  EXPECT_EQ(h.Runs()[0].ore, 1000);
  EXPECT_DOUBLE_EQ(h.Runs()[0].seconds, 40.0);
  EXPECT_EQ(h.Runs()[0].rebirths, 1);
  EXPECT_EQ(h.Runs()[1].floor, 9);
  EXPECT_TRUE(StatsHistory::FromJson(R"({"runs":[{"floor":1}]} x)").Runs().empty());
}

TEST(StatsHistory, CsvHasAHeaderAndOneLinePerRun) {
  StatsHistory h;
  h.Add(RunRecord{0, 7, 450, 30.0, 0, 1'750'000'000});
  h.Add(RunRecord{2, 15, 100, 0.0, 1, 1'750'000'100});
  // Runs and mines are numbered from 1 in the CSV although mines are stored from 0. A run of 0
  // seconds gets the rate 0.0 instead of a division by zero.
  EXPECT_EQ(h.ToCsv(),
            "run,mine,floor,ore,seconds,ore_per_minute,rebirths,ended_at\n"
            "1,1,7,450,30.0,900.0,0,1750000000\n"
            "2,3,15,100,0.0,0.0,1,1750000100\n");
  // Indexed by the stored mine number; mines without a run read as 0.
  EXPECT_EQ(h.BestFloors(4), (std::vector<int>{7, 0, 15, 0}));
}

TEST(StatsScreen, EveryRunIsRecordedAsAutoplaySawItAndKeptInItsOwnKey) {
  test::ProgressionWorld g(false);
  g.StartAndSettle();
  AutoplayOptions options;
  options.runs = 2;
  AutoplaySummary s = RunAutoplay(g.world, g.loop, options);
  ASSERT_TRUE(s.stuck.empty()) << s.stuck;
  ASSERT_NE(Stats(g), nullptr);
  const auto& runs = Stats(g)->History().Runs();
  ASSERT_EQ(runs.size(), 2u);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].mine, ToInt(s.runs[i].mine));
    EXPECT_EQ(runs[i].floor, s.runs[i].floor);
    std::int64_t ore = 0;
    // Adds up the first eight tally entries, or fewer if the tally is shorter; entries beyond them
    // do not count as ore.
    for (int k = 0; k < 8 && k < static_cast<int>(s.runs[i].tally.size()); ++k) ore += s.runs[i].tally[static_cast<std::size_t>(k)];
    EXPECT_EQ(runs[i].ore, ore);
    EXPECT_GT(runs[i].seconds, 0.0);
  }
  // In its own settings key, not in the save record.
  EXPECT_EQ(StatsHistory::Load(g.store).Runs(), runs);

  // The menu entry opens the window; its close button closes it.
  g.Tap("MenuIconBtn");
  EXPECT_TRUE(g.Tap(stats_ui::kMenuBtn));
  EXPECT_TRUE(g.Shown(stats_ui::kWindow));
  EXPECT_NE(g.TextOf(stats_ui::kSummaryTxt).find("2"), std::string::npos) << g.TextOf(stats_ui::kSummaryTxt);
  EXPECT_TRUE(g.Tap(stats_ui::kCloseBtn));
  EXPECT_FALSE(g.Shown(stats_ui::kWindow));
}

// The screen finds its widgets by these strings, so a renamed node would still compile and go
// unnoticed until the lookup.
TEST(StatsScreen, EveryLookedUpNameIsInTheLayout) {
  platform::ui::PackageLibrary lib(AssetDir() / "ui");
  const std::vector<std::string> nodes = lib.NodeNames(stats_ui::kPackage, stats_ui::kWindow);
  // An empty list means the package or window did not load; stopping here shows the loader's error
  // instead of one failure per name.
  ASSERT_FALSE(nodes.empty()) << lib.LastError();
  std::vector<std::string> names{stats_ui::kWindow, stats_ui::kCloseBtn, stats_ui::kTitleTxt, stats_ui::kSummaryTxt};
  for (const auto& c : stats_ui::kCharts) {
    names.emplace_back(c.label);
    names.emplace_back(c.hook);
  }
  for (const std::string& name : names) EXPECT_NE(std::find(nodes.begin(), nodes.end(), name), nodes.end()) << name;
}

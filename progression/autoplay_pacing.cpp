// The autoplay's pacing figures: the longest stretches without a first, and the milestones as
// one column of hours of run time for the data notes' pacing table.
#include <algorithm>
#include <cstdio>

#include "progression/autoplay_strategy.h"

namespace dd::game {

namespace {

// The longest run time between two consecutive firsts up to `until` (and from the last of them
// to `until`).
double LongestGap(const std::vector<PacingMark>& marks, double until) {
  // With marks at 600, 4000 and 4200 seconds and `until` at 5000, the gaps are 600, 3400, 200 and
  // 800, so the result is 3400. A mark exactly at `until` still counts.
  std::vector<double> at;
  for (const PacingMark& m : marks)
    if (m.runSeconds <= until) at.push_back(m.runSeconds);
  std::sort(at.begin(), at.end());
  // Starting from zero makes the time before the first mark a stretch of its own; with no marks at
  // all the result is `until`.
  double prev = 0, longest = 0;
  for (double t : at) {
    longest = std::max(longest, t - prev);
    prev = t;
  }
  return std::max(longest, until - prev);
}

// Two decimals, so 5400 seconds read "1.50".
std::string Hours(double seconds) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", seconds / 3600.0);
  return b;
}

}  // namespace

// TryRebirth notes this mark before it raises the rebirth count, so it is stored as a first of the
// first cycle and this lookup finds it. Until then the run time so far is the limit.
double AutoplayStrategy::LongestStretchBeforeRebirth() const {
  const PacingMark* first = Mark("first rebirth");
  return LongestGap(marks_, first ? first->runSeconds : runSeconds_);
}

double AutoplayStrategy::LongestStretch() const { return LongestGap(marks_, runSeconds_); }

std::string AutoplayStrategy::PacingColumn() const {
  // One "milestone | hours" line each; a milestone never reached reads "-".
  std::vector<std::pair<std::string, std::string>> rows;
  // `what` must match the text given to Note letter for letter, or the row reads "-". Note keeps a
  // milestone either as a first-cycle mark or as a later one, so at most one of the two lookups
  // succeeds.
  auto mark = [&](const std::string& label, const std::string& what) {
    const PacingMark* m = Mark(what);
    if (m == nullptr) m = Mark(what, true);
    rows.push_back({label, m ? Hours(m->runSeconds) : "-"});
  };
  // Mine 1 has no row because NoteNewMines starts at the second mine.
  for (int i = 2; i <= 8; ++i) mark("mine " + std::to_string(i), "mine " + std::to_string(i));
  mark("upgrade", "first upgrade");
  mark("blessing", "blessing 1");
  mark("blessing reroll", "first blessing rerolled");
  mark("mushrooms", "mushrooms open");
  mark("automatic mining level", "first automatic mining upgrade");
  mark("decoration 1", "decoration 1");
  mark("decoration 3", "decoration 3");
  mark("decoration 6", "decoration 6");
  mark("decoration 8", "decoration 8");
  mark("skill", "first skill learned");
  mark("transcend", "transcend open");
  mark("transcend upgrade", "first transcend upgrade");
  mark("rebirth upgrade", "first rebirth upgrade");
  mark("rebirth 1", "first rebirth");
  mark("rebirth 2", "rebirth 2");
  mark("rebirth 5", "rebirth 5");
  mark("rebirth 10", "rebirth 10");
  for (int lv : {2, 5, 10, 15, 20}) mark("fame level " + std::to_string(lv), "fame level " + std::to_string(lv));
  char hour[96];
  // Both figures fall back to 0 when their divisor is 0. With 12 upgrades in 8 runs, and 3000 ore
  // from runs against 1000 from chests, the text is "1.50 / 75 %".
  std::snprintf(hour, sizeof hour, "%.2f / %.0f %%", firstHourRuns_ > 0 ? double(firstHourUpgrades_) / firstHourRuns_ : 0.0,
                firstHourRunOre_ + firstHourChestOre_ > 0
                    ? 100.0 * double(firstHourRunOre_) / double(firstHourRunOre_ + firstHourChestOre_)
                    : 0.0);
  rows.push_back({"first hour: upgrades a run / ore from runs", hour});
  rows.push_back({"longest stretch before rebirth 1 (h)", Hours(LongestStretchBeforeRebirth())});
  rows.push_back({"longest stretch overall (h)", Hours(LongestStretch())});
  // Each cycle up to the tenth: mines open and best floors summed at its rebirth.
  std::string cycles;
  // Entries are separated by one space, as in "3/45 4/60".
  for (std::size_t i = 0; i < cycles_.size() && i < 10; ++i)
    cycles += (i ? " " : "") + std::to_string(cycles_[i].mines) + "/" + std::to_string(cycles_[i].floorTotal);
  rows.push_back({"cycles 1-10: mines/floor total", cycles.empty() ? "-" : cycles});
  std::string nights;
  // A negative value means that no night has qualified yet; nights after ten hours of run time are
  // left out.
  double least = -1;
  for (const PacingNight& n : nights_)
    if (n.runSeconds <= 10 * 3600.0 && (least < 0 || n.worthMinutes < least)) least = n.worthMinutes;
  if (least >= 0) {
    char b[32];
    std::snprintf(b, sizeof b, "%.0f", least);
    nights = b;
  }
  rows.push_back({"least night in 10 h (min of play)", nights.empty() ? "-" : nights});
  char share[64];
  std::snprintf(share, sizeof share, "%.4f (%s)", highestShare_, highestItem_.empty() ? "-" : highestItem_.c_str());
  rows.push_back({"highest count / clamp", share});
  rows.push_back({"run hours played", Hours(runSeconds_)});
  std::string s;
  for (const auto& [label, value] : rows) s += label + " | " + value + "\n";
  return s;
}

}  // namespace dd::game

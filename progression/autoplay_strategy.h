// The spenders of the headless player: between runs they collect what came in (chests,
// automatic mining, missions, proficiency levels) and buy in every system; the greedy one buys
// whatever it can afford, keeping back the ore the next mine costs, and reborns once the floors
// allow; the other kinds each change one habit (see AutoplayKind). They note the run count and
// run time at each first (a mine, a system's first use, a rebirth, a fame level).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/autoplay.h"
#include "game/enums.h"

namespace dd::game {

// One first: what happened, after how many finished runs and how much run time (game seconds).
struct PacingMark {
  std::string what;
  int runs = 0;
  double runSeconds = 0;
  bool afterRebirth = false;  // in a later cycle (the save was reset by a rebirth)
};

// The kinds of player the autoplay can be.
enum class AutoplayKind : int {
  GREEDY = 0,            // buys what it can afford, saving for the next mine; only ore mines
  GREEDY_CHALLENGE = 1,  // the greedy player that also plays the challenge mine with every red ticket
  CHEAPEST = 2,          // always buys the cheapest thing first (a mine's price among them), saves nothing
  NEWEST_MINE = 3,       // spends nothing of the ore that pays the next mine until the mine is open
  LAZY_REBIRTH = 4,      // reborns only after 15 runs without a new best floor
  NO_SKILLS = 5,         // never learns a skill
  NO_ALCHEMY = 6,        // never makes anything in alchemy
  NO_BLESS = 7,          // never rerolls a blessing
};
inline constexpr int kAutoplayKindCnt = 8;
const char* AutoplayKindName(AutoplayKind kind);
std::optional<AutoplayKind> AutoplayKindByName(std::string_view name);

// What one cycle (first run to rebirth) reached.
struct PacingCycle {
  int runs = 0;
  double runSeconds = 0;  // run time at the rebirth, since the start
  int mines = 0;          // mines open at the rebirth
  int floorTotal = 0;     // best floors summed at the rebirth
};

// A night away: the run time it came after and what the automatic mining held on return, in
// minutes of the ore income of the hour before it.
struct PacingNight {
  double runSeconds = 0;
  double worthMinutes = 0;
};

class AutoplayStrategy {
 public:
  explicit AutoplayStrategy(AutoplayKind kind = AutoplayKind::GREEDY) : kind_(kind) {}
  AutoplayKind Kind() const { return kind_; }

  // Stop the autoplay once the first rebirth is done (the pacing simulation ends there).
  bool stopAtFirstRebirth = false;
  // Stop once the runs add up to this much run time (0: no limit).
  double stopAtRunSeconds = 0;

  // A run ended: counts it and its game time.
  void OnRunEnded(const AutoplayRun& run);
  // At home: collects, claims and buys until nothing more is affordable; reborns when it can.
  void Spend();
  // While a rebirth is under way (its reward pop-up closes and the scene loads anew).
  bool Busy();
  bool Done() const {
    return (stopAtFirstRebirth && rebirths_ > 0 && !rebirthPending_) ||
           (stopAtRunSeconds > 0 && runSeconds_ >= stopAtRunSeconds && !rebirthPending_);
  }
  // Whether the next run goes to the challenge mine.
  bool WantsChallenge() const { return kind_ == AutoplayKind::GREEDY_CHALLENGE; }

  // Nights away: due after each `hour` of run time since the last one; OnRelaunch is called at
  // home after the game came back (the away time credited), before anything is collected.
  bool NightDue(double hourSeconds = 3600) const { return runSeconds_ - lastNightAt_ >= hourSeconds; }
  void OnRelaunch();
  const std::vector<PacingNight>& Nights() const { return nights_; }

  // Cycles finished by a rebirth; the highest share of its clamp any count reached.
  const std::vector<PacingCycle>& Cycles() const { return cycles_; }
  double HighestClampShare() const { return highestShare_; }
  const std::string& HighestClampItem() const { return highestItem_; }
  // The longest run time between two firsts, up to the first rebirth (or the end) and overall.
  double LongestStretchBeforeRebirth() const;
  double LongestStretch() const;

  const std::vector<PacingMark>& Marks() const { return marks_; }
  // The first time `what` was noted (in the first cycle, unless `later`), or null.
  const PacingMark* Mark(const std::string& what, bool later = false) const;
  const std::map<std::string, int>& Bought() const { return bought_; }
  int Runs() const { return runs_; }
  double RunSeconds() const { return runSeconds_; }

  // The pacing table and the purchase counts, for the console.
  std::string Report() const;
  // The milestones as one column of hours of run time (for the data notes' pacing table).
  std::string PacingColumn() const;

 private:
  void Note(const std::string& what);
  void Count(const std::string& what, int n = 1);
  void NoteNewMines();
  void CloseRewardPopUp();
  void Collect();
  void Claim();
  bool BuyUpgrades();
  bool BuySkills();
  bool BuyAlchemy();
  bool BuyMushrooms();
  bool Reroll();
  void UseTimePiece();
  void TryRebirth();
  // The cheapest player's round: the cheapest affordable purchase priced in ore (an upgrade row,
  // an automatic mining level, a reroll, a mine), else false.
  bool BuyCheapest();
  // Notes the fame level, the counts' highest share of their clamp and the incomes.
  void Observe();
  // The amount of `item` kept for the next mine's price (0 when it pays no mine).
  int Reserve(Enum::INV item) const;
  // Whether paying `price` of `item` leaves the reserve whole (or is small next to it).
  bool MaySpend(Enum::INV item, std::int64_t price) const;

  AutoplayKind kind_;
  int runs_ = 0;
  double runSeconds_ = 0;
  // Runs since a run beat its mine's best floor (the lazy player's rebirth clock).
  int runsSinceRecord_ = 0;
  std::array<int, 9> bestSeen_{};
  double lastNightAt_ = 0;
  std::vector<PacingNight> nights_;
  // Ore delivered by runs and taken from automatic mining, by run time (for a night's worth).
  std::vector<std::pair<double, std::int64_t>> income_;
  std::vector<PacingCycle> cycles_;
  double highestShare_ = 0;
  std::string highestItem_;
  int fameSeen_ = 1;
  // The first hour of run time: runs, upgrade levels bought, ore from runs and from chests.
  int firstHourRuns_ = 0;
  int firstHourUpgrades_ = 0;
  std::int64_t firstHourRunOre_ = 0;
  std::int64_t firstHourChestOre_ = 0;
  int rebirths_ = 0;
  bool rebirthPending_ = false;
  int sceneLoadsAtRebirth_ = 0;
  std::vector<PacingMark> marks_;
  std::map<std::string, int> bought_;
};

// Adds the strategy's hooks to `options`: the run count, the spending after each run, the
// rebirth wait, the stop and the report.
void UseGreedyStrategy(AutoplayOptions& options, const std::shared_ptr<AutoplayStrategy>& strategy);
// The same for any kind, with the challenge runs of the kinds that play them.
void UseStrategy(AutoplayOptions& options, const std::shared_ptr<AutoplayStrategy>& strategy);

}  // namespace dd::game

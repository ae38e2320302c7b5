// The greedy spender of the headless player: between runs it collects what came in (chests,
// automatic mining, missions, proficiency levels) and buys whatever it can afford in every
// system, keeping back the ore the next mine costs; it reborns once the floors allow. It notes
// the run count and run time at each first (a mine, a system's first use, the first rebirth).
#pragma once

#include <map>
#include <memory>
#include <string>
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

class AutoplayStrategy {
 public:
  // Stop the autoplay once the first rebirth is done (the pacing simulation ends there).
  bool stopAtFirstRebirth = false;

  // A run ended: counts it and its game time.
  void OnRunEnded(const AutoplayRun& run);
  // At home: collects, claims and buys until nothing more is affordable; reborns when it can.
  void Spend();
  // While a rebirth is under way (its reward pop-up closes and the scene loads anew).
  bool Busy();
  bool Done() const { return stopAtFirstRebirth && rebirths_ > 0 && !rebirthPending_; }

  const std::vector<PacingMark>& Marks() const { return marks_; }
  // The first time `what` was noted (in the first cycle, unless `later`), or null.
  const PacingMark* Mark(const std::string& what, bool later = false) const;
  const std::map<std::string, int>& Bought() const { return bought_; }
  int Runs() const { return runs_; }
  double RunSeconds() const { return runSeconds_; }

  // The pacing table and the purchase counts, for the console.
  std::string Report() const;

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
  // The amount of `item` kept for the next mine's price (0 when it pays no mine).
  int Reserve(Enum::INV item) const;
  // Whether paying `price` of `item` leaves the reserve whole (or is small next to it).
  bool MaySpend(Enum::INV item, std::int64_t price) const;

  int runs_ = 0;
  double runSeconds_ = 0;
  int rebirths_ = 0;
  bool rebirthPending_ = false;
  int sceneLoadsAtRebirth_ = 0;
  std::vector<PacingMark> marks_;
  std::map<std::string, int> bought_;
};

// Adds the strategy's hooks to `options`: the run count, the spending after each run, the
// rebirth wait, the stop and the report.
void UseGreedyStrategy(AutoplayOptions& options, const std::shared_ptr<AutoplayStrategy>& strategy);

}  // namespace dd::game

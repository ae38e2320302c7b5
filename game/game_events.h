// The events the game core publishes on the hub. Libraries above the core (the progression
// systems, the shell) subscribe when the hub attaches them and react without the core naming
// them. Subscribers hear an event in the order they subscribed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/enums.h"
#include "platform/event.h"

namespace dd::game {

struct DB;
struct UpgradeFormat;

// Why a run ended.
enum class RunEndReason : std::uint8_t {
  TimeOver = 0,          // the countdown reached zero in an ore mine
  GaveUp = 1,            // the player gave up, in play or paused
  ChallengeCleared = 2,  // the challenge floor was cleared before the time ran out
  ChallengeFailed = 3,   // the challenge countdown ran out with blocks left
};

struct RunStart {
  Enum::RSC mine = Enum::RSC::ORE1;  // the mine's ore (the challenge mine reads its own)
  bool challenge = false;
  int floor = 1;  // the floor the run starts on
};

struct RunEnd {
  RunEndReason reason = RunEndReason::TimeOver;
  bool challenge = false;
  int floor = 1;  // the floor reached
};

struct OreBroken {
  Enum::RSC ore = Enum::RSC::ORE1;
  bool treasureChest = false;
};

// Chests opened from the inventory, and the proficiency experience they credit.
struct ChestsOpened {
  Enum::PROFICIENCY proficiency = Enum::PROFICIENCY::ORE1;
  int exp = 0;
};

// What one system granted at start for the player's time away (once per launch).
enum class OfflineSource : int {
  Tickets = 0,     // ore tickets refilled; `amounts` has one entry
  AutoMining = 1,  // automatic mining storage; `amounts` has one entry per Enum::RSC row
  TimePieces = 2,  // time piece points; `amounts` has one entry
};

struct OfflineGranted {
  OfflineSource source = OfflineSource::Tickets;
  std::int64_t awaySeconds = 0;       // the launch's offline seconds the grant was made for
  std::vector<std::int64_t> amounts;  // what was added, never what was already there
};

struct GameEvents {
  // A run began: the floor is set, the countdown runs and the first floor is being built.
  platform::Event<const RunStart&> runStarted;
  // The player paused the run (the time scale is 0) or continued it (the time scale is 1).
  platform::Event<> runPaused;
  platform::Event<> runContinued;
  // A run ended: before its records and rewards are kept.
  platform::Event<const RunEnd&> runEnded;
  // The run's result was closed and the game is back home.
  platform::Event<> resultClosed;

  // A floor's blocks are in place (the first floor of a run and each next one).
  platform::Event<int> floorBuilt;
  // The last miner came home: the floor is cleared and the next one is on its way.
  platform::Event<int> floorCleared;
  // The next floor is built and its miners are at work again.
  platform::Event<int> nextFloorStarted;
  // A block or a treasure chest broke.
  platform::Event<const OreBroken&> oreBroken;
  // Chests were opened from the inventory.
  platform::Event<const ChestsOpened&> chestsOpened;
  // A level of an upgrade (of any system) was bought.
  platform::Event<const UpgradeFormat&> upgradeBought;

  // One second of game time (stops while paused, runs faster under a raised time scale), after
  // the core's own tick; and one second of real time.
  platform::Event<> gameSecond;
  platform::Event<> realSecond;

  // Counted items changed in a way screens may want to show (rewards granted, a run ended).
  platform::Event<> itemsChanged;
  // The gem count changed (through StatusDB's setter), with the new count.
  platform::Event<int> goldCoinChanged;
  // Mine records changed outside their systems' screens (a mine unlocked, the challenge window
  // opened).
  platform::Event<> minesChanged;
  // The home screen was shown again.
  platform::Event<> homeShown;
  // The fame info icon of the hiring screen was tapped.
  platform::Event<> fameInfoRequested;

  // Copy live values kept outside the save record into it: before every save.
  platform::Event<DB&> collectLiveState;
  // The game scene is about to be loaded anew (a reset, a rebirth).
  platform::Event<> sceneReloading;
  // A system made its catch-up for the time away: ticket refill, automatic mining, time pieces.
  // Emitted once by each at its start, also when it granted nothing.
  platform::Event<const OfflineGranted&> offlineGranted;
};

// Questions the core asks of systems above it; without a provider the core's own answer holds.
struct GameQueries {
  // The six hiring weights (common to myth) of fame level FameLv + extraLv.
  platform::Query<std::optional<std::array<int, 6>>(int)> hiringOdds;
};

}  // namespace dd::game

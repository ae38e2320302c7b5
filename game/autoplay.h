// The headless player: taps through home → stage selection → hiring → play with the public
// button handlers, lets each run time out, closes the result screen and starts again. Used by
// `deepdelve --headless --autoplay RUNS` and by tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/enums.h"
#include "platform/frame_loop.h"
#include "platform/scene.h"

namespace dd::game {

struct AutoplayOptions {
  int runs = 1;
  // Opens the next mine whenever the previous mine's ore pays for it, and plays the newest one.
  bool unlockMines = true;
  // Frames one run may take, ticket waits included, before the player gives up as stuck.
  std::int64_t maxFramesPerRun = 60 * 60 * 15;
  // Lines that systems above the core add to the summary (what they did over the runs), asked
  // for once the runs are over.
  std::vector<std::function<std::string()>> reportLines;
};

struct AutoplayRun {
  Enum::RSC mine = Enum::RSC::ORE1;
  int floor = 0;           // floor reached when the run ended
  std::vector<int> tally;  // the run's reward tally, by RWD number
};

struct AutoplaySummary {
  std::vector<AutoplayRun> runs;
  std::array<std::int64_t, Enum::RSC_CNT> ores{};  // delivered, as tallied (before gain bonuses)
  std::int64_t ticketsPaid = 0;
  std::int64_t ticketsReturned = 0;
  std::int64_t oreChests = 0;
  std::int64_t treasureChests = 0;
  int minesUnlocked = 0;
  std::int64_t frames = 0;
  // The options' report lines, in their order.
  std::vector<std::string> reports;
  // Set when a step could not be taken (a button missing or refused, a run that never ended).
  std::string stuck;

  // Text for the console: one line per run, then the totals.
  std::string Format() const;
};

// Plays `options.runs` runs in the loaded game scene of `world`, stepping `loop`.
AutoplaySummary RunAutoplay(platform::World& world, platform::FrameLoop& loop, const AutoplayOptions& options);

}  // namespace dd::game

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
  // Frames a wait at home may take (a ticket, a rebirth) before the player gives up as stuck. A
  // run itself may take the run time the save allows, plus this margin.
  std::int64_t maxFramesPerRun = 60 * 60 * 15;
  // Answers true when the next run goes to the challenge mine (played only with a red ticket).
  std::function<bool()> challenge;
  // Asked between runs: answering true ends this call with `paused` set (the caller closes the
  // game for a while and calls again after the relaunch).
  std::function<bool()> pause;
  // What systems above the core do at home after each run (collecting what the run earned),
  // and the lines they add to the summary at the end.
  std::vector<std::function<void()>> afterRun;
  std::vector<std::function<std::string()>> report;
  // Told of every run as it ends, before the afterRun steps.
  std::vector<std::function<void(const struct AutoplayRun&)>> runEnded;
  // While this answers true the player waits at home before the next run (a rebirth under way).
  std::function<bool()> busy;
  // Answers true when the player is done: no further run starts.
  std::function<bool()> stop;
};

struct AutoplayRun {
  Enum::RSC mine = Enum::RSC::ORE1;  // CRISTAL: the challenge mine
  int floor = 0;           // floor reached when the run ended
  std::vector<int> tally;  // the run's reward tally, by RWD number
  double seconds = 0;      // game time from the start of play to the end of the run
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
  double runSeconds = 0;  // the runs' game time, summed
  // Lines of the options' reports.
  std::vector<std::string> notes;
  // Set when a step could not be taken (a button missing or refused, a run that never ended).
  std::string stuck;
  // The options' pause ended the call before `runs` were played.
  bool paused = false;

  // Text for the console: one line per run, then the totals.
  std::string Format() const;
};

// Plays `options.runs` runs in the loaded game scene of `world`, stepping `loop`.
AutoplaySummary RunAutoplay(platform::World& world, platform::FrameLoop& loop, const AutoplayOptions& options);

}  // namespace dd::game

// Command-line options of the game executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dd::app {

struct Options {
  bool headless = false;
  std::int64_t frames = 600;
  std::uint64_t seed = 0;
  bool seedGiven = false;
  std::string dataDir;  // empty: the user's data folder
  bool debug = false;
  int autoplayRuns = 0;  // above 0: the headless player plays this many runs
  std::string statsCsv;  // with autoplay: where the run history goes as CSV
  // With autoplay: the kind of player (a name of AutoplayKindByName; empty: greedy-challenge),
  // 8 hours away after each hour of run time, the run time to stop at (0: none) and the pacing
  // table's column instead of the run list.
  std::string strategy;
  bool nights = false;
  double runHours = 0;
  bool pacingTable = false;
  // The window: SDL's offscreen video driver (no display needed), a UI script to run instead of
  // the interactive loop, and where the script's shots go.
  bool offscreen = false;
  std::string script;
  std::string screenshotDir;  // empty: the current folder
  // The account and wallet services to use; empty: the game's own embedded ones (unless the
  // game configuration names an address).
  std::string services;
  // `--store web|sandbox`: how the gem shop sells, over the configuration's choice ("IapModel");
  // unset: the configuration decides.
  std::optional<bool> iapModel;  // true: the store (sandbox), false: the web page
  // The window's size in points (the design area is letterboxed into it).
  int width = 540;
  int height = 960;
  // The sound: an SDL audio driver by name (empty: SDL's choice, or the silent "dummy" driver
  // offscreen); an audio file selects SDL's "disk" driver writing raw samples there.
  std::string audioDriver;
  std::string audioFile;
  bool headlessGiven = false;  // --headless itself, not implied by --autoplay
  bool help = false;
  bool version = false;
};

// Parses argv. On a bad option returns nullopt and writes the reason to `error`.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error);
std::string HelpText();

}  // namespace dd::app

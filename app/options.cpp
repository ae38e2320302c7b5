// Command-line parsing for the game executable.
#include "app/options.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "progression/autoplay_strategy.h"

namespace dd::app {

namespace {
// Reads the whole text as one number and reports failure instead of throwing. An empty text, a
// leading space or plus sign, and a value too large for T all fail. Callers must not use out after
// a failure, since a number followed by other text may already have been stored there.
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The second test refuses trailing text: for "12x" from_chars succeeds with 12 but stops at the
  // x, so ptr is short of the end.
  return ec == std::errc() && ptr == text.data() + text.size();
}
}  // namespace

// The strategy names, the store modes and the defaults are plain text here, and ParseOptions
// repeats some of them in its error messages, so a change to an option has to be made in both.
std::string HelpText() {
  return "Usage: deepdelve [options]\n"
         "\n"
         "Options:\n"
         "  (without --headless the game opens its window)\n"
         "  --headless        run without a window: play frames and print a summary\n"
         "  --frames N        frames to run headless (default 600, 10 s of game at 60 fps)\n"
         "  --seed S          seed of the random source (default: from the clock)\n"
         "  --data-dir DIR    folder of the settings database (default: $XDG_DATA_HOME/deepdelve)\n"
         "  --services URL    use the account and wallet services at URL instead of the embedded ones\n"
         "  --store MODE      how the gem shop sells: web (the hosted pay page) or sandbox (the\n"
         "                    services' sandbox store); default: the configuration's choice\n"
         "  --debug           turn the game's debug log on\n"
         "  --autoplay RUNS   headless: play RUNS runs through the screens, then print a summary\n"
         "  --stats-csv FILE  with --autoplay: write the kept run history as CSV to FILE\n"
         "  --strategy NAME   with --autoplay: the kind of player, one of greedy, greedy-challenge\n"
         "                    (default), cheapest, newest-mine, lazy-rebirth, no-skills, no-alchemy, no-bless\n"
         "  --nights          with --autoplay: close the game for 8 hours after each hour of run time\n"
         "  --run-hours H     with --autoplay: stop once the runs add up to H hours of run time\n"
         "  --pacing-table    with --autoplay: print the hours of run time to each milestone\n"
         "  --offscreen       draw the window on SDL's offscreen video driver (no display needed)\n"
         "  --script FILE     run the UI script FILE in the window instead of playing, then quit\n"
         "  --screenshot-dir DIR  where the script's shot steps write their PNG files (default: .)\n"
         "  --size WxH        the window's size in points (default 540x960)\n"
         "  --audio-driver NAME  SDL audio driver (default: SDL's choice; offscreen: the silent dummy)\n"
         "  --audio-file FILE write the sound as raw samples to FILE (SDL's disk driver)\n"
         "  --version         show the version\n"
         "  --help            show this text\n"
         "\n"
         "Keys in the window: F11 or Alt+Enter switches full screen on and off.\n";
}

// Walks the arguments once from left to right, skipping the program name, and stops at the first
// bad one with error filled and no options returned. A repeated option overwrites its earlier
// value. Help and version only set flags, so a bad argument after --help is still reported as an
// error. Rules that involve several options wait until the loop is over, which makes their order
// on the command line irrelevant.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Takes the next argument as the value of option a and moves the loop's own index past it, so
    // that the value is not then read as an option. With "--frames 600", i goes from 1 to 2 here
    // and the loop goes on at 3. The value is taken as it stands, even when it starts with dashes.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
      // Tells a typed --headless from the one --autoplay implies, so the conflict message below
      // can name the option that was really given.
      o.headlessGiven = true;
    } else if (a == "--debug") {
      o.debug = true;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.frames) || o.frames < 0) {
        error = "--frames takes a whole number of frames, 0 or more";
        return std::nullopt;
      }
    } else if (a == "--autoplay") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.autoplayRuns) || o.autoplayRuns < 1) {
        error = "--autoplay takes a whole number of runs, 1 or more";
        return std::nullopt;
      }
      // The autoplay branch in main is reached only without a window.
      o.headless = true;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.seed)) {
        error = "--seed takes a whole number";
        return std::nullopt;
      }
      // Main takes the seed from the clock unless this is set, so every number, 0 included,
      // remains usable as a seed.
      o.seedGiven = true;
    } else if (a == "--offscreen") {
      o.offscreen = true;
    } else if (a == "--script") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--script takes a file";
        return std::nullopt;
      }
      o.script = std::string(v);
    } else if (a == "--screenshot-dir") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--screenshot-dir takes a folder";
        return std::nullopt;
      }
      o.screenshotDir = std::string(v);
    } else if (a == "--services") {
      if (!value(v)) return std::nullopt;
      // rfind with position 0 matches only at the start, so this is a prefix test; the rest of the
      // address is not checked here.
      if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
        error = "--services takes an http:// or https:// address";
        return std::nullopt;
      }
      o.services = std::string(v);
    } else if (a == "--store") {
      if (!value(v)) return std::nullopt;
      // Left unset when the option is absent, which keeps the configuration's choice apart from
      // both explicit modes.
      if (v == "web") o.iapModel = false;
      else if (v == "sandbox") o.iapModel = true;
      else {
        error = "--store takes web or sandbox";
        return std::nullopt;
      }
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      const std::size_t x = v.find('x');
      // For "400x700" the x is at index 3, giving "400" and "700". The npos test must come first,
      // because npos + 1 wraps to 0. A second x, as in "400x700x2", stays in the height and fails
      // there.
      if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), o.width) || !ParseNumber(v.substr(x + 1), o.height) ||
          o.width < 100 || o.height < 100 || o.width > 8192 || o.height > 8192) {
        error = "--size takes WIDTHxHEIGHT in points, each 100 to 8192 (for example 400x700)";
        return std::nullopt;
      }
    } else if (a == "--audio-driver") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--audio-driver takes a driver name (for example pulseaudio, disk or dummy)";
        return std::nullopt;
      }
      o.audioDriver = std::string(v);
    } else if (a == "--audio-file") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--audio-file takes a file";
        return std::nullopt;
      }
      o.audioFile = std::string(v);
    } else if (a == "--stats-csv") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--stats-csv takes a file";
        return std::nullopt;
      }
      o.statsCsv = std::string(v);
    } else if (a == "--strategy") {
      if (!value(v)) return std::nullopt;
      // Only the name is kept; main looks it up again when it builds the strategy.
      if (!game::AutoplayKindByName(v)) {
        error = "--strategy takes greedy, greedy-challenge, cheapest, newest-mine, lazy-rebirth, no-skills, no-alchemy "
                "or no-bless";
        return std::nullopt;
      }
      o.strategy = std::string(v);
    } else if (a == "--nights") {
      o.nights = true;
    } else if (a == "--pacing-table") {
      o.pacingTable = true;
    } else if (a == "--run-hours") {
      if (!value(v)) return std::nullopt;
      // strtod needs a terminated string, which a string_view does not promise.
      std::string text(v);
      char* end = nullptr;
      o.runHours = std::strtod(text.c_str(), &end);
      // Written as !(x > 0) so that "nan", which strtod accepts, is refused too; "inf" falls to
      // the upper limit.
      if (text.empty() || end != text.c_str() + text.size() || !(o.runHours > 0) || o.runHours > 10000) {
        error = "--run-hours takes a number of hours above 0 (at most 10000)";
        return std::nullopt;
      }
    } else if (a == "--data-dir") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--data-dir takes a folder";
        return std::nullopt;
      }
      o.dataDir = std::string(v);
    } else {
      // Options are compared whole, so a stray file name or a form such as "--size=400x700" ends
      // up here.
      error = "unknown option " + std::string(a) + " (see --help)";
      return std::nullopt;
    }
  }
  // --size is not counted, so it is accepted in a headless run, where main does not use it.
  const bool windowOnly = o.offscreen || !o.script.empty() || !o.screenshotDir.empty() || !o.audioDriver.empty() ||
                          !o.audioFile.empty();
  if (o.headless && windowOnly) {
    error = o.headlessGiven ? "--offscreen, --script, --screenshot-dir and the audio options are for the window; "
                              "leave out --headless"
                            : "--autoplay plays without a window; --offscreen, --script, --screenshot-dir and the "
                              "audio options are for the window";
    return std::nullopt;
  }
  // An accepted --autoplay is at least 1 and an accepted --run-hours is above 0, so these
  // comparisons tell whether each was given.
  if ((!o.strategy.empty() || o.nights || o.pacingTable || o.runHours > 0) && o.autoplayRuns < 1) {
    error = "--strategy, --nights, --run-hours and --pacing-table steer --autoplay runs; give --autoplay RUNS";
    return std::nullopt;
  }
  if (!o.statsCsv.empty() && o.autoplayRuns < 1) {
    error = "--stats-csv writes the history of --autoplay runs; give --autoplay RUNS";
    return std::nullopt;
  }
  return o;
}

}  // namespace dd::app

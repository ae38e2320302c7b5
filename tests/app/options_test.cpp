// The game's command line: window size, audio drivers for script runs, and which options
// exclude each other, with messages in the words the player typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace dd::app {
namespace {

// Each test hands a list of typed words to Parse, which puts a program name in front so that
// ParseOptions sees them from index 1, as in a real argv. A result with a value is then checked
// field by field, and an empty one is judged by the text left in error. The list is taken by
// value, so the insertion leaves the caller's copy as it was.
std::optional<Options> Parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "deepdelve");
  return ParseOptions(static_cast<int>(args.size()), args.data(), error);
}

TEST(Options, SizeAndAudioForScriptedRuns) {
  std::string error;
  auto o = Parse({"--offscreen", "--size", "400x700", "--audio-file", "/tmp/sound.raw"}, error);
  ASSERT_TRUE(o.has_value()) << error;
  EXPECT_EQ(o->width, 400);
  EXPECT_EQ(o->height, 700);
  EXPECT_EQ(o->audioFile, "/tmp/sound.raw");
  // Each further Parse replaces the whole optional, so no option from the command line before it
  // carries over.
  o = Parse({"--offscreen", "--audio-driver", "pulseaudio"}, error);
  ASSERT_TRUE(o.has_value()) << error;
  EXPECT_EQ(o->audioDriver, "pulseaudio");
  o = Parse({"--autoplay", "3", "--stats-csv", "runs.csv"}, error);
  ASSERT_TRUE(o.has_value()) << error;
  EXPECT_EQ(o->statsCsv, "runs.csv");
  o = Parse({"--autoplay", "9", "--strategy", "no-bless", "--nights", "--run-hours", "2.5", "--pacing-table"}, error);
  ASSERT_TRUE(o.has_value()) << error;
  EXPECT_EQ(o->strategy, "no-bless");
  EXPECT_TRUE(o->nights);
  EXPECT_DOUBLE_EQ(o->runHours, 2.5);
  EXPECT_TRUE(o->pacingTable);
}

// iapModel has three states: empty without --store, true for sandbox, false for web.
TEST(Options, StoreModeOverridesTheConfigurationOnlyWhenGiven) {
  std::string error;
  auto o = Parse({"--offscreen"}, error);
  ASSERT_TRUE(o.has_value()) << error;
  EXPECT_FALSE(o->iapModel.has_value()) << "the configuration decides";
  o = Parse({"--offscreen", "--store", "sandbox"}, error);
  ASSERT_TRUE(o.has_value()) << error;
  EXPECT_EQ(o->iapModel, std::optional<bool>(true));
  o = Parse({"--store", "web"}, error);
  ASSERT_TRUE(o.has_value()) << error;
  // Comparing with a filled optional tells an explicit false from an empty one, which would fail
  // here.
  EXPECT_EQ(o->iapModel, std::optional<bool>(false));
}

TEST(Options, RefusalsNameWhatWasTyped) {
  struct Case {
    std::vector<const char*> args;
    std::string says, neverSays;
  };
  // The pairs differ in what is wrong: 400 lacks the WxH form, while 40x70 has it but is out of
  // range. With --autoplay, the message must not mention --headless, which was not typed.
  const Case cases[] = {
      {{"--size", "400"}, "WIDTHxHEIGHT", ""},
      {{"--size", "40x70"}, "100 to 8192", ""},
      {{"--headless", "--offscreen"}, "leave out --headless", ""},
      {{"--autoplay", "2", "--offscreen"}, "--autoplay plays without a window", "leave out --headless"},
      {{"--autoplay", "2", "--audio-file", "x.raw"}, "--autoplay", "leave out --headless"},
      {{"--headless", "--stats-csv", "runs.csv"}, "give --autoplay RUNS", ""},
      {{"--autoplay", "2", "--stats-csv", ""}, "--stats-csv takes a file", ""},
      {{"--store", "Sandbox"}, "--store takes web or sandbox", ""},
      {{"--autoplay", "2", "--strategy", "greed"}, "--strategy takes greedy, greedy-challenge", ""},
      {{"--headless", "--nights"}, "give --autoplay RUNS", ""},
      {{"--autoplay", "2", "--run-hours", "0"}, "--run-hours takes a number of hours above 0", ""},
      {{"--autoplay", "2", "--run-hours", "2h"}, "--run-hours takes a number", ""},
      {{"--store"}, "--store needs a value", ""},
  };
  for (const Case& c : cases) {
    // A fresh string per case keeps an earlier message from satisfying this search.
    std::string error;
    EXPECT_FALSE(Parse(c.args, error).has_value()) << c.args[0];
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // An empty neverSays must be skipped, since find("") returns 0, not npos, and the check would
    // fail.
    if (!c.neverSays.empty()) {
      EXPECT_EQ(error.find(c.neverSays), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace dd::app

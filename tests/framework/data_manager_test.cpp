// Data options: stored form, frame-spread saving, the flush on the next frame, unreadable values.
#include "framework/data_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/player.h"
#include "framework/prefs_gateway.h"
#include "platform/log.h"
#include "platform/net/crypto.h"
#include "platform/settings_store.h"

namespace dd::framework {
namespace {

// Drives the data manager of a player over an in-memory store, with two small option types as
// payload. An option is loaded when it is first asked for, marked dirty after a change, and then
// saved by a frame or by a direct call. The tests compare the stored text for its content and the
// store's save count for the number of writes.
struct Coins {
  static constexpr std::string_view kTypeName = "dd.test.Coins";
  int count = 0;
  std::string note = "fresh";
};
void to_json(nlohmann::json& j, const Coins& c) { j = nlohmann::json{{"count", c.count}, {"note", c.note}}; }
// Both at() and get() throw on a missing key or a wrong type, which is how JSON of another shape
// gets reported as unreadable.
void from_json(const nlohmann::json& j, Coins& c) {
  c.count = j.at("count").get<int>();
  c.note = j.at("note").get<std::string>();
}

struct Flags {
  static constexpr std::string_view kTypeName = "dd.test.Flags";
  bool on = false;
};
void to_json(nlohmann::json& j, const Flags& f) { j = nlohmann::json{{"on", f.on}}; }
void from_json(const nlohmann::json& j, Flags& f) { f.on = j.at("on").get<bool>(); }

// Builds the expected text without the manager, so a change in the stored form shows up as a
// mismatch.
std::string Stored(const std::string& json) { return platform::crypto::Base64Encode(platform::crypto::ToBytes(json)); }

struct Options : ::testing::Test {
  Options() { player.SetPrefs(&prefs); }
  SDataManager& dm() { return player.dataManager(); }
  // One frame of the player's data stage.
  void Frame(double dt = 1.0 / 60.0) { dm().Update(dt); }

  // Declaration order matters: the gateway is built on the store and the player is given the
  // gateway's address, so the player has to be destroyed first.
  platform::MemorySettingsStore store;
  StorePrefsGateway prefs{store};
  SPlayer player;
};

TEST_F(Options, OptionIsOnePerTypeStoredAsBase64Json) {
  auto& coins = dm().GetOption<Coins>();
  EXPECT_EQ(&dm().GetOption<Coins>(), &coins);
  EXPECT_EQ(coins.name(), "__Option_dd.test.Coins");
  EXPECT_EQ(coins.data.note, "fresh");

  coins.data.count = 12;
  coins.SetDirty();
  coins.SaveNow();
  // The JSON object sorts its keys and is written without spaces, so the text can be compared
  // exactly.
  EXPECT_EQ(store.GetString(coins.name()), Stored(R"({"count":12,"note":"fresh"})"));
  EXPECT_FALSE(coins.isDirty);

  // A second player reads it back.
  SPlayer other;
  other.SetPrefs(&prefs);
  EXPECT_EQ(other.dataManager().GetOption<Coins>().data.count, 12);
  // Set before Flags is first asked for, so its key is built with the other prefix.
  other.IsEmptyPackage = true;
  EXPECT_EQ(other.dataManager().GetOption<Flags>().name(), "__PlaceOption_dd.test.Flags");
  EXPECT_EQ(&SDataManager::instance(), &other.dataManager()) << "the current player's manager";
}

TEST_F(Options, ChangesWaitTheirIntervalAndAtMostOneOptionIsSavedPerFrame) {
  auto& coins = dm().GetOption<Coins>();
  auto& flags = dm().GetOption<Flags>();

  // SetDirty(false) waits the default 10 s.
  coins.SetDirty();
  // Nine frames of 1 s leave the option one second short of its wait; the tenth completes it.
  for (int i = 0; i < 9; ++i) Frame(1.0);
  EXPECT_TRUE(coins.isDirty);
  Frame(1.0);
  EXPECT_FALSE(coins.isDirty);
  EXPECT_EQ(store.SaveCount(), 1) << "the store is written in the frame that saved";

  // Two options due in one frame are saved in two consecutive frames, in list order.
  coins.SetDirty(true);
  // Passing true skips the wait, so both options are due in the very next frame of 1/60 s.
  flags.SetDirty(true);
  Frame();
  EXPECT_FALSE(coins.isDirty);
  EXPECT_TRUE(flags.isDirty);
  EXPECT_EQ(store.SaveCount(), 2);
  Frame();
  EXPECT_FALSE(flags.isDirty);
  EXPECT_EQ(store.SaveCount(), 3);
  Frame();
  EXPECT_EQ(store.SaveCount(), 3);
}

// Requests only mark the store for writing: the count stays 0 until a frame runs, and that frame
// uses up both requests.
TEST_F(Options, FlushAskedForSeveralTimesWritesTheStoreOnceOnTheNextFrame) {
  dm().NeedFlushData();
  dm().NeedFlushData();
  EXPECT_EQ(store.SaveCount(), 0);
  Frame();
  EXPECT_EQ(store.SaveCount(), 1);
  Frame();
  EXPECT_EQ(store.SaveCount(), 1);
}

TEST_F(Options, ForegroundMakesDirtyOptionsDueAndQuitSavesThemAll) {
  auto& coins = dm().GetOption<Coins>();
  auto& flags = dm().GetOption<Flags>();
  coins.SetDirty();
  // Without this call the option would still be waiting out its 10 s after a single short frame.
  dm().SaveAllDataOnFrame();
  Frame();
  EXPECT_FALSE(coins.isDirty);
  EXPECT_FALSE(flags.isDirty) << "a clean option is not made dirty";

  coins.SetDirty();
  flags.SetDirty();
  // Saves both options within the call, not bound to one per frame, but the store itself still has
  // a flush pending afterwards.
  dm().SaveAllDataNow();
  EXPECT_FALSE(coins.isDirty);
  EXPECT_FALSE(flags.isDirty);
  EXPECT_TRUE(dm().needsFlush());
}

TEST_F(Options, UnreadableStoredValueGivesDefaultsAndStaysUntilTheOptionChanges) {
  struct Case {
    const char* what;
    std::string stored;
  };
  // Each text fails at a different stage: decoding, parsing, then converting the fields.
  const Case cases[] = {
      {"not Base64", "%%% not base64 %%%"},
      {"Base64 of no JSON", Stored("{count: twelve")},
      {"JSON of another shape", Stored(R"({"count":"twelve","note":1})")},
      // No whole number can hold it: converting it would be undefined, so it is refused.
      {"a count beyond any integer", Stored(R"({"count":8.9e50,"note":"x"})")},
  };
  for (const auto& c : cases) {
    // A new player for each case makes the option load again from the text just stored; an option
    // already loaded would be returned as it is.
    SPlayer p;
    p.SetPrefs(&prefs);
    store.SetString("__Option_dd.test.Coins", c.stored);
    // Has to exist before GetOption, because the warning is logged during the load.
    platform::LogCapture capture(platform::LogLevel::Warning);
    auto& coins = p.dataManager().GetOption<Coins>();
    EXPECT_EQ(coins.data.count, 0) << c.what;
    EXPECT_EQ(coins.data.note, "fresh") << c.what;
    EXPECT_TRUE(capture.Contains("__Option_dd.test.Coins")) << c.what;
    EXPECT_TRUE(coins.keepsUnreadableValue()) << c.what;

    // Saving without a change keeps the stored text as it was.
    p.dataManager().SaveData(coins);
    p.dataManager().SaveAllDataNow();
    EXPECT_EQ(store.GetString(coins.name()), c.stored) << c.what;

    coins.data.count = 1;
    // Marking the change ends the protection of the old text, so the save replaces it with the
    // defaults plus the new count.
    coins.SetDirty();
    coins.SaveNow();
    EXPECT_EQ(store.GetString(coins.name()), Stored(R"({"count":1,"note":"fresh"})")) << c.what;
  }
}

}  // namespace
}  // namespace dd::framework

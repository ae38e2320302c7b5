// The settings gateway: its key record, the handover after registration, account erasure.
#include "account/player_prefs_mgr.h"

#include <gtest/gtest.h>

#include "framework/data_manager.h"
#include "framework/player.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"
#include "game/save/data_manager.h"

namespace dd::account {
namespace {

// Runs the static settings gateway against an in-memory store and compares what the store holds
// with the gateway's own record of keys by type. The fixture binds the gateway before each test
// body and unbinds it afterwards, so a test can write through the gateway or straight to the store
// and look at both sides. Later tests add a framework player whose options pass through the same
// gateway, and a world whose save component shares the store.
struct Opt {
  static constexpr std::string_view kTypeName = "dd.test.Opt";
  int v = 0;
};
void to_json(nlohmann::json& j, const Opt& o) { j = nlohmann::json{{"v", o.v}}; }
void from_json(const nlohmann::json& j, Opt& o) { o.v = j.at("v").get<int>(); }

struct Prefs : ::testing::Test {
  // The quit callback only counts, so a test can see that a quit was asked for and carry on. It
  // captures the fixture, which is why the destructor must unbind the gateway.
  Prefs() { PlayerPrefsMgr::Bind(store, [this] { ++quits; }); }
  ~Prefs() override { PlayerPrefsMgr::Unbind(); }
  platform::MemorySettingsStore store;
  int quits = 0;
};

TEST_F(Prefs, SettersRecordEachKeyOnceAndDoNotSave) {
  PlayerPrefsMgr::SetInt("a", 1);
  PlayerPrefsMgr::SetInt("a", 2);
  PlayerPrefsMgr::SetFloat("f", 0.5f);
  PlayerPrefsMgr::SetString("s", "text");
  EXPECT_EQ(store.GetInt("a"), 2);
  // The record tracks keys, not writes: the second write of "a" replaced 1 with 2 in the store but
  // added no second entry.
  EXPECT_EQ(PlayerPrefsMgr::intKey().size(), 1u);
  EXPECT_EQ(PlayerPrefsMgr::fltKey().count("f"), 1u);
  EXPECT_EQ(PlayerPrefsMgr::strKey().count("s"), 1u);
  EXPECT_EQ(store.SaveCount(), 0);

  // Defaults for missing keys and for keys of another type.
  EXPECT_EQ(PlayerPrefsMgr::GetInt("missing"), 0);
  EXPECT_EQ(PlayerPrefsMgr::GetInt("missing", 7), 7);
  // "a" holds an integer and "s" holds text, so reading them as another type gives the default
  // instead of a converted value.
  EXPECT_EQ(PlayerPrefsMgr::GetString("a"), "");
  EXPECT_EQ(PlayerPrefsMgr::GetFloat("s", 2.5f), 2.5f);
  EXPECT_TRUE(PlayerPrefsMgr::HasKey("s"));

  // DeleteKey leaves every map and always saves, also for a key never written.
  PlayerPrefsMgr::DeleteKey("a");
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_TRUE(PlayerPrefsMgr::intKey().empty());
  EXPECT_EQ(store.SaveCount(), 1);
  PlayerPrefsMgr::DeleteKey("never");
  EXPECT_EQ(store.SaveCount(), 2);
}

TEST_F(Prefs, HandoverAfterRegistrationKeepsEverySettingWrittenSinceStart) {
  PlayerPrefsMgr::SetInt("user_index", 3);
  PlayerPrefsMgr::SetFloat("volume", 0.25f);
  PlayerPrefsMgr::SetString("user_last_account", "someone");
  // A key that changed type keeps its newer value, and one deleted behind the gateway stays gone.
  PlayerPrefsMgr::SetInt("switched", 1);
  PlayerPrefsMgr::SetString("switched", "now text");
  PlayerPrefsMgr::SetString("erased", "x");
  store.DeleteKey("erased");

  PlayerPrefsMgr::SignInSuccessUpdateKey();
  EXPECT_EQ(store.GetInt("user_index"), 3);
  EXPECT_EQ(store.GetFloat("volume"), 0.25f);
  EXPECT_EQ(store.GetString("user_last_account"), "someone");
  EXPECT_EQ(store.GetString("switched"), "now text");
  EXPECT_FALSE(store.HasKey("erased"));
  // The two are user_index and switched. Writing text under switched did not take it out of the
  // integer record, so the handover must not put the old 1 back over the newer text.
  EXPECT_EQ(PlayerPrefsMgr::intKey().size(), 2u) << "the record does not change";
}

TEST_F(Prefs, DeleteAccountErasesTheAccountKeysAndTheWholeStoreThenQuits) {
  store.SetString("DB", "{}");  // the game save, written behind the gateway
  // This key is the plain prefix with the account name joined on, and it bypasses the gateway, so
  // erasing only recorded keys would leave it behind.
  store.SetString("cur_login_id" + std::string("me@example.com"), "old");
  PlayerPrefsMgr::SetString("cur_login_id", "42");
  PlayerPrefsMgr::DeleteAccount("me@example.com");
  EXPECT_TRUE(store.Keys().empty());
  EXPECT_FALSE(store.HasPendingChanges()) << "saved";
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(PlayerPrefsMgr::strKey().empty());
}

TEST_F(Prefs, FrameworkOptionsGoThroughTheGatewayAndAreRecorded) {
  framework::SPlayer player;
  player.SetPrefs(&PlayerPrefsMgr::Gateway());
  auto& option = player.dataManager().GetOption<Opt>();
  option.data.v = 4;
  option.SetDirty();
  option.SaveNow();
  EXPECT_EQ(PlayerPrefsMgr::strKey().count("__Option_dd.test.Opt"), 1u);
  // SaveNow hands the option's text to the store but does not save the store; that waits for the
  // data manager's Update, which takes the count from 0 to 1.
  EXPECT_EQ(store.SaveCount(), 0);
  player.dataManager().Update(0.0);
  EXPECT_EQ(store.SaveCount(), 1) << "flushed through the gateway on the next frame";
}

// Delete the account, quit, start again: a fresh game, because nothing writes the old save back.
TEST_F(Prefs, AfterAnAccountDeletionTheQuitWritesNoSave) {
  platform::Random random{3};
  platform::ManualWallClock wall;
  {
    platform::World world{platform::WorldServices{&random, &wall, &store}};
    auto& dm = world.CreateObject("DM").AddComponent<game::DM>();
    // 77 differs from the 0 coins of a fresh game, so a save that survived would show in the
    // second world.
    dm.DB()->statusDB.SetGoldCoin(77);
    dm.Save();
    ASSERT_TRUE(store.HasKey("DB"));
    PlayerPrefsMgr::DeleteAccount("ann@example.com");
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(dm.storeErased());
    // The component still holds the 77 coins in memory here. A save written on quit would bring
    // the deleted game back, so the key must still be missing afterwards.
    world.SendApplicationQuit();
    EXPECT_FALSE(store.HasKey("DB"));
  }
  // The first world is gone by now and the two share the store, so the second component starts as
  // the game would after a restart.
  platform::World world{platform::WorldServices{&random, &wall, &store}};
  auto& dm = world.CreateObject("DM").AddComponent<game::DM>();
  EXPECT_EQ(dm.DB()->statusDB.GoldCoin(), 0);
  EXPECT_EQ(dm.DB()->statusDB.OreTicket(), 5);
  EXPECT_FALSE(dm.storeErased());
}

}  // namespace
}  // namespace dd::account

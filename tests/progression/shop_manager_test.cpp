// The in-game shop: its table, buying through the screens with gems (and the refusal), the
// supply claims and resets, the unlock after the first rebirth, the shop record across a
// rebirth and start-up repairs, and the gem-pack tab that never grants gems without a payment.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/game_data.h"
#include "game/miner_util.h"
#include "game/reward_ui_manager.h"
#include "game/save/db_json.h"
#include "platform/ui/package.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_root.h"
#include "progression/fame_supply_btn.h"
#include "progression/reborn_manager.h"
#include "progression/shop_manager.h"
#include "progression/shop_screens.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;
namespace sui = shop_ui;
using RWD = Enum::RWD;

namespace {

// A save after `reborn` rebirths with `gems` gems, `points` gems spent and fame level `fameLv`.
std::string Save(int reborn, int gems, int points = 0, int fameLv = 1) {
  // Goes through the same JSON writer as the game's own saves, and everything not given stays at a
  // new desktop game's values.
  DB db;
  db.Init(true);
  db.rebornCnt = reborn;
  db.statusDB.goldCoin = gems;
  db.statusDB.goldPoint = points;
  db.statusDB.fameLv = fameLv;
  return DbToJsonText(db);
}

// The save is put in the store before Start, since the managers read it while starting. The wait
// for Ready matters because the shop is not usable at once. It is checked with EXPECT because
// gtest's ASSERT macros return from the function and cannot be used in a constructor.
struct ShopWorld : test::ProgressionWorld {
  explicit ShopWorld(const std::string& save) : ProgressionWorld(false) {
    store.SetString(kDbStoreKey, save);
    Start();
    EXPECT_TRUE(RunUntil([&] { return shop().Ready(); }, 60));
  }
  // Reads GM's handle at each call, so after a scene reload it gives the new scene's manager and
  // not the old one.
  ShopManager& shop() { return *GM::_->spm.Get(); }
  // An ASSERT that fails in here leaves this helper and not the test, which is why the callers
  // wrap it in ASSERT_NO_FATAL_FAILURE.
  void OpenShop() {
    ASSERT_TRUE(Tap("HomeUIGroup/MenuIconBtn"));
    ASSERT_TRUE(Tap(std::string(presentation_ui::kMenuPopUp) + "/" + sui::kMenuShopBtn));
    ASSERT_TRUE(Shown(sui::kShopWindow));
  }
  // Does nothing when no reward pop-up is open, so it can be called after any step.
  void CloseRewards() {
    if (RewardUIManager* r = GM::_->rwm.Get(); r != nullptr && r->IsOpen()) r->OnClickDimScreenBtn();
    Frames(1);
  }
};

}  // namespace

TEST(ShopTable, TheShippedItemsPricesAndPacks) {
  const ShopTable& t = ShopItems();
  const std::vector<ShopNormalItem> expected = {
      {RWD::ORE_CHEST, 10, 2},   {RWD::ORE_CHEST, 100, 20}, {RWD::TREASURE_CHEST, 3, 2},
      {RWD::TREASURE_CHEST, 30, 20}, {RWD::TIMEPOTION, 5, 5}, {RWD::TIMEPOTION, 50, 50},
      {RWD::SKILLPOTION, 1, 3},  {RWD::SKILLPOTION, 10, 30}, {RWD::FAME, 1, 5}};
  // The order is part of the check, because items are bought and their buttons named by index:
  // index 1 is 100 ore chests for 20 gems, and index 8 is the fame for 5.
  EXPECT_EQ(t.normalItems, expected);
  // The pack sizes exist both in the table and as constants of the manager; a change to one has to
  // be made in the other.
  EXPECT_EQ(t.goldCoinPacks, (std::array<int, 4>{ShopManager::GOLDCOIN_TINY_CNT, ShopManager::GOLDCOIN_SMALL_CNT,
                                                 ShopManager::GOLDCOIN_MEDIUM_CNT, ShopManager::GOLDCOIN_LARGE_CNT}));
  EXPECT_EQ(GoldCoinPackCnt(3), 3500);
  // An index past the last pack gives 0 gems instead of reading beyond the array.
  EXPECT_EQ(GoldCoinPackCnt(4), 0);
  EXPECT_EQ(ShopManager::FAME_SUPPLY_RESET_TIME_SEC, FameSupply().resetSeconds);

  const std::string item = R"({"reward": "ORE_CHEST", "count": 1, "goldCoin": 1})";
  // Nine entries, the number the parser asks for, with the first one varying, so a refusal is
  // about that entry and not about the length of the list.
  auto nine = [&](const std::string& first) {
    std::string s = R"({"goldCoinPacks": [1, 2, 3, 4], "normalItems": [)" + first;
    for (int i = 1; i < 9; ++i) s += "," + item;
    return s + "]}";
  };
  // The unchanged text has to be accepted first; otherwise the cases below could fail for a reason
  // they do not name.
  ASSERT_NO_THROW(ParseShopTable(nine(item)));
  // The last two cases swap the pack list inside a valid text. Each builds the text twice, once to
  // find the position and once to edit it, which works because both builds are equal; 12 is the
  // length of the replaced "[1, 2, 3, 4]". One leaves three packs, the other has a pack of 0 gems.
  const struct {
    std::string text;
    std::string why;
  } bad[] = {
      {"[", "not valid JSON"},
      {nine(R"({"reward": "DIAMOND", "count": 1, "goldCoin": 1})"), "normalItems[0].reward"},
      {nine(R"({"reward": "REMOVE_ADS", "count": 1, "goldCoin": 1})"), "normalItems[0].reward"},
      {nine(R"({"reward": "ORE_CHEST", "count": 0, "goldCoin": 1})"), "normalItems[0].count"},
      {nine(R"({"reward": "ORE_CHEST", "count": 1, "goldCoin": -2})"), "normalItems[0].goldCoin"},
      {R"({"goldCoinPacks": [1, 2, 3, 4], "normalItems": [)" + item + "]}", "holds 1 entries"},
      {nine(item).replace(nine(item).find("[1, 2, 3, 4]"), 12, "[1, 2, 3]"), "goldCoinPacks"},
      {nine(item).replace(nine(item).find("[1, 2, 3, 4]"), 12, "[1, 2, 0, 4]"), "goldCoinPacks[2]"},
  };
  for (const auto& b : bad) {
    try {
      ParseShopTable(b.text);
      ADD_FAILURE() << "accepted: " << b.text;
    } catch (const GameDataError& e) {
      EXPECT_NE(std::string(e.what()).find(b.why), std::string::npos) << e.what();
    }
  }
}

TEST(ShopScreen, LockedBeforeTheFirstRebirthThenBuysAnItemWithGems) {
  ShopWorld g(Save(0, 100));
  ASSERT_NO_FATAL_FAILURE(g.OpenShop());
  EXPECT_TRUE(g.Shown(sui::kShopLockFrame)) << "no rebirth yet";
  const std::string item1 = std::string(sui::kShopWindow) + "/" + sui::NormalItemName(1);
  g.Tap(item1);
  EXPECT_EQ(g.stt().GoldCoin(), 100) << "a locked shop sells nothing";
  EXPECT_FALSE(g.On(sui::kShopAlertRedDot)) << "nothing to claim in a closed shop";

  // The first rebirth: gems and gems spent are kept, and the shop opens.
  ApplyRebirth(g.db(), 1.0f, 1.0f, true);
  GM::_->ReloadScene();
  g.Frames(2);
  ASSERT_TRUE(g.RunUntil([&] { return g.shop().Ready(); }, 60));
  EXPECT_EQ(g.db().rebornCnt, 1);
  ASSERT_NO_FATAL_FAILURE(g.OpenShop());
  EXPECT_FALSE(g.Shown(sui::kShopLockFrame));
  EXPECT_TRUE(g.On(sui::kShopAlertRedDot)) << "the first rebirth supply is free";

  // Every gem change goes through the setter once, so the gem balance's followers hear of it.
  std::vector<int> reported;
  platform::Subscription s = GM::_->events.goldCoinChanged.Subscribe([&](int v) { reported.push_back(v); });
  const int chests = g.stt().OreChest();
  ASSERT_TRUE(g.Tap(item1));
  EXPECT_EQ(g.stt().GoldCoin(), 80);
  EXPECT_EQ(g.stt().GoldPoint(), 20);
  EXPECT_EQ(g.stt().OreChest(), chests + 100);
  EXPECT_EQ(reported, std::vector<int>{80});
  EXPECT_TRUE(GM::_->rwm.Get()->IsOpen()) << "the reward pop-up shows the purchase";
  EXPECT_EQ(g.TextOf(sui::GoldCoinTxtName(0)), "<sprite name=GOLDCOIN> 80");
  EXPECT_EQ(g.TextOf(sui::kGoldPointTxt), Localize("UI_UsedGoldCoinPoint") + " : 20");
  g.CloseRewards();

  // 20 gems spent open the second rebirth supply reward (10 points).
  ASSERT_TRUE(g.Tap(sui::CateBtnName(2)));
  EXPECT_TRUE(g.Shown(sui::CateContentName(2)));
  EXPECT_FALSE(g.Shown(sui::CateContentName(0)));
  EXPECT_EQ(g.Find<platform::ui::Text>(sui::CateTxtName(2))->color.g, 0.92156863f) << "the selected tab is yellow";
  EXPECT_FALSE(g.Shown(sui::RebornSupplyBtnName(1) + "/LockedPanel"));
  EXPECT_TRUE(g.Shown(sui::RebornSupplyBtnName(2) + "/LockedPanel")) << "30 points";

  // Too few gems: the warning, and nothing changes.
  g.stt().SetGoldCoin(19);
  reported.clear();
  ASSERT_TRUE(g.Tap(sui::CateBtnName(0)));
  ASSERT_TRUE(g.Tap(item1));
  EXPECT_EQ(g.Warning(), Localize("UI_NotEnoughItemMsg"));
  EXPECT_EQ(g.stt().GoldCoin(), 19);
  EXPECT_EQ(g.stt().GoldPoint(), 20);
  EXPECT_EQ(g.stt().OreChest(), chests + 100);
  EXPECT_TRUE(reported.empty());
  // Exactly the price is enough.
  g.stt().SetGoldCoin(20);
  ASSERT_TRUE(g.Tap(item1));
  EXPECT_EQ(g.stt().GoldCoin(), 0);
  EXPECT_EQ(g.stt().OreChest(), chests + 200);
  g.CloseRewards();

  // Esc closes the shop.
  g.ClearPopUps();
  g.world.FindAny(kUiRootName)->GetComponent<platform::ui::UiRoot>()->KeyDown(platform::ui::Key::Escape);
  g.Frames(1);
  EXPECT_FALSE(g.Shown(sui::kShopWindow));
}

TEST(ShopScreen, EveryItemGrantsItsCountForItsPrice) {
  ShopWorld g(Save(1, 1000));
  // Fame is kept apart from the inventory. For the other rewards the reward's number is used
  // directly as the inventory's number, so the two enums must agree on these items.
  const auto held = [&](RWD r) {
    return r == RWD::FAME ? g.stt().Fame() : g.stt().GetInventoryItemVal(static_cast<Enum::INV>(ToInt(r)));
  };
  // Points are never taken back by a purchase, so they must match the running total of the prices.
  // All nine items cost 137 together, well within the 1000 gems.
  int spent = 0;
  for (int i = 0; i < kShopNormalItemCnt; ++i) {
    const ShopNormalItem& it = ShopItems().normalItems[static_cast<std::size_t>(i)];
    const int before = held(it.rwdType), gems = g.stt().GoldCoin();
    ASSERT_TRUE(AutoplayBuyShopItem(i)) << i;
    EXPECT_FALSE(GM::_->rwm.Get()->IsOpen()) << "the headless player closes the pop-up";
    spent += it.goldPrice;
    EXPECT_EQ(g.stt().GoldCoin(), gems - it.goldPrice) << i;
    EXPECT_EQ(g.stt().GoldPoint(), spent) << i;
    EXPECT_EQ(held(it.rwdType), before + it.rwdCnt) << i;
  }
  // The fame costs 5, so 4 gems must be refused with the balance untouched.
  g.stt().SetGoldCoin(4);
  EXPECT_FALSE(AutoplayBuyShopItem(8)) << "5 gems";
  EXPECT_EQ(g.stt().GoldCoin(), 4);
  // Nine items have the indices 0 to 8, so 9 is refused instead of being read from beyond the
  // table.
  EXPECT_FALSE(AutoplayBuyShopItem(9));
}

TEST(ShopSupply, ClaimsResetEveryTwelveHoursAndAtRebirth) {
  // One rebirth opens the shop, and the 10 points and fame level 4 are chosen to open two rewards
  // on each supply tab.
  ShopWorld g(Save(1, 0, 10, 4));
  EXPECT_TRUE(g.On(sui::kFameSupplyTabRedDot));
  EXPECT_TRUE(g.On(sui::kRebornSupplyTabRedDot));
  EXPECT_TRUE(g.On(sui::kShopAlertRedDot));
  const int gems = g.stt().GoldCoin();
  // Fame levels 2 and 4 open two fame rewards; 10 points open two rebirth rewards.
  EXPECT_EQ(AutoplayClaimShopSupplies(), 4);
  EXPECT_EQ(AutoplayClaimShopSupplies(), 0) << "each is claimed once";
  EXPECT_EQ(g.stt().GoldCoin(), gems + FameSupply().entries[0].rwdCnt) << "fame reward 0 is gems";
  // A reference to the live record, so the checks after the clock has run see the new flags and
  // time.
  const auto& shop = g.db().shopDB;
  EXPECT_TRUE(shop.IsAcceptFameSupplyArr[0] && shop.IsAcceptFameSupplyArr[1] && !shop.IsAcceptFameSupplyArr[2]);
  EXPECT_TRUE(shop.IsAcceptRebornSupplyArr[0] && shop.IsAcceptRebornSupplyArr[1] && !shop.IsAcceptRebornSupplyArr[2]);
  EXPECT_FALSE(g.On(sui::kFameSupplyTabRedDot));
  EXPECT_FALSE(g.On(sui::kShopAlertRedDot));

  // The fame system's clock resets the fame claims only; the timer text follows it.
  g.db().shopDB.fameSupplyTime = 3;
  g.Seconds(4);
  EXPECT_FALSE(shop.IsAcceptFameSupplyArr[0]);
  EXPECT_TRUE(shop.IsAcceptRebornSupplyArr[0]);
  EXPECT_GT(shop.fameSupplyTime, ShopManager::FAME_SUPPLY_RESET_TIME_SEC - 3);
  EXPECT_EQ(g.TextOf(sui::kFameSupplyTimerTxt),
            Localize("UI_ShopFameSupplyReset") + " " + MinerUtil::ConvertTimeFormat(shop.fameSupplyTime));
  EXPECT_TRUE(g.On(sui::kFameSupplyTabRedDot));
  EXPECT_TRUE(g.On(sui::kShopAlertRedDot));

  // A rebirth resets the whole record and keeps the gems and gems spent.
  DB& db = g.db();
  // Two further fields are changed so that the comparison with a fresh record has something to
  // find. The removed ads are part of that record too and do not survive a rebirth.
  db.shopDB.isRemoveAds = true;
  db.shopDB.IsAcceptFameSupplyArr[5] = true;
  const int keptGems = db.statusDB.GoldCoin();
  ApplyRebirth(db, 1.0f, 1.0f, true);
  ShopDB fresh;
  fresh.Init(true);
  EXPECT_EQ(db.shopDB, fresh);
  EXPECT_EQ(db.statusDB.GoldCoin(), keptGems);
  EXPECT_EQ(db.statusDB.GoldPoint(), 10);
}

TEST(ShopRecord, TheShopsStartRepairsShortSupplyLists) {
  DB db;
  db.Init(true);
  db.rebornCnt = 1;
  // One list is empty and the other holds a single claimed entry. Both must come back at full
  // length with nothing claimed: a short list is replaced as a whole, so the claim it held is not
  // carried over.
  db.shopDB.IsAcceptFameSupplyArr.clear();
  db.shopDB.IsAcceptRebornSupplyArr = {true};
  // The short lists pass through the JSON text and the game's normal start, so the repair is
  // tested on the path a stored save takes.
  ShopWorld g(DbToJsonText(db));
  EXPECT_EQ(g.db().shopDB.IsAcceptFameSupplyArr, std::vector<bool>(ShopDB::FAME_SUPPLY_ARRCNT, false));
  EXPECT_EQ(g.db().shopDB.IsAcceptRebornSupplyArr, std::vector<bool>(ShopDB::REBORN_SUPPLY_ARRCNT, false));
}

TEST(ShopInApp, PacksOpenThePaymentClientAndNeverGrantGemsByThemselves) {
  // No payment client before the test, and none after it, whatever happens in between.
  struct NoOpener {
    // The opener is static and so shared by all the shops in the test program. Clearing it in the
    // destructor too restores it even when an ASSERT ends the test early, and no later test finds
    // this one's callback.
    NoOpener() { ShopManager::SetGemShopOpener({}); }
    ~NoOpener() { ShopManager::SetGemShopOpener({}); }
  } noOpener;
  ShopWorld g(Save(1, 7));
  ASSERT_NO_FATAL_FAILURE(g.OpenShop());
  ASSERT_TRUE(g.Tap(sui::CateBtnName(3)));
  const std::string buy0 = sui::InAppPackName(0) + "/" + sui::kBuyBtn;
  EXPECT_EQ(g.TextOf(sui::InAppPackName(2) + "/" + sui::kItemTxt), "<sprite name=GOLDCOIN> 1100");
  EXPECT_EQ(g.TextOf(sui::kInAppStatusTxt), Localize("UI_ShopInAppUnavailableMsg"));
  EXPECT_FALSE(g.Tap(buy0)) << "no payment client: the packs are not available";
  // The button cannot be tapped here, so the handler is called directly: without a client it must
  // not change the gems either.
  g.shop().OnClickInAppPackBtn(0);
  EXPECT_EQ(g.stt().GoldCoin(), 7);

  std::vector<int> opened;
  // Setting a client takes effect on the shop that is already open: the status text changes and
  // the buy button works without opening the tab again.
  ShopManager::SetGemShopOpener([&](int idx) { opened.push_back(idx); });
  EXPECT_EQ(g.TextOf(sui::kInAppStatusTxt), Localize("UI_ShopInAppInfoMsg"));
  ASSERT_TRUE(g.Tap(sui::InAppPackName(2) + "/" + sui::kBuyBtn));
  EXPECT_EQ(opened, std::vector<int>{2});
  EXPECT_EQ(g.stt().GoldCoin(), 7) << "the payment client grants the pack after the payment";
  // The grant is a call of its own, apart from the buy button: pack 2 adds its 1100 gems to the 7
  // held.
  g.shop().OnClickInAppPurchase_GoldCoinBtn(2);
  EXPECT_EQ(g.stt().GoldCoin(), 1107);

  // The gem button elsewhere opens the shop on this tab.
  g.CloseRewards();
  // The shop is closed first, so the tab seen below can only be there because the gem button
  // opened the shop again.
  g.shop().OnClickCloseBtn();
  g.shop().OnClickGemShopBtn();
  EXPECT_TRUE(g.Shown(sui::CateContentName(3)));

  // Store purchases never use the test product in the shipped configuration.
  std::ifstream f(AssetDir() / "config" / "game_config.json");
  std::stringstream text;
  text << f.rdbuf();
  // The last two arguments turn exceptions off and allow comments in the file. Text that does not
  // parse then gives a value that is not an object, which the next check reports.
  const auto config = nlohmann::json::parse(text.str(), nullptr, false, true);
  ASSERT_TRUE(config.is_object());
  // The fallback is true, so a missing key fails the test just as a wrong value does; the setting
  // has to be written out as false.
  EXPECT_EQ(config.value("IapTest", true), false);
}

TEST(ShopLayout, EveryLookedUpNameIsInTheLayoutAndTheScene) {
  platform::ui::PackageLibrary lib(AssetDir() / "ui");
  // An ASSERT in the lambda returns from the lambda alone, so a missing component does not keep
  // the ones after it from being checked.
  auto has = [&](const char* resource, const std::vector<std::string>& names) {
    const std::vector<std::string> nodes = lib.NodeNames(sui::kPackage, resource);
    ASSERT_FALSE(nodes.empty()) << resource << ": " << lib.LastError();
    for (const std::string& n : names)
      EXPECT_NE(std::find(nodes.begin(), nodes.end(), n), nodes.end()) << resource << " has no " << n;
  };
  std::vector<std::string> window = {sui::kShopCloseBtn, sui::kShopLockFrame, sui::kShopLockTxt,
                                     sui::kFameSupplyTabRedDot, sui::kRebornSupplyTabRedDot, sui::kGoldPointTxt,
                                     sui::kFameLvTxt, sui::kFameExpBar, sui::kFameExpTxt, sui::kExtraFameTxt,
                                     sui::kNormalItemList, sui::kFameSupplyList, sui::kFameSupplyTimerTxt,
                                     sui::kRebornSupplyList, sui::kInAppStatusTxt, sui::GoldCoinTxtName(0),
                                     sui::GoldCoinTxtName(1)};
  // The four tabs each need a button, a text and a content panel, with names made from the tab's
  // index.
  for (int c = 0; c < 4; ++c)
    for (const std::string& n : {sui::CateBtnName(c), sui::CateTxtName(c), sui::CateContentName(c)}) window.push_back(n);
  for (int i = 0; i < kGoldCoinPackCnt; ++i) window.push_back(sui::InAppPackName(i));
  has(sui::kShopWindow, window);
  has(sui::kNormalItemBtn, {sui::kItemTxt, sui::kPriceTxt});
  has("ShopInAppPackRow", {sui::kItemTxt, sui::kBuyBtn});
  has(sui::kRebornSupplyBtn, {"ItemTxt", "UnlockTxt", "RedDot", "LockedPanel"});

  // From here on the names are looked up in the built scene, since item and supply buttons are
  // numbered copies that the package's component list does not show.
  test::ProgressionWorld g;
  platform::GameObject* board = g.world.FindAny("MenuBoard");
  ASSERT_NE(board, nullptr);
  platform::GameObject* entry = board->FindChild(sui::kMenuShopBtn);
  ASSERT_NE(entry, nullptr) << "the shop entry is not on the menu board";
  EXPECT_NE(entry->FindChild(sui::kShopAlertRedDot), nullptr);
  for (int i = 0; i < kShopNormalItemCnt; ++i) EXPECT_TRUE(g.world.FindAny(sui::NormalItemName(i))) << i;
  // The object must carry the button's component as well as its name; without it a button would be
  // on the screen but could not be claimed.
  for (int i = 0; i < ShopDB::FAME_SUPPLY_ARRCNT; ++i)
    EXPECT_TRUE(g.world.FindAny(sui::FameSupplyBtnName(i))->GetComponent<FameSupplyBtn>()) << i;
  for (int i = 0; i < ShopDB::REBORN_SUPPLY_ARRCNT; ++i)
    EXPECT_TRUE(g.world.FindAny(sui::RebornSupplyBtnName(i))->GetComponent<RebornSupplyBtn>()) << i;
  // The rebirth's unlock pop-up shows the shop's own icon.
  EXPECT_STREQ(progression_ui::kShopUnlockIconSprite, sui::kShopIconSprite);
  EXPECT_TRUE(platform::ui::SpriteLibrary::Shared().Has(sui::kShopIconSprite));
  EXPECT_TRUE(ShopIconPicture().Valid());
}

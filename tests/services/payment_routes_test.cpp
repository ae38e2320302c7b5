// The payment routes: the versioned catalogue and the guide switches, the payment
// configuration with its icons, pay links checked against the shop, and claims that grant a
// paid order once, to its own account.
#include "tests/services/payment_fixture.h"

namespace dd::services::testing {
namespace {

using PaymentRoutesTest = PaymentTest;

TEST_F(PaymentRoutesTest, CatalogueIsVersionedAndCurrentVersionAnswersMinusOne) {
  // The client's version differs from the current 2, so the document is sent.
  auto r = ConfigGet("Shop", -1);
  ASSERT_EQ(r.code, 200) << r.message;
  const json& d = *r.dataObject;
  EXPECT_EQ(d["configKey"], "Shop");
  EXPECT_EQ(d["configVersion"], 2);
  ASSERT_TRUE(d["configVal"].is_string());
  // configVal is JSON text inside a JSON string, so it needs a second parse.
  auto rows = json::parse(d["configVal"].get<std::string>());
  ASSERT_EQ(rows.size(), 24u);
  // ProductId counts from 0 and equals the position, while titles and store products count from 1:
  // row 0 is "Gem Pack 1" and "deepdelve.gems.1".
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]["ProductId"], i);
    EXPECT_EQ(rows[i]["ProductTitle"], "Gem Pack " + std::to_string(i + 1));
    EXPECT_EQ(rows[i]["IapProductId"], "deepdelve.gems." + std::to_string(i + 1)) << "one store product a pack";
    EXPECT_EQ(rows[i]["itemType"], 1);
    EXPECT_EQ(rows[i]["ProductDescribe"], "Gem " + std::to_string(rows[i]["propCount"].get<int>()));
  }
  // This pair, 2 dollars for 200 gems, is what NewOrder buys by default. A change of the first row
  // breaks the tests that use it.
  EXPECT_EQ(rows[0]["Price"], 2.0);
  EXPECT_EQ(rows[0]["propCount"], 200);
  EXPECT_EQ(rows[15]["propCount"], 5000);
  EXPECT_EQ(rows[16]["propCount"], 5610);
  EXPECT_EQ(rows[23]["propCount"], 52500);
  // The name is not ASCII, so this also checks that it survives being encoded as JSON twice.
  EXPECT_EQ(rows[9]["FGuiItemUrl"], "内购商品_g_2");
  EXPECT_EQ(rows[23]["ItemImageName"], "Gem4");
  EXPECT_TRUE(d.contains("id") && d["id"].is_number_integer());
  // Repeats the product id that the request carried, as text.
  EXPECT_EQ(d["merchantAppId"], std::to_string(kProductId));

  // The client's version is current: -1 and no document, so it keeps its cache.
  auto current = ConfigGet("Shop", 2);
  ASSERT_EQ(current.code, 200);
  EXPECT_EQ((*current.dataObject)["configVersion"], -1);
  EXPECT_EQ((*current.dataObject)["configVal"], "");
  // An older version, and the key as the publishing side spells it, get the document.
  auto older = ConfigGet("shop", 0);
  EXPECT_EQ((*older.dataObject)["configVersion"], 2);
  EXPECT_EQ((*older.dataObject)["configVal"], d["configVal"]);
}

TEST_F(PaymentRoutesTest, GuideSwitchesAndDocumentsUnknownKeysAndPublishing) {
  for (const char* key : {"LevelGuideOpen", "GameDurationOpen"}) {
    auto r = ConfigGet(key, -1);
    ASSERT_EQ(r.code, 200) << key;
    // The switch is the text "false", not a JSON boolean.
    EXPECT_EQ((*r.dataObject)["configVal"], "false");
  }
  auto level = json::parse(ConfigGet("LevelGuideData", -1).dataObject->at("configVal").get<std::string>());
  // Compared as parsed JSON, so the order of keys and the spacing in the document do not matter.
  EXPECT_EQ(level, (json{{"IntervalLevel", 1}, {"num", 3}, {"FirstLevelOpen", 1}, {"JumpToClose", 0}}));
  auto duration = json::parse(ConfigGet("GameDurationData", -1).dataObject->at("configVal").get<std::string>());
  EXPECT_EQ(duration, (json{{"JumpToClose", 0}, {"IntervalDuration", 20}, {"num", 2}}));

  auto unknown = ConfigGet("NoSuchKey", -1);
  EXPECT_EQ(unknown.code, Code(ResultCode::UnknownConfig));
  EXPECT_FALSE(unknown.message.empty());
  // A missing key and a version sent as text are malformed input, which has its own code, apart
  // from that of a well-formed key nobody knows.
  for (const json& bad : {json{{"configVersion", -1}}, json{{"configKey", "Shop"}, {"configVersion", "1"}}})
    EXPECT_EQ(Plain(paths::kConfigGet, bad).code, Code(ResultCode::InvalidInput)) << bad.dump();
  // Clients cannot rewrite the shop.
  auto set = Plain(paths::kConfigSet, json{{"configKey", "shop"}, {"configVersion", 2}, {"configVal", "[]"}});
  EXPECT_EQ(set.code, Code(ResultCode::NotPublishable));
  // The refusal must also leave the catalogue as it was, still at version 2.
  EXPECT_EQ((*ConfigGet("Shop", -1).dataObject)["configVersion"], 2);
}

TEST_F(PaymentRoutesTest, AnotherCatalogueFileAndMalformedOnesRefusingTheStart) {
  auto file = dir.path / "shop.json";
  // The rows stand in the file with id 1 before id 0. That is valid, as the ids together still run
  // from 0 without a gap.
  std::ofstream(file) << R"({"version": 7, "rows": [
    {"ProductId": 1, "ProductTitle": "Big", "IapProductId": "gems.big", "Price": 4.99, "PriceType": "$", "propCount": 499,
     "ProductDescribe": "Gem 499", "FGuiItemUrl": "g2", "ItemImageName": "Gem2", "itemType": 1},
    {"ProductId": 0, "ProductTitle": "Small", "IapProductId": "gems.small", "Price": 1.99, "PriceType": "$", "propCount": 199,
     "ProductDescribe": "Gem 199", "FGuiItemUrl": "g1", "ItemImageName": "Gem1", "itemType": 1}]})";
  auto options = Options();
  options.catalogueFile = file;
  Restart(options);
  auto r = ConfigGet("Shop", 1);
  EXPECT_EQ((*r.dataObject)["configVersion"], 7);
  // Rows are served in the order of the file, not sorted by id, so "Big" comes first.
  EXPECT_EQ(json::parse((*r.dataObject)["configVal"].get<std::string>())[0]["ProductTitle"], "Big");
  // Its goods are what pay links are checked against: 1.99 dollars, or 199 roubles.
  std::string id = SignedIn("cat@example.com");
  EXPECT_TRUE(PayLink(id, "1.99", 199));
  EXPECT_TRUE(PayLink(id, "199", 199, "RUB"));
  // This good belongs to the shipped catalogue; the configured file replaces that one and does not
  // add to it.
  EXPECT_FALSE(PayLink(id, "2.00", 200));

  struct Case {
    const char* text;
    const char* why;
  };
  // Left open after "ProductId": so that each case can append its own id and the closing brace.
  const std::string row = R"({"ProductTitle": "A", "IapProductId": "a", "Price": 1, "PriceType": "$", "propCount": 1,
    "ProductDescribe": "", "FGuiItemUrl": "", "ItemImageName": "", "itemType": 1, "ProductId": )";
  // Two entries are markers, not file contents: a null text builds rows with ids 0 and 2, an empty
  // text builds two rows with id 0. The others are written as they stand.
  for (auto [text, why] : {Case{"[]", "not an object"}, Case{R"({"rows": []})", "no version"},
                           Case{nullptr, "a gap in the ids"}, Case{"", "repeated ids"},
                           Case{R"({"version": 1, "rows": [{"ProductId": 0}]})", "a row without fields"}}) {
    std::string body = text ? text : R"({"version": 1, "rows": [)" + row + "0}, " + row + "2}]}";
    if (text && !*text) body = R"({"version": 1, "rows": [)" + row + "0}, " + row + "0}]}";
    std::ofstream(file, std::ios::trunc) << body;
    // The running service is released first, so it cannot be what keeps the next one from
    // starting.
    service.reset();
    std::string error;
    EXPECT_FALSE(Service::Start(options, error)) << why;
    // The message has to name the file, so that whoever starts the service knows what to correct.
    EXPECT_NE(error.find("shop.json"), std::string::npos) << why << ": " << error;
  }
}

TEST_F(PaymentRoutesTest, PaymentConfigurationListsTheCountrysAppsWithIconsOfTheService) {
  std::string id = SignedIn("pc@example.com");
  auto config = PayConfig(id);
  ASSERT_TRUE(config);
  const auto& list = (*config)["attributions"];
  // The expected order for the United States, the country PayConfig asks for by default. Order
  // matters, since the client gets the apps as a list.
  const std::vector<std::string> sortA{"PayPal", "CashApp", "Paytm", "Tez", "Coinbase",
                                       "BancoInter", "Nubank", "LinePay", "Alipay", "Sberbank"};
  ASSERT_EQ(list.size(), sortA.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(list[i]["channel_infos"].size(), 1u);
    const auto& channel = list[i]["channel_infos"][0];
    EXPECT_EQ(channel["channel_code"], sortA[i]);
    EXPECT_EQ(list[i]["icon"], "/hpay/icon/" + sortA[i] + ".png");
    // With no public URL configured, the host is the service's own base address, scheme included.
    EXPECT_EQ(channel["initialize_key"]["h5_host"], service->BaseUrl());
    // The icon is served by the service itself, over its own loopback address.
    std::string url = channel["initialize_key"]["h5_host"].get<std::string>() + list[i]["icon"].get<std::string>();
    // GetPage takes a path and adds the base address itself, so the base is cut off again.
    auto icon = GetPage(url.substr(service->BaseUrl().size()));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->status, 200);
    EXPECT_EQ(icon->get_header_value("Content-Type"), "image/png");
    // The eight bytes of the PNG signature show that an image was served and not an error text.
    EXPECT_EQ(icon->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
  EXPECT_EQ(list[0]["channel_infos"][0]["channel_function"], 3);
  for (const char* key : {"pay_list", "original_pay_list", "h5_version", "interface_version"})
    EXPECT_TRUE((*config)[key].is_string()) << key;

  struct Case {
    const char* country;
    const char* first;
  };
  // Listed countries have their own order, and "de" shows that lower case is understood. "CH" and
  // an empty country fall back to a list that starts with PayPal.
  for (auto [country, first] : {Case{"RU", "Sberbank"}, Case{"de", "PromptPay"}, Case{"BR", "Nubank"},
                                Case{"CH", "PayPal"}, Case{"", "PayPal"}}) {
    auto c = PayConfig(id, country);
    ASSERT_TRUE(c) << country;
    EXPECT_EQ((*c)["attributions"][0]["channel_infos"][0]["channel_code"], first) << country;
  }
  EXPECT_EQ(GetPage("/hpay/icon/NoSuchApp.png")->status, 404);
  // "%2F" is an encoded slash: once decoded, the name would lead out of the icon directory.
  EXPECT_EQ(GetPage("/hpay/icon/..%2Fcatalogue.png")->status, 404);

  // Behind a TLS proxy the client's "https://" + h5_host names the public host.
  auto options = Options();
  // Scheme and trailing slash are both dropped for the client, which leaves "pay.example.com".
  options.publicUrl = "https://pay.example.com/";
  Restart(options);
  auto behind = PayConfig(id);
  ASSERT_TRUE(behind);
  EXPECT_EQ((*behind)["attributions"][0]["channel_infos"][0]["initialize_key"]["h5_host"], "pay.example.com");
  // Plain http to a public host, another scheme, and https without a host each keep the service
  // from starting.
  for (const char* bad : {"http://pay.example.com", "ftp://127.0.0.1", "https://"}) {
    options.publicUrl = bad;
    service.reset();
    std::string error;
    EXPECT_FALSE(Service::Start(options, error)) << bad;
  }
}

TEST_F(PaymentRoutesTest, PayLinksMakeOrdersForGoodsOfTheShopInTheirOwnCurrency) {
  std::string id = SignedIn("pl@example.com");
  auto link = PayLink(id, "2.00", 200);
  ASSERT_TRUE(link);
  auto a = Address(*link);
  // The order id appears twice in the answer, in "ks" and within the link, and both must agree.
  EXPECT_EQ((*link)["ks"], a.orderId);
  EXPECT_EQ(a.orderId.rfind("ord_", 0), 0u);
  EXPECT_GE(a.token.size(), 32u);
  // The token ends the page's address and the client appends "?uniwebview=1" or "&uniwebview=1" to
  // it. A token with one of these characters could not be told apart from the suffix or the path.
  EXPECT_EQ(a.token.find_first_of("?&/"), std::string::npos);
  // Two links for the same good are two orders with their own tokens.
  auto b = NewOrder(id);
  EXPECT_NE(b.orderId, a.orderId);
  EXPECT_NE(b.token, a.token);
  // Amounts are compared as minor units, not as text: "2" and "2.00" are both 200.
  EXPECT_TRUE(PayLink(id, "2", 200));
  EXPECT_TRUE(PayLink(id, "200", 200, "RUB"));
  EXPECT_TRUE(PayLink(id, "200", 200, "RUS"));
  // The largest pack, through a channel other than the default one.
  EXPECT_TRUE(PayLink(id, "500.00", 52500, "USD", "Sberbank"));

  struct Case {
    const char* amount;
    std::int64_t count;
    const char* currency;
    const char* channel;
    const char* why;
  };
  // Each case changes one field of the valid request for "2.00", 200 gems, USD and PayPal, so a
  // refusal can be traced to that field.
  for (const auto& c : {Case{"4.99", 200, "USD", "PayPal", "not the good's price"},
                        Case{"200", 200, "USD", "PayPal", "the rouble price sent as dollars"},
                        Case{"2.00", 200, "RUB", "PayPal", "the dollar price sent as roubles"},
                        Case{"2.00", 201, "USD", "PayPal", "no good of that count"},
                        Case{"2.00", 200, "EUR", "PayPal", "a currency the shop does not price"},
                        Case{"2.00", 200, "USD", "NoSuchApp", "an unknown channel"},
                        Case{"-2.00", 200, "USD", "PayPal", "a negative amount"},
                        Case{"2.001", 200, "USD", "PayPal", "three decimals"}}) {
    EXPECT_FALSE(PayLink(id, c.amount, c.count, c.currency, c.channel)) << c.why;
  }
  EXPECT_FALSE(PayLink("987654321", "2.00", 200)) << "an unknown account";
  // The same request succeeded at the top of the test, so after the logout only the missing
  // sign-in can explain the refusal.
  ASSERT_EQ(Plain(paths::kLogout, json::object(), id).code, 200);
  EXPECT_FALSE(PayLink(id, "2.00", 200)) << "a signed-out account";
}

TEST_F(PaymentRoutesTest, APaidOrderIsClaimedOnceIntoTheWallet) {
  std::string id = SignedIn("claim@example.com");
  // Starts from a balance other than zero, so that a claim which overwrote the wallet instead of
  // adding to it would show.
  ASSERT_TRUE(UploadWallet(id, 50));
  auto order = NewOrder(id);
  EXPECT_TRUE(RewardList(id).dataObject->at("rewards").empty()) << "not paid yet";
  // Paying goes through the page's own form, and only then does the order appear in the reward
  // list.
  ASSERT_TRUE(Pay(order));

  auto list = RewardList(id);
  ASSERT_EQ(list.code, 200);
  const auto& rewards = list.dataObject->at("rewards");
  ASSERT_EQ(rewards.size(), 1u);
  EXPECT_EQ(rewards[0]["orderId"], order.orderId);
  EXPECT_EQ(rewards[0]["itemType"], 1);
  EXPECT_EQ(rewards[0]["itemCount"], 200);
  EXPECT_EQ(rewards[0]["amount"], 2.0);
  EXPECT_EQ(rewards[0]["customize"], "diamonds");
  EXPECT_EQ(rewards[0]["iconUrl"], "ui://UserLogin/内购商品_g_1");
  // The time is sent as text. It comes from the test's clock, which nothing advances here, so it
  // can be compared exactly.
  EXPECT_EQ(rewards[0]["createTime"], std::to_string(now.load()));

  auto claim = Claim(id, OrderIds(rewards));
  ASSERT_EQ(claim.code, 200) << claim.message;
  ASSERT_EQ(claim.dataObject->at("claim_rewards").size(), 1u);
  EXPECT_EQ(claim.dataObject->at("claim_rewards")[0]["itemCount"], 200);
  EXPECT_EQ(claim.dataObject->at("rewardTotal"), 2.0);
  // 50 uploaded gems plus 200 claimed.
  EXPECT_EQ(Gems(id), 250);

  // Again, or listed twice: nothing more.
  auto again = Claim(id, {order.orderId, order.orderId});
  // Repeating a claim is not an error: it succeeds with an empty list and a total of 0, so a
  // client can send it again without harm to the balance.
  ASSERT_EQ(again.code, 200);
  EXPECT_TRUE(again.dataObject->at("claim_rewards").empty());
  EXPECT_EQ(again.dataObject->at("rewardTotal"), 0.0);
  EXPECT_EQ(Gems(id), 250);
  EXPECT_TRUE(RewardList(id).dataObject->at("rewards").empty());

  // A rouble order reports its good's dollar price and grants the same gems.
  auto rub = PayLink(id, "200", 200, "RUB");
  ASSERT_TRUE(rub);
  auto r = Address(*rub);
  ASSERT_TRUE(Pay(r));
  auto rubClaim = Claim(id, {r.orderId});
  // Paid as 200 roubles, reported as 2.0, so amounts of both currencies can be added up in one
  // total.
  EXPECT_EQ(rubClaim.dataObject->at("claim_rewards")[0]["amount"], 2.0);
  // 250 from before plus 200.
  EXPECT_EQ(Gems(id), 450);

  // A claim fills the wallet up to the largest balance and no further.
  ASSERT_TRUE(UploadWallet(id, kMaxGems - 50));
  auto top = NewOrder(id);
  ASSERT_TRUE(Pay(top));
  // The wallet is 50 below the largest balance and the pack holds 200, so 150 gems do not fit. The
  // claim still succeeds and the balance stops at kMaxGems.
  ASSERT_EQ(Claim(id, {top.orderId}).code, 200);
  EXPECT_EQ(Gems(id), kMaxGems);
}

TEST_F(PaymentRoutesTest, ClaimsOfOtherAccountsUnpaidOrUnknownOrdersAreRefusedWhole) {
  std::string owner = SignedIn("owner@example.com");
  std::string other = SignedIn("other@example.com");
  auto paid = NewOrder(owner);
  ASSERT_TRUE(Pay(paid));
  auto pending = NewOrder(owner);
  auto cancelled = NewOrder(owner);
  // Cancelling redirects back to the page just as paying does, so the status alone does not tell
  // the two apart.
  ASSERT_EQ(PostPage(cancelled.orderId, cancelled.token, "cancel")->status, 303);
  auto otherPaid = NewOrder(other);
  ASSERT_TRUE(Pay(otherPaid));

  struct Case {
    std::vector<std::string> ids;
    ResultCode code;
    const char* why;
  };
  // One foreign order spoils the whole list, even next to an order the account may claim.
  for (const auto& c : {Case{{paid.orderId}, ResultCode::NotYourOrder, "another account's order"},
                        Case{{otherPaid.orderId, paid.orderId}, ResultCode::NotYourOrder, "its own among another's"}}) {
    EXPECT_EQ(Claim(other, c.ids).code, Code(c.code)) << c.why;
  }
  // The third case puts the paid order first: if claims were granted one after another, it would
  // be credited before the pending one was refused. The balances checked further down would show
  // that.
  for (const auto& c : {Case{{pending.orderId}, ResultCode::OrderNotPaid, "a pending order"},
                        Case{{cancelled.orderId}, ResultCode::OrderNotPaid, "a cancelled order"},
                        Case{{paid.orderId, pending.orderId}, ResultCode::OrderNotPaid, "paid with unpaid"},
                        Case{{"ord_nosuchorder"}, ResultCode::NoSuchOrder, "an unknown order"}}) {
    auto r = Claim(owner, c.ids);
    EXPECT_EQ(r.code, Code(c.code)) << c.why;
    EXPECT_FALSE(r.message.empty()) << c.why;
  }
  // An empty id is malformed input, unlike a well-formed id that names no order.
  EXPECT_EQ(Claim(owner, {""}).code, Code(ResultCode::InvalidInput));
  EXPECT_EQ(Plain(paths::kClaim, json{{"rewardOrderIds", "x"}, {"userId", Number(owner)}}).code,
            Code(ResultCode::InvalidInput));
  // The envelope's account must be the record's.
  EXPECT_EQ(Plain(paths::kClaim, json{{"rewardOrderIds", {paid.orderId}}, {"userId", Number(owner)}}, other).code,
            Code(ResultCode::InvalidInput));
  // Exactly 0, not -1: Gems returns -1 when no wallet could be loaded, so this shows that wallets
  // exist and hold nothing yet.
  EXPECT_EQ(Gems(owner), 0);
  EXPECT_EQ(Gems(other), 0);

  // Nothing was granted on the way: each owner still claims its own.
  EXPECT_EQ(Claim(owner, {paid.orderId}).dataObject->at("claim_rewards").size(), 1u);
  // The refused attempts must not have used up the orders either, or these claims would return
  // empty lists.
  EXPECT_EQ(Claim(other, {otherPaid.orderId}).dataObject->at("claim_rewards").size(), 1u);
  EXPECT_EQ(Gems(owner), 200);
  EXPECT_EQ(Gems(other), 200);

  // A signed-out account claims nothing.
  auto later = NewOrder(owner);
  ASSERT_TRUE(Pay(later));
  // The order is paid before the logout, so the refusal below is about the sign-in and not about
  // the order.
  ASSERT_EQ(Plain(paths::kLogout, json::object(), owner).code, 200);
  EXPECT_EQ(Claim(owner, {later.orderId}).code, Code(ResultCode::NotSignedIn));
}

TEST_F(PaymentRoutesTest, HistoryListsPaidOrdersNewestFirst) {
  std::string id = SignedIn("hist@example.com");
  auto first = NewOrder(id);
  // Without the step the orders would share one creation time, and their sequence in the history
  // would not be determined.
  Advance(10);
  // A good with another price and count, so the checks at the end can tell the two entries apart.
  auto second = NewOrder(id, "3.00", 300);
  Advance(10);
  auto unpaid = NewOrder(id);
  // Both are paid at the same clock reading, so the time of payment cannot be what orders them.
  ASSERT_TRUE(Pay(first));
  ASSERT_TRUE(Pay(second));
  // Claiming one of the two shows that claimed orders stay in the history, although they leave the
  // reward list.
  ASSERT_EQ(Claim(id, {first.orderId}).code, 200);

  for (const char* path : {paths::kHistory, paths::kAccountHistory}) {
    auto h = Plain(path, json{{"uuid", kDevice}, {"userId", Number(id)}});
    ASSERT_EQ(h.code, 200) << path;
    // The unpaid order is the newest of the three and must be missing from both routes.
    EXPECT_EQ(OrderIds(h.dataObject->at("rewards")), (std::vector<std::string>{second.orderId, first.orderId})) << path;
  }
  auto h = History(id);
  // Position 0 is the newest paid order, the one for 3 dollars.
  EXPECT_EQ(h.dataObject->at("rewards")[0]["amount"], 3.0);
  EXPECT_EQ(h.dataObject->at("rewards")[0]["itemCount"], 300);
  // A known account without orders gets an empty list, while an unknown account gets an error
  // code.
  EXPECT_TRUE(History(SignedIn("empty@example.com")).dataObject->at("rewards").empty());
  EXPECT_EQ(History("987654321").code, Code(ResultCode::UnknownAccount));
}

}  // namespace
}  // namespace dd::services::testing

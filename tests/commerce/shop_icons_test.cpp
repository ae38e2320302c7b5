// Catalogue icon names are looked up in the shipped table: a known name shows its sprite, any
// other text from the service (paths, addresses, near misses) shows the default icon with a
// warning and never reaches a resource address or the pay page address.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commerce/shop_icons.h"
#include "framework/util.h"
#include "platform/log.h"
#include "platform/net/http.h"
#include "tests/commerce/payment_client_fixture.h"

namespace dd::commerce::testing {
namespace {

TEST(ShopIconTable, KnownNamesOnlyAndMalformedTablesRefused) {
  auto t = ShopIconTable::FromJson(R"({"default": "g1", "icons": {"g1": "gem", "g2": "coin"}})");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->Resolve("g2").sprite, "coin");
  EXPECT_EQ(t->Resolve("g2").name, "g2");
  // Names must match exactly, including case: "G1" and "../g1" both miss "g1". Find reports a miss
  // as null, while Resolve falls back to the default entry, here "g1" with sprite "gem".
  for (const char* unknown : {"", "g3", "G1", "../g1", "g1/../../etc/passwd", "https://evil.example/x.png", "ui://UserLogin/g1"}) {
    EXPECT_EQ(t->Find(unknown), nullptr) << unknown;
    EXPECT_EQ(t->Resolve(unknown).name, "g1") << unknown;
    EXPECT_EQ(t->Resolve(unknown).sprite, "gem") << unknown;
  }
  // In order: a default that names no entry, no default at all, a sprite that is a number, an
  // empty sprite, an array in place of the object, and JSON that breaks off.
  for (const char* bad : {R"({"default": "g9", "icons": {"g1": "gem"}})", R"({"icons": {"g1": "gem"}})",
                          R"({"default": "g1", "icons": {"g1": 3}})", R"({"default": "g1", "icons": {"g1": ""}})", "[]", "{"})
    EXPECT_FALSE(ShopIconTable::FromJson(bad).has_value()) << bad;
}

TEST(ShopIconTable, TheShippedTableKnowsEveryNameOfTheServicesCatalogue) {
  const ShopIconTable& table = ShopIconTable::Shared();
  // The default has to be an entry of the table itself, since every unknown name ends up there.
  ASSERT_NE(table.Find(table.Default().name), nullptr);
  std::ifstream in(std::string(DD_TEST_DATA_DIR) + "/../services/data/catalogue.json", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const nlohmann::json doc = nlohmann::json::parse(s.str());
  // With no rows the loop below would pass without checking anything.
  ASSERT_FALSE(doc.at("rows").empty());
  for (const auto& row : doc.at("rows")) {
    // A row carries two icon names, and both must be in the table. When a catalogue row gains a
    // new name, the shipped table needs it too, or this fails and prints the row.
    EXPECT_NE(table.Find(row.at("FGuiItemUrl").get<std::string>()), nullptr) << row.dump();
    EXPECT_NE(table.Find(row.at("ItemImageName").get<std::string>()), nullptr) << row.dump();
  }
}

TEST_F(PaymentClientTest, UnknownCatalogueIconNamesShowTheDefaultIconWithAWarning) {
  const std::string hostile = "../../../etc/passwd";
  nlohmann::json rows = nlohmann::json::array();
  rows.push_back({{"ProductId", 0}, {"ProductTitle", "Known"}, {"IapProductId", "p0"}, {"Price", 2.0}, {"propCount", 200},
                  {"FGuiItemUrl", "内购商品_g_2"}, {"itemType", 1}});
  rows.push_back({{"ProductId", 1}, {"ProductTitle", "Odd"}, {"IapProductId", "p1"}, {"Price", 3.0}, {"propCount", 300},
                  {"FGuiItemUrl", hostile}, {"itemType", 1}});
  // The rows go into the local settings store, from which ShopItemInit builds the goods, so no
  // download is involved.
  framework::Util::SaveLocalShopConfig(store, rows.dump());
  // Capturing must begin before ShopItemInit, which logs the warning while it builds the goods.
  platform::LogCapture log(platform::LogLevel::Warning);
  pay->ShopItemInit();
  const auto& goods = pay->goodItems();
  ASSERT_EQ(goods.size(), 2u);
  EXPECT_EQ(goods[0].iconName, "内购商品_g_2");
  EXPECT_EQ(goods[0].iconUrl, "ui://UserLogin/内购商品_g_2");
  EXPECT_EQ(goods[0].iconSprite, "gem");
  const ShopIcon& fallback = ShopIconTable::Shared().Default();
  EXPECT_EQ(goods[1].iconName, fallback.name);
  EXPECT_EQ(goods[1].iconUrl, "ui://UserLogin/" + fallback.name);
  EXPECT_EQ(goods[1].iconSprite, fallback.sprite);
  EXPECT_TRUE(log.Contains("catalogue row 1 names an icon this game does not know")) << log.AllText();
  // The warning belongs to the unknown name alone; a known row must stay silent.
  EXPECT_FALSE(log.Contains("catalogue row 0")) << log.AllText();
  // The pay page address carries the table's name, never the service's text.
  const std::string page = pay->PayPageUrlFor(goods[1]);
  // The name is compared in its percent-encoded form, since icon names may hold characters outside
  // ASCII, as the one in row 0 does.
  EXPECT_NE(page.find("item_id=" + platform::UrlEncode(fallback.name)), std::string::npos) << page;
  // Searching for "passwd" also catches an encoded copy of the path: encoding changes the slashes
  // but leaves plain letters as they are.
  EXPECT_EQ(page.find("passwd"), std::string::npos) << page;
}

}  // namespace
}  // namespace dd::commerce::testing

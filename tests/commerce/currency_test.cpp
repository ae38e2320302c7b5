// Currencies by country, conversions, the kept country and the test cycle; the payment
// applications; and the address rules for what the payment service hands out.
#include <gtest/gtest.h>

#include <map>

#include "commerce/currency.h"
#include "commerce/pay_manager.h"
#include "commerce/shop_item_cfg.h"

namespace dd::commerce {
namespace {

// Runs the currency choice on an in-memory key store and a network country that the test can
// change, so that each source of the country can be set apart from the other. Currency is static
// state: its hooks point into the fixture and its choice outlives a call, so Reset is needed
// before a new country is looked up. The tests without the fixture check fixed tables and plain
// functions: payment applications, address rules, catalogue loading and price rounding.
class CurrencyTest : public ::testing::Test {
 protected:
  CurrencyTest() {
    Currency::Reset();
    // Indexing the map gives an empty text for an unknown key, so a country that was never stored
    // reads as "".
    Currency::hooks.getString = [this](const std::string& k) { return kv[k]; };
    Currency::hooks.setString = [this](const std::string& k, const std::string& v) { kv[k] = v; };
    Currency::hooks.save = [] {};
    Currency::hooks.networkCountryCode = [this] { return net; };
  }
  ~CurrencyTest() override {
    Currency::Reset();
    // The hooks capture this fixture, so leaving them installed would let a later call reach a
    // destroyed object.
    Currency::hooks = {};
  }
  std::map<std::string, std::string> kv;
  std::string net = "US";
};

TEST_F(CurrencyTest, CountriesRatesAndTheKeptCountry) {
  struct Case {
    const char* country;
    const char* abbr;
    double usd, converted;
  };
  // The last ones land a hair under a whole unit in binary floating point: the allowance keeps
  // them from losing that unit.
  for (const Case& c : {Case{"de", "EUR", 10, 8}, Case{"CH", "USD", 1.99, 1.99}, Case{"JP", "JPY", 1.99, 208.95},
                        Case{"ID", "IDR", 1.99, 27860}, Case{"US", "USD", 2.01, 2.01}, Case{"JP", "JPY", 0.31, 32.55},
                        Case{"IN", "INR", 0.29, 20.3}}) {
    kv.clear();
    Currency::Reset();
    net = c.country;
    EXPECT_EQ(Currency::GetCurrency().Abbr, c.abbr) << c.country;
    EXPECT_DOUBLE_EQ(Currency::ToRateMoney(c.usd), c.converted) << c.country;
  }
  // A stored country wins over the network's on later starts.
  kv = {{Currency::kCountryKey, "JP"}};
  Currency::Reset();
  net = "US";
  EXPECT_EQ(Currency::GetCurrency().Abbr, "JPY");
  EXPECT_EQ(Currency::GetCountryCode(), "JP");
  // The test cycle starts with the active country, and wraps after VN.
  EXPECT_EQ(Currency::SwitchCurrency().CountryCode, "JP");
  EXPECT_EQ(Currency::SwitchCurrency().CountryCode, "MX");
  for (int i = 0; i < 6; ++i) Currency::SwitchCurrency();
  EXPECT_EQ(Currency::GetCountryCode(), "VN");
  EXPECT_EQ(Currency::SwitchCurrency().CountryCode, "AU");
}

TEST(PayApps, TableAndOrders) {
  EXPECT_EQ(PayApp::PayAppMap().size(), 51u);
  EXPECT_EQ(PayApp::NameToPayApp("PIX")->ToString(), "PIX,6");
  EXPECT_EQ(PayApp::NameToPayApp("PayPal")->iconUrl(), "ui://SRedeemUI/icon_PayPal");
  EXPECT_FALSE(PayApp::NameToPayApp("Nope"));
  EXPECT_EQ(PayAppSort::Apps(PayAppSort::List::SortE).front().Name, "Sberbank");
}

TEST(PayAddresses, OnlySecureOrLoopbackAddressesAreUsed) {
  struct Case {
    const char* host;
    const char* icon;
    const char* expect;  // "" : refused
  };
  for (const Case& c : {Case{"pay.example.com", "/i/a.png", "https://pay.example.com/i/a.png"},
                        Case{"http://127.0.0.1:8080", "/hpay/icon/PayPal.png", "http://127.0.0.1:8080/hpay/icon/PayPal.png"},
                        Case{"http://pay.example.com", "/i/a.png", ""}, Case{"file:///etc", "/passwd", ""}}) {
    EXPECT_EQ(PayIconAddress(c.host, c.icon).value_or(""), c.expect) << c.host;
  }
  // The marker is added with "?" when the address has no query and with "&" when it has one.
  EXPECT_EQ(PayPageAddress("https://p.example/hpay/pay/ord_1/t").value_or(""), "https://p.example/hpay/pay/ord_1/t?uniwebview=1");
  EXPECT_EQ(PayPageAddress("https://p.example/pay?x=1").value_or(""), "https://p.example/pay?x=1&uniwebview=1");
  EXPECT_FALSE(PayPageAddress("http://evil.example/pay"));
  EXPECT_FALSE(PayPageAddress("javascript:alert(1)"));
}

TEST(ShopCatalogue, DefaultRowsAndGaps) {
  ShopItemCfg cfg;
  ASSERT_TRUE(cfg.Deserialize(DefaultCatalogueDocument()));
  auto rows = cfg.RowsInOrder();
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[16]->propCount, 5610);
  EXPECT_EQ(rows[23]->ItemImageName, "Gem4");
  // Ids with a gap: the list ends at the gap instead of indexing past the end.
  ASSERT_TRUE(cfg.Deserialize(R"([{"ProductId":0,"Price":1},{"ProductId":2,"Price":3}])"));
  // Id 0 is there and id 1 is missing, so the row with id 2 is left out and one row remains.
  EXPECT_EQ(cfg.RowsInOrder().size(), 1u);
  // The root must be an array. A failed load also drops the rows of the load before it, as the
  // next line checks.
  EXPECT_FALSE(cfg.Deserialize("{}"));
  EXPECT_TRUE(cfg.empty());
  // 0.125 is exact in binary and so a true tie; rounding half up would give 0.13.
  EXPECT_DOUBLE_EQ(RoundPrice2(0.125), 0.12);
}

}  // namespace
}  // namespace dd::commerce

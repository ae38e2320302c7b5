// Amounts and prices of the shop, the shipped data files, and the payment settings of the
// configuration file.
#include <gtest/gtest.h>

#include <fstream>

#include "services/options.h"
#include "services/payment_data.h"
#include "tests/services/service_fixture.h"

namespace dd::services::testing {
namespace {

TEST(PaymentAmounts, AmountTextsInMinorUnits) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> minor;
  };
  // One decimal means tenths, so "0.5" is 50. Digits are required on both sides of a point, with
  // at most two after it. Twelve whole digits pass and thirteen do not; signs, exponents, spaces
  // and commas are refused.
  for (auto [text, minor] : {Case{"4.99", 499}, Case{"2", 200}, Case{"2.0", 200}, Case{"2.00", 200}, Case{"0.5", 50},
                             Case{"199", 19900}, Case{"999999999999.99", 99999999999999}, Case{"", std::nullopt},
                             Case{".5", std::nullopt}, Case{"2.", std::nullopt}, Case{"2.001", std::nullopt},
                             Case{"-1", std::nullopt}, Case{"+1", std::nullopt}, Case{"1e3", std::nullopt},
                             Case{" 1", std::nullopt}, Case{"1,5", std::nullopt}, Case{"1000000000000", std::nullopt}})
    EXPECT_EQ(ParseAmountMinor(text), minor) << text;
  // Dollars keep two decimals, with zeros filled in: 5 cents is "0.05". Roubles drop them when
  // they are zero, so 19900 is "199" but 19950 is "199.50".
  EXPECT_EQ(FormatAmount(499, Currency::Usd), "4.99");
  EXPECT_EQ(FormatAmount(200, Currency::Usd), "2.00");
  EXPECT_EQ(FormatAmount(5, Currency::Usd), "0.05");
  EXPECT_EQ(FormatAmount(19900, Currency::Rub), "199");
  EXPECT_EQ(FormatAmount(19950, Currency::Rub), "199.50");
  // "RUS" is accepted as a second spelling of the rouble, while lower case is refused.
  EXPECT_EQ(ParseCurrency("RUS"), Currency::Rub);
  EXPECT_EQ(ParseCurrency("usd"), std::nullopt);
}

TEST(PaymentAmounts, PricesInDollarsOrInTheClientsRoubles) {
  CatalogueRow row;
  row.price = 1.99;
  EXPECT_EQ(PriceMinor(row, Currency::Usd), 199);
  // The rouble price is the dollar price times 100: 1.99 becomes 199 roubles, which is 19900 in
  // minor units.
  EXPECT_EQ(PriceMinor(row, Currency::Rub), 19900) << "199 whole roubles";
  row.price = 4.995;  // rounded to 2 decimals first, as the client shows it
  // 4.995 has no exact binary form, so the expected value comes from UsdCents instead of a literal
  // that presumes a rounding direction.
  EXPECT_EQ(PriceMinor(row, Currency::Usd), UsdCents(4.995));
  row.price = 500;
  // 500 dollars are 50000 roubles, or 5000000 minor units.
  EXPECT_EQ(PriceMinor(row, Currency::Rub), 5000000);
}

TEST(PaymentDataFiles, TheShippedDataLoadsAndEveryAppHasItsIcon) {
  std::string error;
  // Empty paths select the shipped data.
  auto data = PaymentData::Load({}, {}, error);
  ASSERT_TRUE(data) << error;
  EXPECT_EQ(data->Rows().size(), 24u);
  EXPECT_TRUE(data->IsStoreProduct("deepdelve.gems.1"));
  EXPECT_FALSE(data->IsStoreProduct("Test"));
  for (const char* country : {"US", "AU", "BR", "CA", "DE", "GB", "ID", "IN", "JP", "MX", "MY", "PH", "RU", "TH", "VN"}) {
    auto apps = data->AppsFor(country);
    EXPECT_EQ(apps.size(), 10u) << country;
    for (const auto& app : apps) EXPECT_TRUE(std::filesystem::exists(data->IconFile(app.name))) << app.name;
  }
  // The order of the apps is part of the data, so these checks go by position. Country codes match
  // in either case.
  EXPECT_EQ(data->AppsFor("JP")[1].name, "PayPay");
  EXPECT_EQ(data->AppsFor("ph")[0].name, "GRABPAY");
  EXPECT_EQ(data->AppsFor("PH")[0].inputType, 1);
  // A name that climbs out of the icon directory yields an empty path instead of a file.
  EXPECT_TRUE(data->IconFile("../catalogue").empty());
}

TEST(PaymentDataFiles, ConfigurationFileSetsThePaymentSettings) {
  TempDir dir;
  auto file = dir.path / "services.json";
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // ApplyConfigFile opens it.
  std::ofstream(file) << R"({"payment_data_dir": "/srv/shop", "catalogue_file": "/srv/shop/c.json",
    "public_url": "https://pay.example.com", "sandbox_product_ids": ["gems.a", "gems.b"]})";
  ServiceOptions o;
  std::string error;
  ASSERT_TRUE(ApplyConfigFile(file, o, error)) << error;
  EXPECT_EQ(o.paymentDataDir, "/srv/shop");
  EXPECT_EQ(o.catalogueFile, "/srv/shop/c.json");
  EXPECT_EQ(o.publicUrl, "https://pay.example.com");
  EXPECT_EQ(o.sandboxProductIds, (std::vector<std::string>{"gems.a", "gems.b"}));
  // Wrong types, an empty path, a lone string where a list belongs and an empty id within a list
  // each fail the whole file.
  for (const char* bad : {R"({"catalogue_file": 3})", R"({"payment_data_dir": ""})", R"({"public_url": ["x"]})",
                          R"({"sandbox_product_ids": "gems.a"})", R"({"sandbox_product_ids": [""]})"}) {
    std::ofstream(file, std::ios::trunc) << bad;
    EXPECT_FALSE(ApplyConfigFile(file, o, error)) << bad;
  }
}

}  // namespace
}  // namespace dd::services::testing

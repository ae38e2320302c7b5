// The shop's data files, read once at start and checked then:
//
//   catalogue.json  {"version": n, "rows": [{"ProductId", "ProductTitle", "IapProductId", "Price",
//                    "PriceType", "propCount", "ProductDescribe", "FGuiItemUrl", "ItemImageName",
//                    "itemType"}, ...]}   ids 0..n-1 without gaps, prices in US dollars
//   guides.json     {"<configKey>": {"version": n, "value": text or JSON object}, ...}
//   pay_apps.json   {"apps": {name: input type}, "orders": {list: [names]},
//                    "currencies": [{"abbr", "countries", "order"}], "default_order"}
//   icons/<name>.png  one icon per payment application
//
// Amounts of orders are kept in minor units (cents, kopecks) of the currency they are shown in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dd::services {

struct CatalogueRow {
  int productId = 0;
  std::string title;
  std::string storeProductId;  // "IapProductId"
  double price = 0;            // US dollars
  std::int64_t gems = 0;       // "propCount"; -1: unlimited
  std::string iconName;        // "FGuiItemUrl"
  int itemType = 0;
};

struct ConfigValue {
  std::int64_t version = 0;
  std::string value;
  int id = 0;  // a stable number of the key: 1 for the catalogue, then the guides in file order
};

struct PayApp {
  std::string name;
  int inputType = 0;
};

// The currencies an order can be kept in: the client shows prices in dollars, or in roubles.
enum class Currency : int { Usd = 0, Rub = 1 };

// "USD"; "RUB" or "RUS" (the pay page's code for roubles).
std::optional<Currency> ParseCurrency(const std::string& code);
std::string CurrencyCode(Currency c);    // "USD", "RUB"
std::string CurrencySymbol(Currency c);  // "$", "₽"
// A decimal amount text ("4.99", "199", "2.0") in minor units: at most 2 decimals, at most
// 12 whole digits, no sign.
std::optional<std::int64_t> ParseAmountMinor(const std::string& text);
// "4.99" for dollars; whole roubles without decimals.
std::string FormatAmount(std::int64_t minor, Currency c);
// The US cents of a catalogue price (rounded to 2 decimals, halves to even).
std::int64_t UsdCents(double price);
// The row's price in minor units of the currency, as the client shows it: dollars, or whole
// roubles at 100 per dollar.
std::int64_t PriceMinor(const CatalogueRow& row, Currency c);

inline constexpr const char* kPaymentDataDirEnvVar = "DEEPDELVE_SERVICES_DATA";

class PaymentData {
 public:
  // Nothing, with the reason, when a file is missing or malformed.
  static std::optional<PaymentData> Load(const std::filesystem::path& dir, const std::filesystem::path& catalogueFile,
                                         std::string& error);
  // The data folder shipped with the service: the folder named by DEEPDELVE_SERVICES_DATA, else
  // the installed copy found from the executable's folder, else (in a developer's build) the
  // source tree's services/data.
  static std::filesystem::path DefaultDir();

  std::int64_t CatalogueVersion() const { return catalogueVersion_; }
  const std::vector<CatalogueRow>& Rows() const { return rows_; }
  // A remote configuration entry by key, compared ignoring case; "Shop" is the catalogue
  // document (its rows as a JSON array text).
  std::optional<ConfigValue> Config(const std::string& key) const;
  // The payment applications offered in a country (ISO code, any case), in its order.
  std::vector<PayApp> AppsFor(const std::string& country) const;
  bool IsPayApp(const std::string& name) const { return apps_.count(name) > 0; }
  std::filesystem::path IconFile(const std::string& app) const;
  // The first row that sells `count` items of `itemType` for exactly `amountMinor` in `c`.
  const CatalogueRow* FindGood(int itemType, std::int64_t count, std::int64_t amountMinor, Currency c) const;
  bool IsStoreProduct(const std::string& id) const;

 private:
  std::int64_t catalogueVersion_ = 0;
  std::vector<CatalogueRow> rows_;
  std::string catalogueDocument_;
  std::map<std::string, ConfigValue> config_;  // by lower-case key
  std::map<std::string, int> apps_;
  std::map<std::string, std::vector<std::string>> orders_;
  std::map<std::string, std::string> orderOfCountry_;  // upper-case country -> list
  std::string defaultOrder_;
  std::filesystem::path iconDir_;
};

}  // namespace dd::services

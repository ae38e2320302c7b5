// Reading and checking the shop's data files; prices and amounts.
#include "services/payment_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace dd::services {

using ordered_json = nlohmann::ordered_json;

namespace {

// Keeps the arithmetic on prices small: 1e7 dollars are 1e9 cents, or 1e11 kopecks at 100 roubles
// per dollar, far inside 64 bits.
constexpr double kMaxPrice = 1e7;

// The parameter is unsigned char because tolower is undefined for negative values, which bytes
// above 127 would be where char is signed. Load and Config both fold keys with this, which is what
// makes lookups ignore case.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Reads a whole file as a JSON object, or sets error and returns nothing. The ordered type keeps
// the members in file order, which the guide numbers and the served catalogue text rely on.
std::optional<ordered_json> ReadJson(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions turned off, a syntax error yields a discarded value. That is not an object, so
  // the check below reports broken JSON and a wrong top-level type with the same message.
  auto j = ordered_json::parse(text.str(), nullptr, false);
  if (!j.is_object()) {
    error = path.string() + " is not a JSON object";
    return std::nullopt;
  }
  return j;
}

// The contains test must come first: indexing a const JSON object with a missing key is undefined.
bool IsText(const ordered_json& row, const char* name) { return row.contains(name) && row[name].is_string(); }
bool IsInt(const ordered_json& row, const char* name) { return row.contains(name) && row[name].is_number_integer(); }

// Checks and converts one catalogue row. Some required fields, such as PriceType and
// ProductDescribe, are not copied into the result; they still matter because the row is served
// whole in the catalogue document.
std::optional<CatalogueRow> ReadRow(const ordered_json& r) {
  if (!r.is_object() || !IsInt(r, "ProductId") || !IsText(r, "ProductTitle") || !IsText(r, "IapProductId") ||
      !r.contains("Price") || !r["Price"].is_number() || !IsText(r, "PriceType") || !IsInt(r, "propCount") ||
      !IsText(r, "ProductDescribe") || !IsText(r, "FGuiItemUrl") || !IsText(r, "ItemImageName") || !IsInt(r, "itemType"))
    return std::nullopt;
  CatalogueRow row;
  // The numbers are read as 64 bits and range-checked before being narrowed to int, so a large id
  // is refused instead of being cut down to a valid-looking one.
  auto id = r["ProductId"].get<std::int64_t>();
  auto gems = r["propCount"].get<std::int64_t>();
  auto type = r["itemType"].get<std::int64_t>();
  row.price = r["Price"].get<double>();
  if (id < 0 || id > 100000 || gems < -1 || gems > 2147483647 || type < 0 || type > 1000 || !std::isfinite(row.price) ||
      row.price < 0 || row.price > kMaxPrice)
    return std::nullopt;
  row.productId = static_cast<int>(id);
  row.gems = gems;
  row.itemType = static_cast<int>(type);
  row.title = r["ProductTitle"].get<std::string>();
  row.storeProductId = r["IapProductId"].get<std::string>();
  row.iconName = r["FGuiItemUrl"].get<std::string>();
  return row;
}

}  // namespace

// Codes are matched exactly, in upper case. RUS and RUB give the same value, and CurrencyCode
// turns it back into RUB, so an order made with RUS is stored as RUB.
std::optional<Currency> ParseCurrency(const std::string& code) {
  if (code == "USD") return Currency::Usd;
  if (code == "RUB" || code == "RUS") return Currency::Rub;
  return std::nullopt;
}

std::string CurrencyCode(Currency c) { return c == Currency::Rub ? "RUB" : "USD"; }
std::string CurrencySymbol(Currency c) { return c == Currency::Rub ? "\u20BD" : "$"; }

// Works on the text, not through a double, so no rounding enters. "4.9" splits into 4 and 9, the
// fraction is padded to 90, and the result is 490. "4.", ".5", "-5", "4.999" and "1.2.3" are all
// refused.
std::optional<std::int64_t> ParseAmountMinor(const std::string& text) {
  auto dot = text.find('.');
  std::string whole = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  // True for an empty string as well, which is why the condition below tests separately for an
  // empty whole part and for a dot with nothing after it.
  auto digits = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
  };
  if (whole.empty() || whole.size() > 12 || !digits(whole) || !digits(fraction) || fraction.size() > 2 ||
      (dot != std::string::npos && fraction.empty()))
    return std::nullopt;
  while (fraction.size() < 2) fraction += '0';
  // Twelve whole digits times 100 stay below 1e14, so neither the conversion nor the product can
  // overflow.
  return std::stoll(whole) * 100 + std::stoll(fraction);
}

std::string FormatAmount(std::int64_t minor, Currency c) {
  std::string whole = std::to_string(minor / 100);
  // Whole roubles lose their decimals: 19900 gives 199, while 19950 goes on to give 199.50.
  // Dollars always show cents.
  if (c == Currency::Rub && minor % 100 == 0) return whole;
  std::string cents = std::to_string(minor % 100);
  // Pads single-digit cents, so 405 reads 4.05 and not 4.5.
  return whole + "." + (cents.size() < 2 ? "0" + cents : cents);
}

// Rounding is needed because decimal prices are inexact as doubles: 19.99 * 100 comes out slightly
// under 1999, and a plain cast would give 1998. Halves go to even under the default rounding mode.
std::int64_t UsdCents(double price) { return static_cast<std::int64_t>(std::nearbyint(price * 100.0)); }

// Both currencies start from the rounded cents. FindGood compares this result for equality with
// the amount a client sends, so it has to match the client's price to the last unit.
std::int64_t PriceMinor(const CatalogueRow& row, Currency c) {
  std::int64_t cents = UsdCents(row.price);
  if (c == Currency::Usd) return cents;
  // The client's rouble price: floor((usd * 10000 + 0.001) * 0.01) whole roubles.
  double usd = static_cast<double>(cents) / 100.0;
  // For 4.99 dollars: 49900.001 * 0.01 is about 499.00001, the floor is 499 roubles, and times 100
  // that is 49900 kopecks. The added 0.001 keeps a product that lands a hair below a whole number
  // from losing a rouble.
  return static_cast<std::int64_t>(std::floor((usd * 10000 + 0.001) * 0.01)) * 100;
}

std::filesystem::path PaymentData::DefaultDir() {
  // The error code form makes an unreachable path count as no folder instead of throwing.
  auto isDir = [](const std::filesystem::path& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_directory(p, ec);
  };
  // A set, non-empty variable wins outright. The folder is not tested here, so a wrong one shows
  // up in Load as an unreadable file and not as a silent fallback.
  if (const char* env = std::getenv(kPaymentDataDirEnvVar); env != nullptr && *env != '\0') return env;
  // Installed: the game's copy under share/deepdelve, the server's under share/deepdelve-services,
  // both beside the executable's folder (bin, games or sbin).
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For an executable in /usr/games this is /usr/games/../share, which lexically_normal later
    // shortens to /usr/share. The game's copy is tried before the server's.
    const std::filesystem::path share = exe.parent_path() / ".." / "share";
    for (const auto& candidate : {share / "deepdelve" / "services", share / "deepdelve-services"})
      if (isDir(candidate)) return candidate.lexically_normal();
  }
#ifdef DD_SERVICES_DATA_DIR
  // A developer's build runs from its build folder: the source tree's copy.
  return DD_SERVICES_DATA_DIR;
#else
  return "data";
#endif
}

// Reads catalogue, guides and applications in that order and returns at the first problem with
// error set. The object is handed out only at the end, so a caller never holds partly checked
// data. The lookups below lean on these checks and do not repeat them.
std::optional<PaymentData> PaymentData::Load(const std::filesystem::path& dirGiven,
                                             const std::filesystem::path& catalogueGiven, std::string& error) {
  auto dir = dirGiven.empty() ? DefaultDir() : dirGiven;
  // The catalogue can be replaced alone; guides, applications and icons still come from dir.
  auto catalogueFile = catalogueGiven.empty() ? dir / "catalogue.json" : catalogueGiven;
  PaymentData d;
  d.iconDir_ = dir / "icons";

  auto catalogue = ReadJson(catalogueFile, error);
  if (!catalogue) return std::nullopt;
  auto bad = [&](const std::filesystem::path& file, const std::string& why) {
    error = file.string() + ": " + why;
    return std::nullopt;
  };
  if (!IsInt(*catalogue, "version") || (*catalogue)["version"].get<std::int64_t>() < 0 ||
      !catalogue->contains("rows") || !(*catalogue)["rows"].is_array())
    return bad(catalogueFile, "needs a \"version\" (a whole number, at least 0) and \"rows\" (a list)");
  d.catalogueVersion_ = (*catalogue)["version"].get<std::int64_t>();
  // Serves two checks: a failed insert shows a repeated id, and the largest id shows a gap. As ids
  // are distinct and not negative, the largest equals the count minus one exactly when none is
  // missing: 0, 1, 3 has largest 3 but needs 2.
  std::set<int> ids;
  for (const auto& r : (*catalogue)["rows"]) {
    auto row = ReadRow(r);
    if (!row) return bad(catalogueFile, "row " + std::to_string(d.rows_.size()) + " is malformed");
    if (!ids.insert(row->productId).second) return bad(catalogueFile, "ProductId " + std::to_string(row->productId) + " repeats");
    d.rows_.push_back(std::move(*row));
  }
  // The client looks the rows up by the ids 0 .. n-1: a gap would hide the rows after it.
  if (!ids.empty() && *ids.rbegin() != static_cast<int>(ids.size()) - 1)
    return bad(catalogueFile, "the ProductId values must run from 0 without gaps");
  d.catalogueDocument_ = (*catalogue)["rows"].dump();
  // Must go in before the guides: it takes number 1, and the guides count on from the size of the
  // map.
  d.config_["shop"] = ConfigValue{d.catalogueVersion_, d.catalogueDocument_, 1};

  auto guidesFile = dir / "guides.json";
  auto guides = ReadJson(guidesFile, error);
  if (!guides) return std::nullopt;
  for (const auto& [key, entry] : guides->items()) {
    if (!entry.is_object() || !IsInt(entry, "version") || entry["version"].get<std::int64_t>() < 0 ||
        !entry.contains("value") || !(entry["value"].is_string() || entry["value"].is_object()))
      return bad(guidesFile, "\"" + key + "\" needs a \"version\" and a \"value\" (a text or an object)");
    // Config entries share one map, so a guide under this key in any letter case would replace the
    // catalogue entry.
    if (Lower(key) == "shop") return bad(guidesFile, "the catalogue is not a guide");
    const auto& value = entry["value"];
    // Taken before the insert, so the first guide, with only the catalogue present, gets 2.
    // Reordering the file therefore changes the numbers.
    int id = static_cast<int>(d.config_.size()) + 1;
    // A text is kept as it is, without JSON quotes; an object is kept as its JSON text.
    d.config_[Lower(key)] = ConfigValue{entry["version"].get<std::int64_t>(),
                                        value.is_string() ? value.get<std::string>() : value.dump(), id};
  }

  auto appsFile = dir / "pay_apps.json";
  auto apps = ReadJson(appsFile, error);
  if (!apps) return std::nullopt;
  if (!apps->contains("apps") || !(*apps)["apps"].is_object() || !apps->contains("orders") ||
      !(*apps)["orders"].is_object() || !apps->contains("currencies") || !(*apps)["currencies"].is_array() ||
      !IsText(*apps, "default_order"))
    return bad(appsFile, "needs \"apps\", \"orders\", \"currencies\" and \"default_order\"");
  for (const auto& [name, type] : (*apps)["apps"].items()) {
    // The name becomes part of an icon's address and its file name, so dots, slashes and spaces
    // are refused.
    bool plainName = !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
      return std::isalnum(c);
    });
    if (!plainName || !type.is_number_integer()) return bad(appsFile, "the application \"" + name + "\" is malformed");
    d.apps_[name] = type.get<int>();
  }
  // Comes after the applications because each listed name is checked against apps_. That guarantee
  // is what lets AppsFor use at() without a missing-key case.
  for (const auto& [list, names] : (*apps)["orders"].items()) {
    if (!names.is_array()) return bad(appsFile, "the order " + list + " is not a list");
    for (const auto& n : names)
      if (!n.is_string() || !d.apps_.count(n.get<std::string>())) return bad(appsFile, "the order " + list + " names an unknown application");
    d.orders_[list] = names.get<std::vector<std::string>>();
  }
  d.defaultOrder_ = (*apps)["default_order"].get<std::string>();
  if (!d.orders_.count(d.defaultOrder_)) return bad(appsFile, "the default order is unknown");
  for (const auto& c : (*apps)["currencies"]) {
    if (!c.is_object() || !IsText(c, "order") || !d.orders_.count(c["order"].get<std::string>()) ||
        !c.contains("countries") || !c["countries"].is_array())
      return bad(appsFile, "a currency is malformed");
    for (const auto& country : c["countries"]) {
      if (!country.is_string()) return bad(appsFile, "a currency is malformed");
      // emplace keeps the first entry, so a country listed under two currencies stays with the
      // earlier one. Codes are folded to upper case to match the lookup in AppsFor.
      d.orderOfCountry_.emplace(Upper(country.get<std::string>()), c["order"].get<std::string>());
    }
  }
  return d;
}

std::optional<ConfigValue> PaymentData::Config(const std::string& key) const {
  auto it = config_.find(Lower(key));
  if (it == config_.end()) return std::nullopt;
  return it->second;
}

std::vector<PayApp> PaymentData::AppsFor(const std::string& country) const {
  auto it = orderOfCountry_.find(Upper(country));
  // A country without an entry, the empty string included, gets the default list. at() finds a
  // list either way, since Load accepted only known list names.
  const auto& names = orders_.at(it == orderOfCountry_.end() ? defaultOrder_ : it->second);
  std::vector<PayApp> out;
  for (const auto& n : names) out.push_back(PayApp{n, apps_.at(n)});
  return out;
}

std::filesystem::path PaymentData::IconFile(const std::string& app) const {
  // Only configured names become a path; others give an empty one. The file itself is not checked,
  // so the caller must handle a missing icon.
  if (!IsPayApp(app)) return {};
  return iconDir_ / (app + ".png");
}

// All three values must match exactly, so a client's amount can select a row but not set its
// price. The pointer refers into rows_ and is valid only while this object's rows are; null means
// no such good.
const CatalogueRow* PaymentData::FindGood(int itemType, std::int64_t count, std::int64_t amountMinor, Currency c) const {
  for (const auto& row : rows_)
    if (row.itemType == itemType && row.gems == count && PriceMinor(row, c) == amountMinor) return &row;
  return nullptr;
}

bool PaymentData::IsStoreProduct(const std::string& id) const {
  return std::any_of(rows_.begin(), rows_.end(), [&](const CatalogueRow& r) { return r.storeProductId == id; });
}

}  // namespace dd::services

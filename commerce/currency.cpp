// Currencies, payment applications and their country orders.
#include "commerce/currency.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "framework/util.h"
#include "platform/log.h"

namespace dd::commerce {

namespace {

// Converts US dollar prices into the player's local currency, formats them, and supplies the
// payment applications offered in that country. The first GetCurrency call takes a country from
// the hooks, GenCurrency turns it into a copy of one All() row, and that copy in State() serves
// later price calls until GenCurrency runs again or Reset clears it. Conversion and formatting
// share KeepPointCount: ToRateMoney cuts the amount to that many decimals, then FormatTrim or
// FormatN writes the text. The shared state has no lock, so callers must not change it from
// several threads at once.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The spelling here is the key for NameToPayApp and also becomes part of the logo and icon
// addresses PayApp builds, so changing even the case of a name breaks both.
const std::vector<std::pair<PayInputType, std::vector<const char*>>>& AppTable() {
  static const std::vector<std::pair<PayInputType, std::vector<const char*>>> t = {
      {PayInputType::TEL, {"DANA", "OVO", "GCASH", "PAYMAYA", "GRABPAY", "COINS", "Easypaisa", "Jazzcash", "YooMoney", "MobileCarriersBalance"}},
      {PayInputType::EMAIL, {"PAGBANK"}},
      {PayInputType::PIX_ACCOUNT, {"PIX"}},
      {PayInputType::TEL_EMAIL, {"Lazada"}},
      {PayInputType::ACCOUNT, {"Messenger", "CashApp", "Tez", "PayPal", "Coinbase", "BancoInter", "Nubank", "LinePay", "Alipay",
                               "Sberbank", "PromptPay", "TrueMoney", "AirPay", "Paysbuy", "gopay", "XLTunai", "smartfren",
                               "Shopeepay", "AIfamart", "Kredivo", "MBBank", "MoMo", "ATMBCA", "BitCoins", "PagSeguro", "Amazon",
                               "BluePay", "Boleto", "DOKUWallet", "DragonPay", "iPay88", "Paytm", "RecargaPay", "WaliPay", "QIWI",
                               "WebMoney", "PayPay", "RakutenPay"}},
  };
  return t;
}

// A cursor of -1 means the test cycle has not started. Otherwise it is the index SwitchCurrency
// uses next, and it may equal the cycle's size until that call wraps it to 0.
struct Active {
  std::optional<Currency> current;
  int cursor = -1;
};
// GetCurrency and GenCurrency return references into this one object. A caller that holds on to
// one sees its fields change at the next GenCurrency, and must not use it after Reset.
Active& State() {
  static Active a;
  return a;
}

// Each code matches a row of All() other than the fallback; DE reaches the euro row.
const std::vector<std::string> kTestCycle = {"AU", "BR", "CA", "DE", "GB", "ID", "IN", "JP", "MX", "MY", "PH", "RU", "TH", "US", "VN"};

}  // namespace

const std::map<std::string, PayApp>& PayApp::PayAppMap() {
  static const std::map<std::string, PayApp> m = [] {
    std::map<std::string, PayApp> out;
    // A name listed under two input types would keep the later one, because the assignment
    // overwrites.
    for (const auto& [type, names] : AppTable())
      for (const char* n : names) out[n] = PayApp{n, type};
    return out;
  }();
  return m;
}

std::optional<PayApp> PayApp::NameToPayApp(const std::string& name) {
  auto it = PayAppMap().find(name);
  if (it == PayAppMap().end()) return std::nullopt;
  return it->second;
}

std::vector<PayApp> PayAppSort::Apps(List list) {
  // The rows are indexed by the numeric value of List, so they must stay in enum order: SortC is 2
  // and picks the third row.
  static const std::vector<std::vector<const char*>> lists = {
      {"PayPal", "CashApp", "Paytm", "Tez", "Coinbase", "BancoInter", "Nubank", "LinePay", "Alipay", "Sberbank"},
      {"PromptPay", "PayPal", "TrueMoney", "LinePay", "AirPay", "MBBank", "Alipay", "Paysbuy", "MoMo", "Messenger"},
      {"PayPal", "gopay", "OVO", "ATMBCA", "XLTunai", "smartfren", "Shopeepay", "AIfamart", "TrueMoney", "Kredivo"},
      {"Nubank", "Messenger", "BancoInter", "PayPal", "LinePay", "Coinbase", "Alipay", "Sberbank", "Tez", "CashApp"},
      {"Sberbank", "YooMoney", "QIWI", "WebMoney", "PayPal", "Messenger", "Alipay", "BancoInter", "Coinbase", "LinePay"},
      {"OVO", "DANA", "Shopeepay", "PayPal", "gopay", "DOKUWallet", "WaliPay", "iPay88", "smartfren", "Alipay"},
      {"GRABPAY", "GCASH", "PayPal", "Alipay", "PAYMAYA", "DragonPay", "ATMBCA", "XLTunai", "smartfren", "Shopeepay"},
      {"PayPal", "PayPay", "LinePay", "RakutenPay", "Alipay", "TrueMoney", "Paysbuy", "XLTunai", "BluePay", "ATMBCA"},
      {"Nubank", "PIX", "Boleto", "PagSeguro", "RecargaPay", "PayPal", "LinePay", "Alipay", "Coinbase", "Tez"},
  };
  std::vector<PayApp> out;
  // The lookup result is dereferenced without a test, so every name in the lists above must also
  // appear in AppTable.
  for (const char* n : lists[static_cast<std::size_t>(list)]) out.push_back(*PayApp::NameToPayApp(n));
  return out;
}

const std::vector<Currency>& Currency::All() {
  using L = PayAppSort::List;
  // GenCurrency takes the last row as the fallback without matching it, so a new currency has to
  // go before that row.
  static const std::vector<Currency> all = [] {
    auto make = [](const char* name, const char* sym, const char* abbr, double rate, int keep,
                   std::vector<std::string> countries, L list) {
      Currency c;
      c.Name = name;
      c.Symbol = sym;
      c.Abbr = abbr;
      c.ExchangeRate = rate;
      c.KeepPointCount = static_cast<std::int16_t>(keep);
      c.countries_ = std::move(countries);
      c.PayApps = PayAppSort::Apps(list);
      return c;
    };
    return std::vector<Currency>{
        make("美元", "$", "USD", 1, 3, {"US"}, L::SortA),
        make("澳元", "A$", "AUD", 1.2, 4, {"AU"}, L::SortB),
        make("巴西雷亚尔", "R$", "BRL", 6, 3, {"BR"}, L::SortI),
        make("加元", "C$", "CAD", 1.2, 4, {"CA"}, L::SortA),
        make("欧元", "€", "EUR", 0.8, 4,
             {"DE", "FR", "IT", "NL", "BE", "LU", "IE", "GR", "ES", "PT", "AT", "FI", "LT", "LV", "EE", "SK", "SI", "MT",
              "CY", "SE", "PL", "HU", "RO", "BG", "HR"},
             L::SortB),
        make("英镑", "£", "GBP", 0.8, 4, {"GB"}, L::SortA),
        make("印尼卢比", "Rp", "IDR", 14000, 0, {"ID"}, L::SortF),
        make("印度卢比", "Rs", "INR", 70, 2, {"IN"}, L::SortA),
        make("日元", "¥", "JPY", 105, 3, {"JP"}, L::SortH),
        make("墨西哥元", "MX$", "MXN", 20, 2, {"MX"}, L::SortD),
        make("马来西亚林吉特", "RM", "MYR", 4, 3, {"MY"}, L::SortB),
        make("菲律宾比索", "₱", "PHP", 50, 2, {"PH"}, L::SortG),
        make("俄罗斯卢布", "RUB", "RUB", 75, 3, {"RU"}, L::SortE),
        make("泰铢", "฿", "THB", 30, 2, {"TH"}, L::SortH),
        make("越南盾", "₫", "VND", 23000, 0, {"VN"}, L::SortB),
        make("美元", "$", "USD", 1, 3, {}, L::SortA),  // the fallback
    };
  }();
  return all;
}

// The country lists are in capitals, so raising the code makes "br" match "BR". The fallback's
// empty list matches nothing.
bool Currency::MathCountry(const std::string& code) const {
  const std::string u = Upper(code);
  return std::find(countries_.begin(), countries_.end(), u) != countries_.end();
}

std::string Currency::ToString() const {
  char rate[32];
  std::snprintf(rate, sizeof rate, "%g", ExchangeRate);
  return "Currency:> [" + Name + ",Symbol:" + Symbol + ",CountryCode:" + CountryCode + ",ExchangeRate:" + rate +
         ",KeepPointCount:" + std::to_string(KeepPointCount) + "]";
}

// Gives the factor that moves the kept decimals in front of the point: 2 places give 100, 0 places
// give 1.
std::int64_t Currency::TrimInt() const {
  std::int64_t v = 1;
  for (int i = 0; i < KeepPointCount; ++i) v *= 10;
  return v;
}

std::string Currency::FormatTrim(double money) const {
  return framework::Util::NumberToString(money, KeepPointCount, true);
}

std::string Currency::FormatN(double money) const {
  // Whole part and fraction both come from the absolute value, so the minus sign is written once.
  // Flooring a negative amount directly would turn -1.5 into -2.
  const double whole = std::floor(std::fabs(money));
  std::string out = (money < 0 ? "-" : "") + framework::Util::ToThousandsString(static_cast<std::int64_t>(whole));
  // Sets the zero case explicitly, keeping the sign for amounts such as -0.5, whose whole part has
  // lost it.
  if (whole == 0) out = money < 0 ? "-0" : "0";
  if (KeepPointCount > 0) {
    std::string frac = framework::Util::NumberToString(std::fabs(money) - whole, KeepPointCount, false);
    // Only the text from the dot on is used, as the whole part is already written; a fraction
    // without a dot is filled up with zeros.
    auto dot = frac.find('.');
    out += dot == std::string::npos ? "." + std::string(static_cast<std::size_t>(KeepPointCount), '0') : frac.substr(dot);
  }
  return out;
}

// A country already in the settings wins over the code argument, which counts only on first use
// and is then stored. This keeps a player's currency the same when the network country changes
// later.
const Currency& Currency::GenCurrency(const std::string& code) {
  std::string stored = hooks.getString ? hooks.getString(kCountryKey) : "";
  if (stored.empty()) {
    stored = code.empty() ? "US" : code;
    if (hooks.setString) hooks.setString(kCountryKey, stored);
    if (hooks.save) hooks.save();
  }
  const auto& all = All();
  const Currency* pick = &all.back();
  // Stops before the last row, so a country without a row, such as "CH", keeps the dollar fallback
  // chosen above.
  for (std::size_t i = 0; i + 1 < all.size(); ++i)
    if (all[i].MathCountry(stored)) {
      pick = &all[i];
      break;
    }
  State().current = *pick;
  // Set on the copy, not on the table row, so GetCountryCode reports the stored country even when
  // the fallback or a shared row was picked: "FR" stays "FR" on the euro row.
  State().current->CountryCode = stored;
  framework::Util::LogDebug("Currency", State().current->ToString());
  return *State().current;
}

const Currency& Currency::GetCurrency() {
  if (State().current) return *State().current;
  std::string code = "US";
  // With UseCurrency off the network is not asked and "US" is passed on, though GenCurrency still
  // prefers a stored country.
  if (UseCurrency && hooks.networkCountryCode) code = hooks.networkCountryCode();
  return GenCurrency(code);
}

double Currency::ToRateMoney(double money) {
  const Currency& c = GetCurrency();
  // Scaling before the floor cuts extra decimals instead of rounding them: 1.2345 dollars at rate
  // 30 with 2 places is 3703.5, floored to 3703, giving 37.03.
  const double scale = static_cast<double>(c.TrimInt());
  // A tiny allowance keeps products such as 1.99 x 105 x 1000 from landing one unit short.
  return std::floor(c.ExchangeRate * money * scale + 1e-6) / scale;
}

std::string Currency::ToRateMoneyString(double money, bool trim) {
  const Currency& c = GetCurrency();
  return trim ? c.FormatTrim(ToRateMoney(money)) : c.FormatN(ToRateMoney(money));
}

const Currency& Currency::SwitchCurrency() {
  Active& a = State();
  // The first call starts at the active country, or at index 0 if that is not in the cycle. With
  // US active the calls give US, VN, then AU after the wrap.
  if (a.cursor < 0) {
    const std::string active = Upper(GetCurrency().CountryCode);
    auto it = std::find(kTestCycle.begin(), kTestCycle.end(), active);
    a.cursor = it == kTestCycle.end() ? 0 : static_cast<int>(it - kTestCycle.begin());
  }
  if (a.cursor >= static_cast<int>(kTestCycle.size())) a.cursor = 0;
  const std::string code = kTestCycle[static_cast<std::size_t>(a.cursor++)];
  // The code must be stored before GenCurrency runs, since that reads the settings first and would
  // otherwise select the old country again.
  if (hooks.setString) hooks.setString(kCountryKey, code);
  if (hooks.save) hooks.save();
  return GenCurrency(code);
}

// Leaves the stored country alone, so the next GetCurrency finds the same one through the hooks.
void Currency::Reset() { State() = Active{}; }

}  // namespace dd::commerce

// Local currencies for prices kept in US dollars, chosen once by the player's country (kept
// in the settings under "_CurrencyCountryCode"), and the payment applications offered there.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dd::commerce {

enum class PayInputType : int { TEL = 1, EMAIL = 2, ACCOUNT = 3, CARD_NUMBER = 4, COINBASE_ACCOUNT = 5, PIX_ACCOUNT = 6, TEL_EMAIL = 7 };

struct PayApp {
  std::string Name;
  PayInputType InputType = PayInputType::ACCOUNT;
  std::string logoUrl() const { return "ui://SRedeemUI/logo_" + Name; }
  std::string iconUrl() const { return "ui://SRedeemUI/icon_" + Name; }
  std::string ToString() const { return Name + "," + std::to_string(static_cast<int>(InputType)); }

  // Every application by name.
  static const std::map<std::string, PayApp>& PayAppMap();
  static std::optional<PayApp> NameToPayApp(const std::string& name);
};

// The ten-application orders of the countries.
namespace PayAppSort {
enum class List : int { SortA = 0, SortB, SortC, SortD, SortE, SortF, SortG, SortH, SortI };
std::vector<PayApp> Apps(List list);
}  // namespace PayAppSort

class Currency {
 public:
  std::string Name, CountryCode, Symbol, Abbr;
  double ExchangeRate = 1;
  std::int16_t KeepPointCount = 0;
  std::vector<PayApp> PayApps;

  bool MathCountry(const std::string& code) const;
  void SetCountryCode(const std::optional<std::string>& code) {
    if (code) CountryCode = *code;
  }
  std::string ToSymbolString(double money) const { return Symbol + FormatTrim(money); }
  std::string ToString() const;

  // ---- The active currency ----
  // Where the country comes from and where it is kept; the app and tests install these.
  struct Hooks {
    std::function<std::string()> networkCountryCode;
    std::function<std::string(const std::string&)> getString;
    std::function<void(const std::string&, const std::string&)> setString;
    std::function<void()> save;
  };
  static inline Hooks hooks;
  static constexpr const char* kCountryKey = "_CurrencyCountryCode";
  static inline bool UseCurrency = true;

  static const Currency& GetCurrency();
  static const Currency& GenCurrency(const std::string& code);
  static std::string GetSymbol() { return GetCurrency().Symbol; }
  static std::string GetCountryCode() { return GetCurrency().CountryCode; }
  static const std::vector<PayApp>& GetPayApps() { return GetCurrency().PayApps; }
  static double ToRateMoney(double money);
  static double UnRateMoney(double money) { return money / GetCurrency().ExchangeRate; }
  static std::string ToRateMoneyString(double money, bool trim);
  static std::string ToRateMoneySymbolString(double money, bool trim) { return GetSymbol() + ToRateMoneyString(money, trim); }
  // The test cycle: the first call selects the active country, later calls the next ones.
  static const Currency& SwitchCurrency();
  // Forgets the active currency and the test cursor (tests).
  static void Reset();

  // The whole table in matching order, the fallback last.
  static const std::vector<Currency>& All();

 private:
  std::vector<std::string> countries_;
  std::string FormatTrim(double money) const;
  std::string FormatN(double money) const;
  std::int64_t TrimInt() const;
};

}  // namespace dd::commerce

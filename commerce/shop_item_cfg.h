// The shop catalogue: its rows as the payment service delivers them, the keyed table of rows,
// the goods list built from it, and the default 24-row catalogue.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dd::commerce {

// One catalogue row (JSON keys as named).
struct ShopRow {
  std::int32_t ProductId = 0;
  std::string ProductTitle;
  std::string IapProductId;
  double Price = 0;  // US dollars
  std::string PriceType;
  std::int32_t propCount = 0;
  std::string ProductDescribe;
  std::string FGuiItemUrl;
  std::string ItemImageName;
  std::int32_t itemType = 0;
};
void to_json(nlohmann::json& j, const ShopRow& r);
void from_json(const nlohmann::json& j, ShopRow& r);

using GeneralProductItemData = ShopRow;

// A purchasable good of the web shop.
enum class GoodType : int { Gems = 0, RemoveAds = 1 };
struct ShopGoodItem {
  int type = 0;
  std::int32_t id = 0;
  std::int32_t rewardCount = 0;  // -1: unlimited
  std::string iconName;   // a known icon name (the row's, or the default when the row's is unknown)
  std::string iconUrl;    // "ui://UserLogin/" + iconName
  std::string iconSprite; // the sprite the icon name shows
  double price = 0;     // in the shown currency
  std::int32_t itemType = 0;
};

class ShopItemCfg {
 public:
  // Clears the table and reads a JSON array of rows. A text that is not such an array leaves
  // the table empty and answers false; rows that are not objects of the row shape are skipped.
  bool Deserialize(const std::string& text);
  const ShopRow* FindByINDEX(std::int32_t id) const;
  const std::map<std::int32_t, ShopRow>& GetDic() const { return rows_; }
  void ClearData() { rows_.clear(); }
  bool empty() const { return rows_.empty(); }
  // The rows in catalogue order: ids 0, 1, ... while they run without a gap. Ids past a gap
  // are never looked up, so a gap ends the list instead of reading past it.
  std::vector<const ShopRow*> RowsInOrder() const;

 private:
  std::map<std::int32_t, ShopRow> rows_;
};

// Rounds to 2 decimals, halves to even.
double RoundPrice2(double value);

// The default catalogue document: 24 gem packs.
std::string DefaultCatalogueDocument();

}  // namespace dd::commerce

// Catalogue rows, their table and the default catalogue.
#include "commerce/shop_item_cfg.h"

#include <cfenv>
#include <cmath>

namespace dd::commerce {

using nlohmann::json;

void to_json(json& j, const ShopRow& r) {
  j = json{{"ProductId", r.ProductId},   {"ProductTitle", r.ProductTitle}, {"IapProductId", r.IapProductId},
           {"Price", r.Price},           {"PriceType", r.PriceType},       {"propCount", r.propCount},
           {"ProductDescribe", r.ProductDescribe}, {"FGuiItemUrl", r.FGuiItemUrl},
           {"ItemImageName", r.ItemImageName},     {"itemType", r.itemType}};
}

// The product id is the one required field. Other fields that are absent or of the wrong JSON type
// keep their defaults, so a row with gaps still loads.
void from_json(const json& j, ShopRow& r) {
  // Resetting first keeps values of an earlier row from showing through where this one has no such
  // key.
  r = ShopRow{};
  // at and get throw when the id is absent or not a number; Deserialize catches that and skips the
  // row.
  r.ProductId = j.at("ProductId").get<std::int32_t>();
  auto text = [&](const char* k, std::string& out) {
    if (auto it = j.find(k); it != j.end() && it->is_string()) out = it->get<std::string>();
  };
  text("ProductTitle", r.ProductTitle);
  text("IapProductId", r.IapProductId);
  text("PriceType", r.PriceType);
  text("ProductDescribe", r.ProductDescribe);
  text("FGuiItemUrl", r.FGuiItemUrl);
  text("ItemImageName", r.ItemImageName);
  if (auto it = j.find("Price"); it != j.end() && it->is_number()) r.Price = it->get<double>();
  // A count written as 200.0 is a floating-point number in JSON and is ignored, leaving 0.
  if (auto it = j.find("propCount"); it != j.end() && it->is_number_integer()) r.propCount = it->get<std::int32_t>();
  if (auto it = j.find("itemType"); it != j.end() && it->is_number_integer()) r.itemType = it->get<std::int32_t>();
}

bool ShopItemCfg::Deserialize(const std::string& text) {
  rows_.clear();
  // With exceptions switched off, broken text gives a discarded value, which is not an array and
  // so ends in the false answer below.
  json doc = json::parse(text, nullptr, false);
  if (!doc.is_array()) return false;
  for (const json& row : doc) {
    if (!row.is_object()) continue;
    try {
      ShopRow r = row.get<ShopRow>();
      // Of two rows with the same id the later one wins.
      rows_[r.ProductId] = std::move(r);
    } catch (const std::exception&) {
    }
  }
  return true;
}

const ShopRow* ShopItemCfg::FindByINDEX(std::int32_t id) const {
  auto it = rows_.find(id);
  return it == rows_.end() ? nullptr : &it->second;
}

std::vector<const ShopRow*> ShopItemCfg::RowsInOrder() const {
  std::vector<const ShopRow*> out;
  // With ids 0, 1 and 3 the bound is 3, id 2 is not found and two rows come back. The pointers
  // lead into the table and end with the next Deserialize or ClearData.
  for (std::int32_t id = 0; id < static_cast<std::int32_t>(rows_.size()); ++id) {
    const ShopRow* r = FindByINDEX(id);
    if (r == nullptr) break;
    out.push_back(r);
  }
  return out;
}

// 0.125 becomes 12.5, then 12, so 0.12; 0.375 becomes 37.5, then 38, so 0.38.
double RoundPrice2(double value) {
  // nearbyint rounds halves to even in the default rounding mode.
  return std::nearbyint(value * 100.0) / 100.0;
}

std::string DefaultCatalogueDocument() {
  struct Band {
    std::vector<double> prices;
    std::vector<int> gems;  // empty: 100 per dollar
    const char* icon;
    const char* image;
  };
  const Band bands[] = {
      {{2, 3, 5, 6, 10, 12, 15, 16, 18}, {}, "内购商品_g_1", "Gem1"},
      {{20, 22, 25, 30, 35, 42, 50}, {}, "内购商品_g_2", "Gem2"},
      {{55, 60, 100, 150}, {5610, 6120, 10500, 15750}, "内购商品_g_3", "Gem3"},
      {{200, 250, 300, 500}, {21000, 26250, 31500, 52500}, "内购商品_g_4", "Gem4"},
  };
  json doc = json::array();
  int id = 0;
  for (const Band& b : bands) {
    // The id runs on across the bands (0 to 8, 9 to 15, 16 to 19, 20 to 23), which gives
    // RowsInOrder a sequence without a gap.
    for (std::size_t i = 0; i < b.prices.size(); ++i, ++id) {
      ShopRow r;
      r.ProductId = id;
      r.ProductTitle = "Gem Pack " + std::to_string(id + 1);
      r.IapProductId = "test";
      r.Price = b.prices[i];
      r.PriceType = "$";
      // A price of 2 gives 200 gems, while 55 takes 5610 from its list. A list that is not empty
      // must be as long as its prices, because both are read with the same index.
      r.propCount = b.gems.empty() ? static_cast<int>(b.prices[i] * 100) : b.gems[i];
      r.ProductDescribe = "Gem " + std::to_string(r.propCount);
      r.FGuiItemUrl = b.icon;
      r.ItemImageName = b.image;
      r.itemType = 1;
      doc.push_back(r);
    }
  }
  return doc.dump();
}

}  // namespace dd::commerce

// The table of known catalogue icon names.
#include "commerce/shop_icons.h"

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "platform/log.h"

namespace dd::commerce {

using nlohmann::json;

// All or nothing: one empty name, empty sprite or non-string sprite rejects the whole table. The
// default must be a listed name, so it always has a sprite.
std::optional<ShopIconTable> ShopIconTable::FromJson(const std::string& text) {
  json doc = json::parse(text, nullptr, false);
  if (!doc.is_object() || !doc.contains("default") || !doc["default"].is_string() || !doc.contains("icons") ||
      !doc["icons"].is_object())
    return std::nullopt;
  ShopIconTable t;
  for (const auto& [name, sprite] : doc["icons"].items()) {
    if (name.empty() || !sprite.is_string() || sprite.get<std::string>().empty()) return std::nullopt;
    t.icons_[name] = ShopIcon{name, sprite.get<std::string>()};
  }
  const ShopIcon* d = t.Find(doc["default"].get<std::string>());
  if (d == nullptr) return std::nullopt;
  // A copy, not a pointer into icons_, so it stays right when the table is copied or moved.
  t.default_ = *d;
  return t;
}

std::optional<ShopIconTable> ShopIconTable::FromFile(const std::filesystem::path& file) {
  std::optional<std::string> text = game::ReadTextFile(file);
  if (!text) return std::nullopt;
  return FromJson(*text);
}

const ShopIconTable& ShopIconTable::Shared() {
  // The static is set once per process, so a failed read is logged once and not tried again.
  static const ShopIconTable table = [] {
    const std::filesystem::path file = game::AssetDir() / "data" / "shop_icons.json";
    if (auto t = FromFile(file)) return *t;
    platform::Logger::Get().Warning("ShopIconTable", "cannot read " + file.string() + "; every shop item shows the gem");
    return ShopIconTable{};
  }();
  return table;
}

// The pointer leads into the table's own map and lives no longer than the table. For Shared() that
// is the rest of the program.
const ShopIcon* ShopIconTable::Find(const std::string& name) const {
  auto it = icons_.find(name);
  return it == icons_.end() ? nullptr : &it->second;
}

const ShopIcon& ShopIconTable::Resolve(const std::string& name) const {
  const ShopIcon* known = Find(name);
  return known ? *known : default_;
}

}  // namespace dd::commerce

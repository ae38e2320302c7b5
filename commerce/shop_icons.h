// The icon names a shop catalogue may use, from assets/data/shop_icons.json: each known name
// with the sprite it shows. The catalogue comes from the payment service, so a row's icon
// names are only ever looked up here: what the game shows, and any resource address it
// writes, is built from the table's own entry, never from the service's text. An unknown
// name resolves to the table's default entry (the caller warns).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace dd::commerce {

struct ShopIcon {
  std::string name;    // the known name (the table's own copy)
  std::string sprite;  // the sprite it shows
};

class ShopIconTable {
 public:
  // The table of assets/data/shop_icons.json, read on first use. A missing or malformed file
  // leaves a table whose default shows the built-in "gem" sprite.
  static const ShopIconTable& Shared();
  // Reads {"default": NAME, "icons": {NAME: SPRITE, ...}}; none unless the default is listed.
  static std::optional<ShopIconTable> FromJson(const std::string& text);
  static std::optional<ShopIconTable> FromFile(const std::filesystem::path& file);

  // The entry of a known name; none for any other text.
  const ShopIcon* Find(const std::string& name) const;
  // The entry of a known name, else the default entry.
  const ShopIcon& Resolve(const std::string& name) const;
  const ShopIcon& Default() const { return default_; }

 private:
  std::map<std::string, ShopIcon, std::less<>> icons_;
  ShopIcon default_{"", "gem"};
};

}  // namespace dd::commerce

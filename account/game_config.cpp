// Reading the game configuration file.
#include "account/game_config.h"

#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "framework/util.h"
#include "game/assets.h"
#include "platform/log.h"

namespace dd::account {

namespace {

// Turns JSON settings text into a GameConfig and holds the one record that the process uses.
// LoadFile reads the file into memory and passes it to Parse, which starts from a default record
// and lets the Read overloads replace single fields. Bad input ends in a warning under this tag,
// not in an error, so the caller still gets a record. Loading does not install anything: the
// result must go through SetCurrent before Current shows it.
constexpr std::string_view kTag = "config";

// The static is built with the defaults on the first call, so Current() works before SetCurrent().
GameConfig& CurrentConfig() {
  static GameConfig config;
  return config;
}

void Warn(const std::string& source, const std::string& what) {
  platform::Logger::Get().Warning(kTag, source + ": " + what);
}

// The type of `field` selects the overload. An absent member returns without a warning, since
// leaving one out is allowed.
void Read(const nlohmann::json& j, const char* name, bool& field, const std::string& source) {
  auto it = j.find(name);
  if (it == j.end()) return;
  if (it->is_boolean()) field = it->get<bool>();
  else Warn(source, std::string("\"") + name + "\" is not true or false; its default stays");
}

void Read(const nlohmann::json& j, const char* name, std::int32_t& field, const std::string& source) {
  auto it = j.find(name);
  if (it == j.end()) return;
  // True for signed and unsigned integers but not for a number written as 5.0, which falls through
  // to the warning.
  if (it->is_number_integer()) {
    std::int64_t v = it->get<std::int64_t>();
    // An unsigned value above the 64-bit signed range would wrap: 18446744073709551615 would read
    // as -1 and pass the range check. Large unsigned values are therefore replaced by one that the
    // check refuses.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      v = std::numeric_limits<std::int64_t>::max();
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
      field = static_cast<std::int32_t>(v);
      return;
    }
  }
  Warn(source, std::string("\"") + name + "\" is not a 32-bit whole number; its default stays");
}

void Read(const nlohmann::json& j, const char* name, std::string& field, const std::string& source) {
  auto it = j.find(name);
  if (it == j.end()) return;
  if (it->is_string()) field = it->get<std::string>();
  else Warn(source, std::string("\"") + name + "\" is not a text; its default stays");
}

}  // namespace

const std::string& GameConfig::IapTestProductID() const {
  return framework::Util::IsAndroid() ? IapTestProductIdAndroid : IapTestProductIdOther;
}

std::filesystem::path GameConfig::DefaultPath() {
  // The same asset folder the game reads, so an installed game finds its configuration.
  return game::AssetDir() / kRelativePath;
}

GameConfig GameConfig::Parse(const std::string& text, const std::string& source) {
  GameConfig c;
  // The last argument turns exceptions off, so a syntax error gives a discarded value, tested
  // next.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Warn(source, "not a JSON object; the defaults are used");
    return c;
  }
  Read(j, "H5TestMode", c.H5TestMode, source);
  Read(j, "productId", c.productId, source);
  Read(j, "h5TssUrl", c.h5TssUrl, source);
  Read(j, "testProductId", c.testProductId, source);
  Read(j, "testh5TssUrl", c.testh5TssUrl, source);
  Read(j, "GameName", c.GameName, source);
  Read(j, "privacyUrl", c.privacyUrl, source);
  Read(j, "termUrl", c.termUrl, source);
  Read(j, "contactUsUrl", c.contactUsUrl, source);
  Read(j, "IosAppId", c.IosAppId, source);
  Read(j, "PackageName", c.PackageName, source);
  Read(j, "Version", c.Version, source);
  Read(j, "BundleVersionCode", c.BundleVersionCode, source);
  Read(j, "IapTest", c.IapTest, source);
  Read(j, "IapModel", c.IapModel, source);
  Read(j, "IapTestProductIdAndroid", c.IapTestProductIdAndroid, source);
  Read(j, "IapTestProductIdOther", c.IapTestProductIdOther, source);
  Read(j, "testPassword", c.testPassword, source);
  Read(j, "storeWebUrl", c.storeWebUrl, source);
  return c;
}

GameConfig GameConfig::LoadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Warn(path.string(), "cannot be read; the defaults are used");
    return GameConfig{};
  }
  // An empty file gives an empty string, which Parse refuses, so it also ends in the defaults.
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path.string());
}

const GameConfig& GameConfig::Current() { return CurrentConfig(); }

// Assigns in place, so a reference taken earlier from Current() sees the new values.
void GameConfig::SetCurrent(GameConfig config) { CurrentConfig() = std::move(config); }

}  // namespace dd::account

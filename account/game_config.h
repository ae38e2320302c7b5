// The shell's settings record, read at start from the game configuration file (JSON, member
// names as below). Members the file lacks keep their defaults; unknown members are ignored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace dd::account {

struct GameConfig {
  // Selects the test product id and the test service address.
  bool H5TestMode = false;
  // The product id at the account and payment services.
  std::int32_t productId = 0;
  // Base address of the payment and account services.
  std::string h5TssUrl;
  std::int32_t testProductId = 0;
  std::string testh5TssUrl;
  // Prefix of the shell's own settings-store keys (guide flags, catalogue cache).
  std::string GameName;
  std::string privacyUrl;
  std::string termUrl;
  // Contact page, opened by the account and rating screens.
  std::string contactUsUrl;
  // Store id of the iOS app, and the app's package name.
  std::string IosAppId;
  std::string PackageName;
  std::string Version = "1.0.0";
  std::int32_t BundleVersionCode = 1;
  // Store purchases use the test product id.
  bool IapTest = false;
  // Purchases go through the store instead of the web payment page.
  bool IapModel = false;
  // The store test product ids: one for Android, one for every other platform.
  std::string IapTestProductIdAndroid;
  std::string IapTestProductIdOther;
  // The password the registration screen's test button fills in; the button exists only in
  // test mode and only when this is set.
  std::string testPassword;
  // The web address of the app store whose page the rating guide opens.
  std::string storeWebUrl;

  // The values in effect for the current mode.
  std::int32_t ProductId() const { return H5TestMode ? testProductId : productId; }
  const std::string& H5TssUrl() const { return H5TestMode ? testh5TssUrl : h5TssUrl; }
  const std::string& IapTestProductID() const;

  // Where the configuration file is looked for unless the app names one.
  static constexpr std::string_view kRelativePath = "config/game_config.json";
  static std::filesystem::path DefaultPath();

  // Reads a configuration text. Text that is not a JSON object gives the defaults; a member of
  // the wrong type keeps its default. Each problem is logged as a warning.
  static GameConfig Parse(const std::string& text, const std::string& source = "game configuration");
  // Reads the file; a missing or unreadable file gives the defaults with a warning.
  static GameConfig LoadFile(const std::filesystem::path& path);

  // The configuration in effect for the process: the defaults until the app installs one.
  static const GameConfig& Current();
  static void SetCurrent(GameConfig config);
};

}  // namespace dd::account

// What the in-process proxies answer that is neither a rule nor a game fact: the fixed
// addresses, tokens, ad unit ids, placeholder names and sample device values. They come from a
// settings file (JSON) of the deployment, read once when the bridge is chosen:
//
//   {
//     "appName": "...",  "email": "...",  "host": "...",
//     "header":  { the 27 members of the request header document, sample device values },
//     "fixed":   { "payment": { the members of the payment settings that are not game facts } },
//     "default": { "productId": 0, "payment": { the whole payment settings document } }
//   }
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dd::bridge {

// The game's own facts that the proxies hand out, taken from the game configuration record at
// start-up (the product id and service address already resolved for test mode).
struct GameFacts {
  int productId = 0;
  std::string gameName;
  std::string privacyUrl;
  std::string termUrl;
  std::string h5TssUrl;
};

struct ProxySettings {
  std::string appName;
  std::string email;
  std::string host;
  nlohmann::json header = nlohmann::json::object();
  nlohmann::json fixedPayment = nlohmann::json::object();
  int defaultProductId = 0;
  nlohmann::json defaultPayment = nlohmann::json::object();

  // Every member the header document must have.
  static const std::vector<std::string>& HeaderMembers();
  // The members of the payment settings that the settings file supplies for the fixed proxy.
  static const std::vector<std::string>& FixedPaymentMembers();

  // Reads and checks a settings text; nothing (and `error` says why) when a section or member
  // is missing or of the wrong type.
  static std::optional<ProxySettings> Parse(const std::string& text, std::string& error);
  static std::optional<ProxySettings> Load(const std::string& path, std::string& error);
};

// What the bridge manager needs to create the fixed proxy.
struct BridgeConfig {
  GameFacts game;
  // The proxy settings file; empty means none, so the bridge falls back to the empty proxy.
  std::string proxySettingsFile;
};

}  // namespace dd::bridge

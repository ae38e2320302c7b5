// Start-up wiring of the bridge and the envelopes.
#include "account/net/shell_setup.h"

#include "account/net/envelope_settings.h"
#include "bridge/mgr.h"
#include "framework/util.h"
#include "platform/log.h"

namespace dd::account::net {

bridge::GameFacts GameFactsOf(const GameConfig& config) {
  return bridge::GameFacts{config.ProductId(), config.GameName, config.privacyUrl, config.termUrl, config.H5TssUrl()};
}

std::filesystem::path DefaultProxySettingsPath() {
  return GameConfig::DefaultPath().parent_path() / "native_proxy.json";
}

std::string ConfigureShellNetwork(const GameConfig& config, const std::filesystem::path& proxySettingsFile,
                                  const std::filesystem::path& envelopeSettingsFile) {
  bridge::Mgr::Configure(bridge::BridgeConfig{GameFactsOf(config), proxySettingsFile.string()});
  framework::Util::GameName = config.GameName;
  std::string error;
  std::error_code ec;
  if (!std::filesystem::exists(envelopeSettingsFile, ec)) {
    // A deployment without envelope settings: the game runs, encrypted requests answer -1. The
    // player can do nothing about it, so it is an operator's log line, not a warning.
    error = "no envelope settings at " + envelopeSettingsFile.string() + "; encrypted requests are off";
    platform::Logger::Get().Info("Envelope", error + " (put envelope.json in the data folder or set DD_ENVELOPE_SETTINGS)");
    return error;
  }
  auto settings = EnvelopeSettings::Load(envelopeSettingsFile.string(), error);
  if (!settings) {
    platform::Logger::Get().Error("Envelope", error);
    return error;
  }
  error = EnvelopeSettings::Install(std::move(*settings));
  if (!error.empty()) platform::Logger::Get().Error("Envelope", error);
  return error;
}

}  // namespace dd::account::net

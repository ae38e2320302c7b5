// Start-up wiring of the bridge and the request envelopes from the game configuration: the
// bridge learns the game's facts and where its proxy settings are, the utilities the prefix of
// the shell's settings keys, and the envelopes their deployment settings.
#pragma once

#include <filesystem>
#include <string>

#include "account/game_config.h"
#include "bridge/proxy_settings.h"

namespace dd::account::net {

// The game's facts as the in-process bridge hands them out.
bridge::GameFacts GameFactsOf(const GameConfig& config);

// The proxy settings file beside the game configuration.
std::filesystem::path DefaultProxySettingsPath();

// Configures the bridge and the utilities, then reads and installs the envelope settings from
// `envelopeSettingsFile`. Answers empty text, or the clear reason why the envelope settings
// cannot be used (requests with the encrypted envelope then fail with code -1).
std::string ConfigureShellNetwork(const GameConfig& config, const std::filesystem::path& proxySettingsFile,
                                  const std::filesystem::path& envelopeSettingsFile);

}  // namespace dd::account::net

// Where the game's account and wallet clients send their requests. With no service address
// configured (neither `--services URL` nor the game configuration's service address), the game
// starts the services inside its own process on a loopback port, on their own threads, with
// their SQLite file in the data folder, and reads the envelope settings they write; the way a
// game keeps an integrated server for single play. Otherwise the clients go to the address
// given, with the envelope settings of $DD_ENVELOPE_SETTINGS or envelope.json in the data folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace dd::services {
class Service;
}

namespace dd::app {

struct ShellServices {
  // The embedded service, while it runs (none when the clients use other services).
  std::shared_ptr<services::Service> embedded;
  std::string baseUrl;
  std::filesystem::path envelopeSettings;
  // The sandbox store's receipt public key (receipt_public_key.json).
  std::filesystem::path receiptPublicKey;
};

// Starts the embedded services unless `configuredUrl` names other ones. On failure the game
// runs without services (requests then fail), and `error` says why.
// `logDir` holds the embedded services' log (empty: their folder inside the data folder).
ShellServices StartShellServices(const std::string& configuredUrl, const std::filesystem::path& dataDir,
                                 std::string& error, const std::filesystem::path& logDir = {});

// The folder of the embedded services inside the game's data folder.
inline std::filesystem::path EmbeddedServicesDir(const std::filesystem::path& dataDir) { return dataDir / "services"; }

}  // namespace dd::app

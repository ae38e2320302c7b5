// Starting the in-process services, or pointing at others.
#include "app/embedded_services.h"

#include <cstdlib>

#include "platform/log.h"
#include "services/service.h"

namespace dd::app {

// Settles where the clients send requests and which files they read. A configured URL returns
// early with paths from the environment or the data folder, and nothing is started. Otherwise a
// service starts in this process, and its address and paths are read back from it.
ShellServices StartShellServices(const std::string& configuredUrl, const std::filesystem::path& dataDir,
                                 std::string& error, const std::filesystem::path& logDir) {
  ShellServices out;
  if (!configuredUrl.empty()) {
    out.baseUrl = configuredUrl;
    const char* env = std::getenv("DD_ENVELOPE_SETTINGS");
    out.envelopeSettings = env && *env ? std::filesystem::path(env) : dataDir / "envelope.json";
    const char* receipt = std::getenv("DD_RECEIPT_PUBLIC_KEY");
    out.receiptPublicKey = receipt && *receipt ? std::filesystem::path(receipt) : dataDir / "receipt_public_key.json";
    platform::Logger::Get().Info("services", "the account clients use the configured services");
    return out;
  }
  services::ServiceOptions options;
  options.dataDir = EmbeddedServicesDir(dataDir);
  // Port 0 lets the system pick a free port, so the address is known only after the start.
  options.port = 0;
  // One player: a couple of workers are plenty.
  options.threads = 2;
  if (!logDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(logDir, ec);
    // A log folder that cannot be made does not stop the start; logFile just keeps its default.
    if (!ec) options.logFile = logDir / "services.log";
  }
  auto service = services::Service::Start(options, error);
  if (!service) {
    platform::Logger::Get().Error("services", "the embedded services did not start: " + error);
    return out;
  }
  out.baseUrl = service->BaseUrl();
  out.envelopeSettings = service->Layout().EnvelopeSettings();
  out.receiptPublicKey = service->Layout().ReceiptPublicKey();
  // Moved last, because the lines above still read through the pointer.
  out.embedded = std::move(service);
  platform::Logger::Get().Info("services", "embedded services on " + out.baseUrl);
  return out;
}

}  // namespace dd::app

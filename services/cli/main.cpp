// deepdelve-services: runs the account and wallet service until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "services/options.h"
#include "services/service.h"
#include "services/store.h"

int main(int argc, char** argv) {
  using namespace dd::services;
  ServiceOptions options;
  options.logToStderr = true;
  std::string error;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") return std::fputs(kUsage, stdout) < 0 ? 1 : 0;
    if (a == "--version") return std::printf("deepdelve-services %s\n", DD_VERSION) < 0 ? 1 : 0;
  }
  CliCommand command;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, command, error)) {
    std::fprintf(stderr, "deepdelve-services: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (command.action == CliAction::Backup) {
    // The running service keeps serving: the online backup copies a consistent snapshot.
    auto database = DataLayout{options.dataDir}.Database();
    if (!std::filesystem::exists(database)) {
      std::fprintf(stderr, "deepdelve-services: there is no database %s\n", database.c_str());
      return 1;
    }
    auto store = Store::Open(database, Store::OpenOptions{1, false}, error);
    if (!store || !store->Backup(command.target, error)) {
      std::fprintf(stderr, "deepdelve-services: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "deepdelve-services: the database was copied to %s\n", command.target.c_str());
    return 0;
  }
  // The signals are taken by sigwait below; the service's threads inherit the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A client that hangs up mid-answer must not end the process.
  ::signal(SIGPIPE, SIG_IGN);
  auto service = Service::Start(options, error);
  if (!service) {
    std::fprintf(stderr, "deepdelve-services: %s\n", error.c_str());
    return 1;
  }
  int signal = 0;
  sigwait(&stopSignals, &signal);
  service->Stop();
  return 0;
}

// deepdelve-services: runs the account and wallet service until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "services/key_setup.h"
#include "services/options.h"
#include "services/service.h"
#include "services/sqlite_store.h"

int main(int argc, char** argv) {
  using namespace dd::services;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::printf("%s\n%s", kUsage, kHelp);
      return 0;
    }
    if (a == "--version") {
      std::printf("deepdelve-services %s\n", DD_VERSION);
      return 0;
    }
  }
  // A daemon logs to standard error (the service manager keeps it); a file only when asked.
  ServiceOptions options;
  options.logToStderr = true;
  options.logToFile = false;
  // A deployed process reads the keys made once by --init-keys; it never makes its own.
  options.makeKeys = false;
  std::string error;
  CliCommand command;
  if (!ParseCommandLine(args, options, command, error)) {
    std::fprintf(stderr, "deepdelve-services: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (command.action == CliAction::InitKeys) {
    if (!InitKeys(command.target, options.rsaBits, error)) {
      std::fprintf(stderr, "deepdelve-services: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "deepdelve-services: keys made in %s; copy envelope.json to the clients\n",
                 command.target.c_str());
    return 0;
  }
  if (command.action == CliAction::Migrate) {
    StoreSettings settings;
    settings.backend = options.postgres ? StoreBackend::Postgres : StoreBackend::Sqlite;
    settings.sqliteFile = DataLayout{options.dataDir, {}}.Database();
    settings.postgres = options.postgresConnection;
    settings.connections = 1;
    if (!OpenStore(settings, error)) {
      std::fprintf(stderr, "deepdelve-services: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "deepdelve-services: the store's schema is up to date\n");
    return 0;
  }
  if (command.action == CliAction::Backup) {
    // The running service keeps serving: the online backup copies a consistent snapshot.
    auto database = DataLayout{options.dataDir, {}}.Database();
    if (!std::filesystem::exists(database)) {
      std::fprintf(stderr, "deepdelve-services: there is no database %s\n", database.c_str());
      return 1;
    }
    auto store = SqliteStore::Open(database, SqliteStore::OpenOptions{1, false}, error);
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

// Choosing the store's backend.
#include "services/store.h"

#include "services/pg_store.h"
#include "services/sqlite_store.h"

namespace dd::services {

// Maps the configured backend to the matching store's own Open, whose result and error text are
// passed on as they come; only a value outside both cases gets its error set here.
std::unique_ptr<Store> OpenStore(const StoreSettings& settings, std::string& error) {
  switch (settings.backend) {
    case StoreBackend::Sqlite:
      return SqliteStore::Open(settings.sqliteFile, SqliteStore::OpenOptions{settings.connections, settings.check},
                               error);
    case StoreBackend::Postgres: return PgStore::Open(settings.postgres, settings.connections, error);
  }
  error = "unknown store backend";
  return nullptr;
}

}  // namespace dd::services
